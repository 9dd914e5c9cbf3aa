// What a player sees of the next room, in pixels, over the whole fresh-install flow: every open
// doorway at rest, and every zoom at 0.3, 0.6 and 0.9 s. Each frame is drawn on a magenta and on a
// green ground: how far a pixel moves between the two is how much of the ground (black in the game)
// shows through it, so a picture faded nearly out counts as nearly black. At rest the frame is drawn
// once more with the next room hidden: a pixel of the opening that differs shows the next room.
// LUMI_DOORWAY_PNG=DIR keeps the frames measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/driver.h"
#include "engine/engine.h"
#include "engine/platform/platform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"
#include "game/core/GameManager.h"
#include "game/core/RoomController.h"
#include "game/game_setup.h"

namespace lumi {

namespace fs = std::filesystem;

namespace {

constexpr int W = 540, H = 960;
constexpr uint32_t MAGENTA = 0xFF00FFFF;

struct Figures {
    float restNext = -1;   // share of the opening that shows the next room, door open at rest
    float restBlack = -1;  // share of the opening where nothing is drawn, at rest
    float zoomOpening[3] = {-1, -1, -1};  // share of the opening of the room being left that is black
    float zoomScreen[3] = {-1, -1, -1};   // share of the whole screen left black
};

// The opening of a room's door on screen, in pixel rows from the top, clipped to the screen.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    long Area() const { return static_cast<long>(std::max(0, x1 - x0)) * std::max(0, y1 - y0); }
};

// A sprite's rectangle on screen (its bounds through the world camera), `inset` pixels in from each edge.
PixelRect SpriteOnScreen(Engine& engine, GameObject* o, float inset) {
    auto* s = o ? o->GetComponent<SpriteRenderer>() : nullptr;
    if (!s) return {};
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (float sx : {-0.5f, 0.5f})
        for (float sy : {-0.5f, 0.5f}) {
            Vec3 p = engine.worldCamera().WorldToScreenPoint(o->transform().TransformPoint({sx * s->size.x, sy * s->size.y, 0}));
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, H - p.y), y1 = std::max(y1, H - p.y);
        }
    auto clampX = [](float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, W); };
    auto clampY = [](float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, H); };
    return {clampX(x0 + inset), clampY(y0 + inset), clampX(x1 - inset), clampY(y1 - inset)};
}

// The opening of a room's door: its door's rectangle, a few pixels in (the frame's outline antialiases
// onto its border). All of it is measured, though the room far behind is smaller than the doorway:
// its wall's edges carry on out to the doorway's edges.
PixelRect OpeningOnScreen(Engine& engine, GameObject* room) {
    auto* rc = room ? room->GetComponent<RoomController>() : nullptr;
    return SpriteOnScreen(engine, rc && rc->doorControl ? rc->doorControl->gameObject() : nullptr, 2);
}
constexpr PixelRect kScreen{0, 0, W, H};

std::vector<uint32_t> DrawOnMagenta(Engine& engine, Rgba ground = {1, 0, 1, 1}) {
    engine.render()->FinishSprites();
    engine.Draw();
    DrawList list = engine.lastDrawList();
    list.clear = ground;
    engine.render()->Present(list);
    std::vector<uint32_t> px(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) px[static_cast<size_t>(y) * W + x] = engine.render()->ReadPixel(x, y);
    return px;
}

float BlackShare(const std::vector<uint32_t>& px, PixelRect r) {
    if (r.Area() <= 0) return 1;
    long black = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) black += px[static_cast<size_t>(y) * W + x] == MAGENTA;
    return static_cast<float>(black) / static_cast<float>(r.Area());
}

// A frame drawn on magenta and again on green.
struct TwoGrounds {
    std::vector<uint32_t> magenta, green;
};
TwoGrounds DrawOnTwoGrounds(Engine& engine) {
    std::vector<uint32_t> magenta = DrawOnMagenta(engine);
    return {std::move(magenta), DrawOnMagenta(engine, {0, 1, 0, 1})};
}

// The share of the rectangle the ground shows through: per pixel, red falls and green rises from the
// magenta frame to the green one by as much as the ground shows.
float GroundShare(const TwoGrounds& f, PixelRect r) {
    if (r.Area() <= 0) return 1;
    double ground = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            size_t i = static_cast<size_t>(y) * W + x;
            int red = static_cast<int>(f.magenta[i] >> 24) - static_cast<int>(f.green[i] >> 24);
            int green = static_cast<int>((f.green[i] >> 16) & 0xFF) - static_cast<int>((f.magenta[i] >> 16) & 0xFF);
            ground += std::clamp((red + green) / 510.0, 0.0, 1.0);
        }
    return static_cast<float>(ground / static_cast<double>(r.Area()));
}

class DoorwayWatch {
public:
    explicit DoorwayWatch(Engine& e) : engine_(e) {}
    std::map<int, Figures> figures;  // by the room being left (0: the menu)

    void AfterFrame() {
        GameManager* gm = GameManager::Instance;
        if (!gm) return;
        bool busy = gm->GetGameState() == GameManager::STATE_BUSY;
        if (busy && !wasBusy_ && gm->backRoom && gm->activeRoom && gm->backRoom != gm->activeRoom) {
            leaving_ = gm->activeRoom;
            zoomFrame_ = 0;
            leavingId_ = gm->isMenuRoomActive() && gm->activeRoom == gm->menuRoom ? 0 : gm->GetActiveRoomId();
        } else if (busy && leaving_) {
            ++zoomFrame_;
            for (int i = 0; i < 3; ++i)
                if (zoomFrame_ == 18 * (i + 1)) {
                    TwoGrounds px = DrawOnTwoGrounds(engine_);
                    if (const char* dir = getenv("LUMI_DOORWAY_PNG"))
                        engine_.render()->SavePng(std::string(dir) + "/zoom" + std::to_string(leavingId_) + "_" + std::to_string(i) + ".png");
                    figures[leavingId_].zoomOpening[i] = GroundShare(px, OpeningOnScreen(engine_, leaving_.Get()));
                    figures[leavingId_].zoomScreen[i] = GroundShare(px, kScreen);
                }
        }
        if (!busy) leaving_ = nullptr;
        wasBusy_ = busy;

        bool open = !busy && gm->GetDoorState() == GameManager::STATE_DOOR_OPENED && gm->activeRoom != gm->menuRoom;
        openFrames_ = open ? openFrames_ + 1 : 0;
        if (openFrames_ == 61) MeasureAtRest(gm);  // the door has faded out (1 s)
    }

private:
    void MeasureAtRest(GameManager* gm) {
        GameObject* back = gm->backRoom.Get();
        if (!back || back == gm->activeRoom.Get()) return;
        auto* group = back->GetComponent<CanvasGroup>();
        if (!group) return;
        PixelRect opening = OpeningOnScreen(engine_, gm->activeRoom.Get());
        TwoGrounds shownOnTwo = DrawOnTwoGrounds(engine_);
        const std::vector<uint32_t>& shown = shownOnTwo.magenta;
        if (const char* dir = getenv("LUMI_DOORWAY_PNG")) engine_.render()->SavePng(std::string(dir) + "/rest" + std::to_string(gm->GetActiveRoomId()) + ".png");
        float alpha = group->alpha;
        group->alpha = 0;
        std::vector<uint32_t> without = DrawOnMagenta(engine_);
        group->alpha = alpha;
        long next = 0;
        for (int y = opening.y0; y < opening.y1; ++y)
            for (int x = opening.x0; x < opening.x1; ++x) {
                size_t i = static_cast<size_t>(y) * W + x;
                next += without[i] != shown[i];
            }
        Figures& f = figures[gm->GetActiveRoomId()];
        f.restNext = opening.Area() > 0 ? static_cast<float>(next) / static_cast<float>(opening.Area()) : 0;
        f.restBlack = GroundShare(shownOnTwo, opening);
        engine_.Draw();  // the game's own picture again
    }

    Engine& engine_;
    bool wasBusy_ = false;
    Ref<GameObject> leaving_;
    int leavingId_ = 0, zoomFrame_ = 0, openFrames_ = 0;
};

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Pct(float v) {
    if (v < 0) return "   -";
    char b[16];
    std::snprintf(b, sizeof b, "%4.0f", v * 100);
    return b;
}

// Rooms left another way than through their doorway, each with what stands in it and where the way on is.
// The check fails for one of them that shows its next room, so the list only shrinks.
const std::map<int, const char*> kDoorwayStillBlocked = {
    {47, "the doorway is bricked up: the way on is the hole beside it"},
    {58, "the van parked in front of the doorway: the way on is through it"},
    {61, "the way on is the ceiling hatch the ladder reaches: the door stays drawn shut"},
    {65, "the way on is the hatch the ladder reaches: the door stays drawn shut"},
    {74, "the way on is the manhole: the door stays drawn shut"},
};

}  // namespace

// At rest at least 80% of an open doorway shows the next room (the arrow and the frame's outline take
// the rest) and at most 2% of it is black (a next door with rounded corners, with no room behind it);
// through the zoom at most 2% of the opening of the room being left, and of the whole screen, is
// black. Room 066 walks on by itself, so it has no picture at rest.
TEST(DoorwayView, EveryOpenDoorwayAndEveryZoomShowsTheNextRoom) {
    fs::path data = fs::temp_directory_path() / ("lumi_doorway_view_" + std::to_string(::getpid()));
    fs::remove_all(data);
    EngineConfig config;
    config.width = W;
    config.height = H;
    config.dataDir = data.string();
    config.resourceDir = LUMI_RESOURCE_DIR;
    config.drawEveryFrame = false;
    Engine engine(config, CreateOffscreenBackend(W, H), CreateSilentAudio());
    DoorwayWatch watch(engine);
    ScriptDriver driver(engine);
    driver.onStart = [](Engine& e) {
        RegisterGameTypes();
        SetupGame(e);
    };
    driver.stepFrame = [&](Engine& e) {
        e.Frame(Time::kFixedStep);
        watch.AfterFrame();
    };
    fs::path flow = fs::path(LUMI_TEST_DIR) / "play" / "flow" / "every_room.play";
    ScriptResult r = driver.RunText(Read(flow), flow.string(), (data / "out").string());
    ASSERT_TRUE(r.ok) << r.Text();

    std::string table = "room  rest:next black  zoom black in opening 0.3/0.6/0.9  on screen 0.3/0.6/0.9\n";
    std::string faults;
    for (int room = 0; room <= 99; ++room) {
        auto it = watch.figures.find(room);
        if (it == watch.figures.end()) {
            faults += "room " + std::to_string(room) + ": no zoom out of it was seen\n";
            continue;
        }
        const Figures& f = it->second;
        char line[200];
        std::snprintf(line, sizeof line, "%3d   %s %s       %s %s %s                 %s %s %s\n", room, Pct(f.restNext).c_str(),
                      Pct(f.restBlack).c_str(), Pct(f.zoomOpening[0]).c_str(), Pct(f.zoomOpening[1]).c_str(),
                      Pct(f.zoomOpening[2]).c_str(), Pct(f.zoomScreen[0]).c_str(), Pct(f.zoomScreen[1]).c_str(),
                      Pct(f.zoomScreen[2]).c_str());
        table += line;
        std::string why;
        if (room > 0 && room != 66 && f.restNext < 0) why += " no picture at rest;";
        bool blocked = f.restNext >= 0 && f.restNext < 0.8f;
        if (room > 0 && blocked != (kDoorwayStillBlocked.count(room) > 0))
            why += blocked ? " the next room shows in " + Pct(f.restNext) + "% of the opening;"
                           : " the next room shows: take it off the list of blocked doorways;";
        const float mostBlack = 0.02f;
        if (f.restBlack > mostBlack) why += " " + Pct(f.restBlack) + "% of the opening is black at rest;";
        for (int i = 0; i < 3; ++i)
            if (f.zoomOpening[i] < 0 || f.zoomOpening[i] > mostBlack || f.zoomScreen[i] > mostBlack)
                why += " at " + std::to_string(3 * (i + 1)).insert(0, "0.") + " s " + Pct(f.zoomOpening[i]) + "% of the opening, " +
                       Pct(f.zoomScreen[i]) + "% of the screen black;";
        if (!why.empty()) faults += "room " + std::to_string(room) + ":" + why + "\n";
    }
    std::printf("%s", table.c_str());
    EXPECT_TRUE(faults.empty()) << faults;
    fs::remove_all(data);
}

}  // namespace lumi

namespace lumi {

// A bonus level fills the screen to its edges: no row or column of it is left undrawn.
TEST(BonusLevelView, EachLevelIsDrawnToTheEdgesOfTheScreen) {
    fs::path data = fs::temp_directory_path() / ("lumi_bonus_view_" + std::to_string(::getpid()));
    fs::remove_all(data);
    for (int level : {1, 2}) {
        EngineConfig config;
        config.width = W;
        config.height = H;
        config.dataDir = (data / std::to_string(level)).string();
        config.resourceDir = LUMI_RESOURCE_DIR;
        config.drawEveryFrame = false;
        Engine engine(config, CreateOffscreenBackend(W, H), CreateSilentAudio());
        ScriptDriver driver(engine);
        driver.onStart = [](Engine& e) {
            RegisterGameTypes();
            SetupGame(e);
        };
        std::string script = "pref GDPR_info = 1\nstart\nuntil room == menu 3\nwait 1\ntap Bonus\nwait 1\ntap PromoLevel" +
                             std::to_string(level) + "\nwait 0.5\nexpect active PromoLevel0" + std::to_string(level) + " == true\n";
        ScriptResult r = driver.RunText(script, "bonus level " + std::to_string(level), "");
        ASSERT_TRUE(r.ok) << r.Text();
        std::vector<uint32_t> px = DrawOnMagenta(engine);
        const int edge = 3;
        for (PixelRect band : {PixelRect{0, 0, W, edge}, PixelRect{0, 0, edge, H}, PixelRect{W - edge, 0, W, H}})
            EXPECT_EQ(BlackShare(px, band), 0) << "level " << level << ": pixels " << band.x0 << "," << band.y0 << " to "
                                               << band.x1 << "," << band.y1 << " are undrawn";
    }
    fs::remove_all(data);
}

}  // namespace lumi
