// Every play script under tests/play runs here, in process, one test each. Scripts under
// tests/play/driver/ play the driver's own test scene; every other script plays the real game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include <unistd.h>

#include "app/driver.h"
#include "app/script_hooks.h"
#include "tests/app/gallery_scene.h"
#include "engine/audio/audio.h"
#include "engine/core/event_log.h"
#include "engine/core/log.h"
#include "engine/core/probes.h"
#include "engine/input/input.h"
#include "engine/render/sprite_renderer.h"
#include "engine/settings/prefs.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"
#include "game/game_setup.h"

namespace lumi {

namespace fs = std::filesystem;

namespace {

void SetText(const Ref<GameObject>& o, const std::string& text) {
    if (o)
        if (auto* t = o->GetComponent<TextLabel>()) t->SetText(text);
}

// The scene's controller: counts taps, lights the lamp while the handle is down, reports tilt, shake
// and the back key on its status line.
class DriverBoard : public Component {
public:
    Ref<GameObject> display, status, lamp, handle, seedText, langText;
    int count = 0;
    std::string selected = "none";

    // Runs as the scene comes up, so a script has to set pref Seed before start for it to be seen
    // here. Without the key the label is blank, which tells it apart from a stored 0.
    void Awake() override {
        SetText(seedText, Prefs::HasKey("Seed") ? std::to_string(Prefs::GetInt("Seed")) : "");
        if (auto* r = Probes::GetReader("device-language")) SetText(langText, (*r)());
    }
    // The status checks run in order and the last one that holds wins: a shake in the same frame
    // as an acceleration x of 0.8 leaves shake on the label, not tilt-right. Exactly 0.5 is no
    // tilt.
    void Update() override {
        Input& in = Input::Get();
        if (in.acceleration().x < -0.5f) SetText(status, "tilt-left");
        if (in.acceleration().x > 0.5f) SetText(status, "tilt-right");
        if (in.shakeThisFrame()) SetText(status, "shake");
        if (in.backPressed()) SetText(status, "back");
        if (lamp && lamp->activeSelf()) held_ += Time::deltaTime;
    }
    void Add() {
        ++count;
        SetText(display, std::to_string(count));
        Audio::PlayClipAtPoint("sndBeep", transform().position());
        Prefs::SetInt("Taps", count);
    }
    void OpenLink() { Engine::Current()->OpenURL("https://example.org/lumivale?from=driver"); }
    void LampOn() {
        held_ = 0;
        lamp->SetActive(true);
    }
    // Whole tenths of a second give a script an exact number to compare: 1.26 s is 12.6 tenths,
    // rounded to 13. LampOn sets the sum back to 0, so one press is measured at a time.
    void LampOff() {
        lamp->SetActive(false);
        Prefs::SetInt("HeldTenths", static_cast<int>(std::lround(held_ * 10)));
    }
    void Select(const std::string& item) { selected = item; }
    // As the game's ads facade records a request: shown when the script made that kind ready.
    void AskAd(const std::string& kind) {
        // The onAdsReadiness hook writes the same Ads_ key, for example Ads_video. An ad asked for
        // before the script makes it ready is still recorded, with shown false.
        EventLog::Get().Record("ad", {{"kind", kind}, {"shown", Prefs::GetInt("Ads_" + kind) == 1}});
    }
    void Report(const std::string& text) { SetText(status, text); }

    static void Describe(TypeInfo<DriverBoard>& t) {
        t.Field("display", &DriverBoard::display).Field("status", &DriverBoard::status).Field("lamp", &DriverBoard::lamp)
            .Field("handle", &DriverBoard::handle).Field("seedText", &DriverBoard::seedText)
            .Field("langText", &DriverBoard::langText).Field("count", &DriverBoard::count)
            .Method("Add", &DriverBoard::Add).Method("OpenLink", &DriverBoard::OpenLink)
            .Method("LampOn", &DriverBoard::LampOn).Method("LampOff", &DriverBoard::LampOff)
            .Method("Select", &DriverBoard::Select).Method("AskAd", &DriverBoard::AskAd);
    }

private:
    float held_ = 0;
};

// Looked up on each call and not kept, since a new script brings a new engine and scene while the
// probes and hooks that call this are global. Null when there is no engine or no board.
DriverBoard* Board() {
    Engine* e = Engine::Current();
    return e ? e->scene().FindObjectOfType<DriverBoard>(true) : nullptr;
}

class DriverSwipe : public Component, public PointerHandler {
public:
    void OnEndDrag(const PointerEvent& e) override {
        // The longer axis names the direction: (-30, 20) is swipe-left. On a tie the comparison is
        // false and the vertical axis wins, so (20, 20) is swipe-up.
        Vec2 d = e.position - e.pressPosition;  // y up
        const char* dir = std::fabs(d.x) > std::fabs(d.y) ? (d.x < 0 ? "swipe-left" : "swipe-right") : (d.y < 0 ? "swipe-down" : "swipe-up");
        if (auto* b = Board()) b->Report(dir);
    }
    static void Describe(TypeInfo<DriverSwipe>&) {}
};

// Rubbing the glass clears it once the finger has travelled a world unit on it.
class DriverRub : public Component, public PointerHandler {
public:
    void OnDrag(const PointerEvent& e) override {
        // Dividing pixels by the pixels per unit at the glass's depth gives world units: at 50
        // pixels per unit, five moves of 10 pixels reach 1. Lengths add up, so rubbing to and fro
        // counts, and lifting the finger does not start the sum again.
        travelled_ += e.delta.Length() / Engine::Current()->worldCamera().PixelsPerUnit(transform().position().z);
        if (travelled_ >= 1)
            if (auto* s = GetComponent<SpriteRenderer>()) s->SetAlpha(0);
    }
    static void Describe(TypeInfo<DriverRub>&) {}

private:
    float travelled_ = 0;
};

// The wheel reports how far, and which way, the finger went round its centre.
class DriverTurn : public Component, public PointerHandler {
public:
    void OnPointerDown(const PointerEvent& e) override {
        turned_ = 0;
        last_ = Angle(e.worldPosition);
    }
    void OnDrag(const PointerEvent& e) override {
        float a = Angle(e.worldPosition), d = a - last_;
        // The angle jumps at the half turn: going from 170 to -170 gives -340, and adding 360
        // makes it the 20 degrees really moved. This holds while one event moves the finger less
        // than half a turn.
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        turned_ += d;
        last_ = a;
    }
    void OnPointerUp(const PointerEvent&) override {
        // Rounded to tens, so a slightly uneven path gives the same text: -87 becomes -90 and
        // reads turn-cw 90. No turn at all reads turn-ccw 0.
        int tens = static_cast<int>(std::lround(turned_ / 10)) * 10;
        if (auto* b = Board()) b->Report((tens >= 0 ? "turn-ccw " : "turn-cw ") + std::to_string(std::abs(tens)));
    }
    static void Describe(TypeInfo<DriverTurn>&) {}

private:
    float Angle(Vec3 p) const {
        Vec3 c = transform().position();
        return std::atan2(p.y - c.y, p.x - c.x) * 180 / kPi;
    }
    float turned_ = 0, last_ = 0;
};

class DriverKeypad : public Component {
public:
    std::string validValue;
    std::vector<Ref<GameObject>> keys;
    Ref<GameObject> entry;
    std::string door = "closed";

    // typed_ is never cleared, so the presses have to spell validValue from the first one on: with
    // 123, pressing 4 1 2 3 gives 4123 and the door stays closed. A press after the match makes
    // the strings differ, so Opened is not scheduled twice.
    void Press(const std::string& digit) {
        typed_ += digit;
        SetText(entry, typed_);
        Audio::PlayClipAtPoint("sndKey", transform().position());
        if (typed_ == validValue) {
            door = "opening";
            Invoke("Opened", 0.5f);
        }
    }
    void Opened() {
        door = "opened";
        LogInfo("driver test door opened");
        Audio::PlayClipAtPoint("sndDoor", transform().position());
    }
    static void Describe(TypeInfo<DriverKeypad>& t) {
        t.Field("validValue", &DriverKeypad::validValue).Field("keys", &DriverKeypad::keys)
            .Field("entry", &DriverKeypad::entry).Method("Press", &DriverKeypad::Press).Method("Opened", &DriverKeypad::Opened);
    }

private:
    std::string typed_;
};

}  // namespace

// The start of driver scripts: the test scene and the probes a game would register.
void StartDriverTestScene(Engine& engine) {
    // The types come first, as the template at the end is built from them. This function runs once
    // for each driver script, many times in one process, while the registry is global, so
    // registering a type again has to be harmless.
    auto& r = TypeRegistry::Global();
    r.Register<DriverBoard>("DriverBoard");
    r.Register<DriverSwipe>("DriverSwipe");
    r.Register<DriverRub>("DriverRub");
    r.Register<DriverTurn>("DriverTurn");
    r.Register<DriverKeypad>("DriverKeypad");
    auto keypad = [] {
        Engine* e = Engine::Current();
        return e ? e->scene().FindObjectOfType<DriverKeypad>(true) : nullptr;
    };
    // The reader holds the lookup and not a keypad, since it is called after this function has
    // returned. A question mark stands for a scene without a keypad.
    Probes::SetReader("door", [keypad] { return keypad() ? keypad()->door : "?"; });
    Probes::SetReader("room", [] { return std::string("1"); });
    Probes::SetReader("selected", [] { return Board() ? Board()->selected : "none"; });
    // Lists the active children in their order, so Knife and Rope give [Knife, Rope]. Without an
    // Inventory, or with no child active, the answer is [].
    Probes::SetReader("items", [] {
        std::string out;
        if (GameObject* inv = Engine::Current()->scene().FindWithTag("Inventory"))
            for (auto* c : inv->Children())
                if (c->activeSelf()) out += (out.empty() ? "" : ", ") + c->name();
        return "[" + out + "]";
    });
    Probes::SetFinder("keypad-key", [](const std::string& ch) { return Engine::Current()->scene().FindByName("Key" + ch); });
    Probes::SetFinder("active-room", [](const std::string&) { return Engine::Current()->scene().FindByName("Room", true); });
    ScriptHooks::onNotify = [](const std::string& json) {
        Prefs::SetInt("Notified", 1);
        if (auto* b = Board()) b->Report("notified " + json);
    };
    ScriptHooks::onAdsReadiness = [](const std::string& kind, bool ready) { Prefs::SetInt("Ads_" + kind, ready ? 1 : 0); };
    TemplateLibrary::Get().Instantiate("scenes/DriverTest", engine.scene());
}

std::string DriverResourceDir() { return std::string(LUMI_TEST_DIR) + "/play/driver/resources"; }

// One script in a fresh engine and data folder, started by `onStart` on the templates of `resourceDir`.
ScriptResult RunScriptIn(const std::string& text, const std::string& name, const std::string& resourceDir,
                         std::function<void(Engine&)> onStart, const std::string& outDir, const std::string& dataDir) {
    // A plain search of the text, so the word in a script's comment also counts. Both sizes have
    // the shape 9:16, and the backend has to be made with the same size as the config.
    bool screenshots = text.find("screenshot") != std::string::npos;
    int w = screenshots ? 540 : 180, h = screenshots ? 960 : 320;
    EngineConfig config;
    config.width = w;
    config.height = h;
    config.dataDir = dataDir;
    config.resourceDir = resourceDir;
    config.drawEveryFrame = false;
    Engine engine(config, CreateOffscreenBackend(w, h), CreateSilentAudio());
    ScriptDriver driver(engine);
    driver.onStart = std::move(onStart);
    return driver.RunText(text, name, outDir);
}

void StartGame(Engine& e) {
    RegisterGameTypes();
    SetupGame(e);
}

// Driver scripts play the driver's test scene; the others the real game.
ScriptResult RunPlayScript(const std::string& text, const std::string& name, bool driverScene, const std::string& outDir,
                           const std::string& dataDir) {
    // driver_test.cpp declares this function by hand, so a change to its parameters has to be made
    // there too, or the tests do not link.
    if (driverScene) return RunScriptIn(text, name, DriverResourceDir(), StartDriverTestScene, outDir, dataDir);
    return RunScriptIn(text, name, LUMI_RESOURCE_DIR, StartGame, outDir, dataDir);
}

namespace {

// The game's resources as links, with the files of `overlay` laid over them and every room allowed
// (MAX_ROOM 100), so a script can play a test room that the game does not ship yet.
fs::path ResourcesWithOverlay(const fs::path& overlay, const fs::path& dir) {
    fs::remove_all(dir);
    const fs::path real = LUMI_RESOURCE_DIR;
    fs::create_directories(dir);
    for (auto& e : fs::recursive_directory_iterator(real)) {
        fs::path to = dir / fs::relative(e.path(), real);
        // Folders are made for real and only files become links; a linked folder would send
        // overlay files straight into the real resources. A folder is visited before its contents,
        // so the parent of a link is already there.
        if (e.is_directory()) fs::create_directories(to);
        else fs::create_symlink(e.path(), to);
    }
    for (auto& e : fs::recursive_directory_iterator(overlay)) {
        if (!e.is_regular_file()) continue;
        fs::path to = dir / fs::relative(e.path(), overlay);
        fs::create_directories(to.parent_path());
        fs::remove(to);  // a link: never write through it into the real resources
        fs::copy_file(e.path(), to);
    }
    // Read after the overlay is laid, so a Game.json that the overlay brings gets the room limit
    // too.
    fs::path scene = dir / "scenes" / "Game.json";
    std::ifstream in(scene);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    const std::regex maxRoom(R"("MAX_ROOM":\s*\d+)");
    EXPECT_TRUE(std::regex_search(text.str(), maxRoom)) << "the game scene no longer sets MAX_ROOM";
    std::string game = std::regex_replace(text.str(), maxRoom, R"("MAX_ROOM": 100)");
    // Still a link into the real resources unless the overlay replaced it; opening it for writing
    // would change the game's own scene.
    fs::remove(scene);
    std::ofstream(scene) << game;
    return dir;
}

struct PlayFile {
    fs::path path;
    std::string name;
    bool driverScene;
    bool gallery;  // the behaviour gallery's scene
};

std::vector<PlayFile> PlayFiles() {
    std::vector<PlayFile> out;
    fs::path root = fs::path(LUMI_TEST_DIR) / "play";
    if (!fs::exists(root)) return out;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().extension() != ".play") continue;
        bool driver = e.path().parent_path().filename() == "driver";
        bool gallery = e.path().parent_path().filename() == "gallery";
        std::string name = (driver ? "driver_" : gallery ? "gallery_" : "") + e.path().stem().string();
        // gtest takes only letters, digits and underscores in a parameter's name. The cast is
        // needed because isalnum is undefined for the negative values a char can have, as in UTF-8
        // file names.
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        out.push_back({e.path(), name, driver, gallery});
    }
    // Same file name in two folders: both get their folder in the name.
    std::map<std::string, int> uses;
    // The counts are complete before a name changes, so both files of a pair are renamed:
    // intro.play in folders a and b becomes a_intro and b_intro.
    for (auto& f : out) ++uses[f.name];
    for (auto& f : out)
        if (uses[f.name] > 1) {
            f.name = fs::relative(f.path, root).replace_extension().string();
            std::replace_if(f.name.begin(), f.name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        }
    // The directory walk has no fixed order; sorting keeps the order of the tests the same between
    // runs.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.name < b.name; });
    return out;
}

void PrintTo(const PlayFile& f, std::ostream* os) { *os << f.path.string(); }

class PlayScript : public testing::TestWithParam<PlayFile> {};

TEST_P(PlayScript, Passes) {
    const PlayFile& f = GetParam();
    std::ifstream in(f.path);
    std::stringstream text;
    text << in.rdbuf();
    fs::path tmp = fs::temp_directory_path() / ("lumi-play-" + f.name + "-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    std::string out = (tmp / "out").string(), data = (tmp / "data").string();
    // A game script's folder may lay test rooms of its own over the game's resources.
    fs::path overlay = f.path.parent_path() / "resources";
    // The driver and gallery folders have a resources folder of their own that holds their scene
    // and is no overlay, so both kinds have to be ruled out before the overlay is considered.
    ScriptResult r = f.gallery ? RunScriptIn(text.str(), f.path.string(), GalleryResourceDir(), StartGalleryScene, out, data)
                     : !f.driverScene && fs::is_directory(overlay)
                         ? RunScriptIn(text.str(), f.path.string(), ResourcesWithOverlay(overlay, tmp / "resources").string(),
                                       StartGame, out, data)
                         : RunPlayScript(text.str(), f.path.string(), f.driverScene, out, data);
    EXPECT_TRUE(r.ok) << r.Text() << "\n(events: " << (tmp / "out" / "events.jsonl").string() << ")";
    if (r.ok) fs::remove_all(tmp);
}

// The list is made when the test program starts, so a new .play file gets its test without a
// change here. gtest aborts on duplicate names, which is why PlayFiles sets them apart.
INSTANTIATE_TEST_SUITE_P(Scripts, PlayScript, testing::ValuesIn(PlayFiles()),
                         [](const testing::TestParamInfo<PlayFile>& info) { return info.param.name; });
// Without this, gtest adds a failing test when PlayFiles comes back empty, as it does when there
// is no play folder.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PlayScript);

}  // namespace
}  // namespace lumi
