#pragma once
// The code keypad: a shared template ("Keypad") with keys 0-9, C, X and a display, slid in and out by
// its own state machine. A keypad room configures two small pieces: the keypad object drawn in the
// room (tapping it shows or hides the keypad) and the handler on the room root that reacts to the
// valid code.
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite_renderer.h"
#include "game/behaviours/ItemControl.h"
#include "game/core/EngineEvent.h"
#include "game/core/RoomOverlay.h"
#include "game/core/GameManager.h"

namespace lumi {

class GameManager;
class RoomController;

class KeyboardController : public Component, public RoomOverlay {
public:
    Ref<TextLabel> display;
    std::string validValue;    // the room's code; its length is the code length
    int codeMessage = -1;      // >= 0: validValue is the code this help message gives (KeypadCodes.h)
    std::string currentValue;  // what has been typed
    EngineEvent OnValidValueEntered;
    Ref<Animator> animator;    // layer 0: "KeyboardHidden", "KeyboardShow", "KeyboardHide"

    static constexpr const char* ERROR_TEXT = "ERROR";

    // A key's text: "C" clears, "X" clears and closes, anything else is appended and checked.
    void EnterValue(const std::string& value);
    void ToggleKeyboard();
    bool IsShown() const;
    bool IsOverlayOpen() const override { return IsShown(); }
    void CloseOverlay() override { ToggleKeyboard(); }  // slides out, keeping what was typed

    void Awake() override;
    void Start() override;
    static void Describe(TypeInfo<KeyboardController>& t);
};

class KeyboardButton : public ClickButton {
public:
    GameManagerRef gameManager;
    std::string value;  // a digit, "C" or "X"
    Ref<KeyboardController> controller;

    void Click() override;

    void Start() override;
    static void Describe(TypeInfo<KeyboardButton>& t);
};

// The keypad object drawn in a keypad room: tapping it (door closed) beeps and slides the keypad in
// or out. A room registers a subclass under its own name, e.g. Door015KeyboardButton.
class RoomKeyboardButton : public ItemControl {
public:
    Ref<KeyboardController> keyboardController;
    GameManagerRef gameManager;
    Ref<RoomController> controller;

    virtual void Clicked();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeInfo<RoomKeyboardButton>& t);
};

// Sits on the room root next to its RoomController and turns the valid code into the room's reaction.
// The default is the usual one: the door opens, the keypad slides out, the next room is unlocked.
class RoomKeyboardEventsHandler : public Component {
public:
    Ref<KeyboardController> keyboardController;
    GameManagerRef gameManager;

    virtual void ValidValueEntered();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeInfo<RoomKeyboardEventsHandler>& t);

protected:
    // The room's own RoomController (the handler shares its object).
    RoomController* Room() const;
    // OpenDoor, keypad out, unlock of the next room.
    void StandardReaction();
};

void RegisterKeyboardTypes(TypeRegistry& r);

}  // namespace lumi
