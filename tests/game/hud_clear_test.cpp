// Nothing a player must see or tap sits under the HUD (the room label, the coin pill, the bulb and the
// bottom bar) while a room is at rest: over every room, every collider the player can touch, and every
// object waiting hidden for a step to reveal it, lies clear of the HUD's rectangles on screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/templates/template.h"
#include "game/behaviours/TutorialGuide.h"
#include "tests/game/launched_game.h"
#include "tests/rooms/game_script.h"

namespace lumi {
namespace {

// Screen pixels, y up.
struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    float Area() const { return (x1 - x0) * (y1 - y0); }
};

Rect OnScreen(const Camera& cam, Vec3 centre, Vec2 halfWorld) {
    Vec3 c = cam.WorldToScreenPoint(centre);
    float ppu = cam.PixelsPerUnit(centre.z);
    return {c.x - halfWorld.x * ppu, c.y - halfWorld.y * ppu, c.x + halfWorld.x * ppu, c.y + halfWorld.y * ppu};
}

Rect SpriteRect(const Camera& cam, GameObject* o) {
    auto* s = o->GetComponent<SpriteRenderer>();
    Vec3 scale = o->transform().lossyScale();
    return OnScreen(cam, o->transform().position(), {s->size.x * std::fabs(scale.x) / 2, s->size.y * std::fabs(scale.y) / 2});
}

Rect ColliderRect(const Camera& cam, Collider2D* c) { return OnScreen(cam, c->BoundsCenter(), c->BoundsExtents()); }

// Something the player touches: clicked, pressed or dragged (a bare collider is a wall or a trigger).
bool Touchable(GameObject* o) {
    for (auto& c : o->components())
        if (dynamic_cast<Clickable*>(c.get()) || dynamic_cast<PointerHandler*>(c.get())) return true;
    return false;
}

// The HUD pieces as they stand over a room at rest.
std::vector<std::pair<std::string, Rect>> Hud(Engine& engine) {
    std::vector<std::pair<std::string, Rect>> hud;
    GameObject* ui = engine.scene().FindByName("UI");
    for (const char* path : {"RoomLabel/Pill", "StoreButton", "TutorialButton", "Cells/Bar"})
        if (GameObject* o = ui ? ui->Find(path) : nullptr) hud.push_back({path, SpriteRect(engine.uiCamera(), o)});
    return hud;
}

// Every object below `o`, `o` included.
void EachBelow(GameObject* o, const std::function<void(GameObject*)>& fn) {
    for (size_t i = 0; i < o->ChildCount(); ++i) EachBelow(o->GetChild(i), fn);
    fn(o);
}

class HudClear : public LaunchedGame {};

// Colliders this much of the screen or larger are tap areas (a field, a wall to swipe), not things to see.
constexpr float AREA_SHARE = 0.3f;

TEST_F(HudClear, NoRoomPutsWhatThePlayerMustTapOrSeeUnderTheHud) {
    std::ostringstream faults;
    const Camera& world = engine_->worldCamera();
    float screenArea = static_cast<float>(world.pixelHeight()) * world.pixelHeight() * 9 / 16;
    for (int n = 1; n <= GameManager::Instance->MAX_ROOM; ++n) {
        EnterRoom(n);
        auto hud = Hud(*engine_);
        ASSERT_EQ(hud.size(), 4u);
        GameObject* room = GameManager::Instance->GetActiveRoom();
        auto check = [&](GameObject* o, const Rect& r, const char* what) {
            for (auto& [name, h] : hud)
                if (r.Overlaps(h)) faults << "room " << n << ": " << o->name() << " (" << what << ") under " << name << "\n";
        };
        std::vector<TutorialGuide*> guides;
        EachBelow(room, [&](GameObject* o) {
            if (auto* g = o->GetComponent<TutorialGuide>()) guides.push_back(g);
            if (o->name() == "SwithLevelRegion") return;  // the doorway's own region, drawn by the door
            auto* c = o->GetComponent<Collider2D>();
            if (o->activeInHierarchy()) {
                if (c && c->enabled() && Touchable(o)) {
                    Rect r = ColliderRect(world, c);
                    if (r.Area() < AREA_SHARE * screenArea) check(o, r, "to tap");
                }
            } else if (!o->activeSelf() && o->parent() && o->parent()->activeInHierarchy()) {
                // Hidden until a step shows it for the player to take or touch: where it will stand.
                if (c && Touchable(o)) {
                    Rect r = ColliderRect(world, c);
                    if (r.Area() < AREA_SHARE * screenArea) check(o, r, "revealed");
                }
            }
        });
        // What the guide's hand points at, step by step: the player must see each of them.
        for (auto* guide : guides)
            for (auto& target : guide->targets)
                if (GameObject* o = target.Get(); o && o->name() != "SwithLevelRegion") {
                    auto* c = o->GetComponent<Collider2D>();
                    Rect r = c ? ColliderRect(world, c) : o->GetComponent<SpriteRenderer>() ? SpriteRect(world, o) : Rect{};
                    if (r.Area() < AREA_SHARE * screenArea) check(o, r, "guided");
                }
        GameManager::Instance->OnShowMenu();
        Run(1.5f);
    }
    EXPECT_EQ(faults.str(), "");
}

// A room's walkthrough up to its door opening, or to its leaving for a room left another way.
std::string ToTheSolve(int room) {
    char name[32];
    std::snprintf(name, sizeof name, "room%03d.play", room);
    std::ifstream in(std::string(LUMI_TEST_DIR) + "/play/rooms/" + name);
    std::string text, line;
    std::regex left("until room == " + std::to_string(room + 1) + "\\b.*"), opened("(until|expect) door == opened\\b.*");
    while (std::getline(in, line) && !std::regex_match(line, left)) {
        if (line.rfind("screenshot", 0) == 0) continue;
        if (std::regex_match(line, opened)) {
            text += "until door == opened 8\n";
            break;
        }
        text += line + "\n";
    }
    // Long enough for whatever the solve sends away to get where it goes.
    return text + "wait 3\n";
}

// The path of `o` below `room`.
std::string PathIn(GameObject* room, GameObject* o) {
    std::string path;
    for (; o && o != room; o = o->parent()) path = o->name() + (path.empty() ? "" : "/" + path);
    return path;
}

class SentAway : public ::testing::TestWithParam<int> {};

// Whatever a room sends off as it is solved (a screen, a shutter, a gate slid away) ends clear of the
// HUD or wholly out of view: never stopped half behind the room label or the coin pill.
TEST_P(SentAway, WhatTheSolveMovesEndsClearOfTheHudOrOutOfView) {
    int n = GetParam();
    GameScript game("sent-away-" + std::to_string(n), 540, 960);
    ScriptResult r = game.Run(ToTheSolve(n));
    ASSERT_TRUE(r.ok) << r.Text();
    GameObject* room = GameManager::Instance->GetActiveRoom();
    // Where everything stood when the room opened: a fresh copy of its template, gone before it runs.
    char path[32];
    std::snprintf(path, sizeof path, "Doors/Door%03d", n);
    GameObject* fresh = TemplateLibrary::Get().Instantiate(path, game.engine().scene());
    ASSERT_NE(fresh, nullptr);
    std::map<std::string, Vec3> before;
    EachBelow(fresh, [&](GameObject* o) { before[PathIn(fresh, o)] = o->transform().localPosition(); });
    auto* freshDoor = fresh->Find("Door") ? fresh->Find("Door")->GetComponent<SpriteRenderer>() : nullptr;
    bool doorDrawn = freshDoor && freshDoor->enabled();
    game.engine().scene().DestroyImmediate(fresh);
    const Camera& world = game.engine().worldCamera();
    Rect screen{0, 0, static_cast<float>(world.pixelHeight()) * 9 / 16, static_cast<float>(world.pixelHeight())};
    auto hud = Hud(game.engine());
    std::ostringstream faults;
    EachBelow(room, [&](GameObject* o) {
        auto* s = o->GetComponent<SpriteRenderer>();
        auto was = before.find(PathIn(room, o));
        if (!s || !s->enabled() || s->color.a <= 0.01f || !o->activeInHierarchy() || was == before.end()) return;
        // What the player moves stays where the puzzle holds it; this is about what the solve sends off.
        if (Vec3::Distance(o->transform().localPosition(), was->second) < 0.3f || Touchable(o)) return;
        Rect at = SpriteRect(world, o);
        if (!at.Overlaps(screen)) return;  // wholly out of view
        if (at.y1 <= hud.back().second.y1) return;  // wholly behind the bottom bar, as good as out of view
        for (auto& [name, h] : hud)
            if (at.Overlaps(h)) faults << o->name() << " ends under " << name << "\n";
    });
    EXPECT_EQ(faults.str(), "");
    // A room left by another way (a hatch, a hole, a manhole) draws its door shut, so that one way
    // out opens and not two.
    GameObject* region = room->Find("SwithLevelRegion");
    GameObject* door = room->Find("Door");
    if (region && door && region->GetComponent<Collider2D>() && door->GetComponent<SpriteRenderer>()) {
        Rect d = SpriteRect(world, door);
        Vec3 c = world.WorldToScreenPoint(region->GetComponent<Collider2D>()->BoundsCenter());
        bool throughTheDoor = c.x > d.x0 && c.x < d.x1 && c.y > d.y0 && c.y < d.y1;
        EXPECT_TRUE(throughTheDoor || !doorDrawn) << "the doorway region is away from the door, and the door opens too";
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, SentAway, ::testing::Range(1, 101), [](const auto& info) {
    char name[16];
    std::snprintf(name, sizeof name, "room%03d", info.param);
    return std::string(name);
});

}  // namespace
}  // namespace lumi
