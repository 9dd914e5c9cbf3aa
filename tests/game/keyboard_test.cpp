// The code keypad: what the display shows and when the valid-code event fires, key by key, with the
// keypad's own state machine (resources/Animators/Keyboard.json) behind it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/scene.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"
#include "game/core/GameManager.h"
#include "game/inventory/Keyboard.h"

namespace lumi {
namespace {

// Drives a keypad built by hand in a small scene, with the real state machine loaded from the
// resources. KeypadRig wires the display, animator, keys and a game manager together, and the
// tests press keys through the same click events that the keys subscribe to. A table of cases
// covers the text and the valid-code event, and a separate test covers sliding in and out. Text
// and events are read right after the presses, but animator states only after some frames have
// run.
std::shared_ptr<const AnimatorDef> KeyboardAnimator() {
    std::ifstream in(std::string(LUMI_RESOURCE_DIR) + "/Animators/Keyboard.json");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    auto def = ParseAnimatorDef(Json::parse(ss.str(), nullptr, true, /*ignore_comments=*/true), error);
    EXPECT_TRUE(def) << error;
    return def;
}

// A keypad with its display and state machine, keys made on demand, and a game manager whose door
// state the keys consult.
struct KeypadRig {
    // The engine owns the scene that the pointers below refer to. It is declared first, so it is
    // destroyed last, after the destructor body has restored the previous manager.
    Engine engine{EngineConfig{}, nullptr, nullptr};
    GameManager* gm = nullptr;
    // Taken by the member initialiser, before the constructor body replaces the global instance.
    GameManager* previousInstance = GameManager::Instance;
    KeyboardController* keypad = nullptr;
    Animator* animator = nullptr;
    TextLabel* display = nullptr;
    std::map<std::string, Clickable*> keys;
    int validEntered = 0;

    explicit KeypadRig(const std::string& code) {
        Scene& scene = engine.scene();
        GameObject* manager = scene.CreateObject("GameManager");
        manager->SetActive(false);  // its Start would build the whole game
        gm = manager->AddComponent<GameManager>();
        GameManager::Instance = gm;

        GameObject* root = scene.CreateObject("Keypad");
        // The root stays inactive until the animator definition, display, code and all keys are in
        // place, so the components start with a complete keypad.
        root->SetActive(false);
        display = scene.CreateObject("Display", root)->AddComponent<TextLabel>();
        animator = root->AddComponent<Animator>();
        animator->def = KeyboardAnimator();
        keypad = root->AddComponent<KeyboardController>();
        keypad->display = display;
        keypad->validValue = code;
        // The action holds a pointer to this rig, so a rig must not be copied or moved.
        keypad->OnValidValueEntered.AddAction([this] { ++validEntered; });
        // The clear and close keys exist in both cases because the keypad has to accept either.
        for (const char* v : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "X", "c", "x"}) {
            GameObject* key = scene.CreateObject(std::string("Key") + v, root);
            Clickable* item = key->AddComponent<Clickable>();
            auto* button = key->AddComponent<KeyboardButton>();
            button->value = v;
            button->controller = keypad;
            keys[v] = item;
        }
        root->SetActive(true);
        Frames(1);
    }
    ~KeypadRig() { GameManager::Instance = previousInstance; }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(Time::kFixedStep);
    }
    // Each element is one key's text; the click goes through the key's own subscription.
    void Press(const std::vector<std::string>& presses) {
        // at() throws on a key the rig doesn't have, where operator[] would insert a null pointer.
        // No frame runs between presses.
        for (const auto& p : presses) keys.at(p)->OnClick.Invoke();
    }
    std::string Shown() const { return display->text; }
    // Layer 0 of the state machine slides the keypad and layer 1 animates the display.
    std::string Slide() const { return animator->CurrentStateName(0); }
    std::string DisplayState() const { return animator->CurrentStateName(1); }
};

struct EntryCase {
    const char* name;
    std::string code;
    std::vector<std::string> presses;
    std::string shown;
    int validEntered;
    bool shakes;  // the "Error" trigger reached the display
    // Being last and having a default, it can be left out of the rows where the door is closed.
    int doorState = GameManager::STATE_DOOR_CLOSED;
};

class KeyboardEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(KeyboardEntry, DisplayAndEvent) {
    const EntryCase& c = GetParam();
    KeypadRig rig(c.code);
    rig.gm->doorState = c.doorState;
    rig.Press(c.presses);
    EXPECT_EQ(rig.Shown(), c.shown);
    // The keypad's stored value must match the display even after a failure, so "ERROR" is held as
    // the current value too.
    EXPECT_EQ(rig.keypad->currentValue, c.shown);
    EXPECT_EQ(rig.validEntered, c.validEntered);
    // The trigger is set during the presses, and the state machine needs frames to act on it.
    rig.Frames(2);
    EXPECT_EQ(rig.DisplayState(), c.shakes ? "DisplayError" : "DisplayIdle");
}

// An entry is judged once it is as long as the code. With the code 12, the keys 1 and 2 raise the
// event, then 3 makes the entry too long and shows ERROR, so that row expects both one event and a
// shake. With an empty code the first digit is already too long. A shake is still expected when a
// later key has replaced the error text.
const EntryCase kEntryCases[] = {
    {"ShorterThanTheCodeShowsTheDigits", "1234", {"1", "2", "3"}, "123", 0, false},
    {"WrongFullLengthIsAnError", "1234", {"1", "2", "3", "5"}, "ERROR", 0, true},
    {"TheKeyAfterAnErrorStartsAfresh", "1234", {"1", "2", "3", "5", "1"}, "1", 0, true},
    {"TheCodeRaisesTheEventAndStaysShown", "1234", {"1", "2", "3", "4"}, "1234", 1, false},
    {"AKeyPastTheCodeIsAnError", "12", {"1", "2", "3"}, "ERROR", 1, true},
    {"ClearEmptiesWithoutAnError", "1234", {"1", "2", "C"}, "", 0, false},
    {"LowerCaseClearWorksToo", "1234", {"1", "c", "1", "2", "3", "4"}, "1234", 1, false},
    {"ClearAfterAnErrorEmptiesIt", "1234", {"9", "9", "9", "9", "C"}, "", 0, true},
    {"CloseEmptiesTheDisplay", "1234", {"1", "2", "X"}, "", 0, false},
    {"AnEmptyCodeMakesEveryDigitAnError", "", {"7"}, "ERROR", 0, true},
    {"AnEmptyCodeStillClears", "", {"7", "C"}, "", 0, true},
    {"KeysAreIgnoredWhileTheDoorOpens", "1234", {"1", "2", "3", "4"}, "", 0, false, GameManager::STATE_DOOR_OPENING},
    {"KeysAreIgnoredOnceTheDoorIsOpen", "1234", {"1", "2", "3", "4"}, "", 0, false, GameManager::STATE_DOOR_OPENED},
};

// GoogleTest needs these names to be unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keypad, KeyboardEntry, ::testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Keyboard, ToggleFollowsTheSlideAndCloseKeySlidesOut) {
    KeypadRig rig("1234");
    EXPECT_EQ(rig.Slide(), "KeyboardHidden");
    EXPECT_FALSE(rig.keypad->IsShown());
    rig.keypad->ToggleKeyboard();
    rig.Frames(30);
    EXPECT_EQ(rig.Slide(), "KeyboardShow");
    EXPECT_TRUE(rig.keypad->IsShown());

    // The digit gives the close key something to clear, so the empty display below means that it
    // was emptied.
    rig.Press({"4", "x"});
    rig.Frames(2);
    EXPECT_EQ(rig.Shown(), "");
    EXPECT_EQ(rig.Slide(), "KeyboardHide");

    // Toggling while it slides out brings it back, not a second "Hide" left waiting.
    rig.keypad->ToggleKeyboard();
    rig.Frames(2);
    EXPECT_EQ(rig.Slide(), "KeyboardShow");
    rig.keypad->ToggleKeyboard();
    rig.Frames(30);
    EXPECT_EQ(rig.Slide(), "KeyboardHide");
    // The extra frames would reveal a trigger left over from the earlier toggles, because it would
    // move the keypad out of this state.
    rig.Frames(30);
    EXPECT_EQ(rig.Slide(), "KeyboardHide");
}

}  // namespace
}  // namespace lumi
