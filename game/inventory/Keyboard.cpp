/*
 * Runs a code keypad: key taps build up a typed string that is compared with the room's code, and
 * a match fires an event that the room answers by opening its door. A KeyboardButton passes its
 * text to KeyboardController, which owns the typed string, the display and the slide animation.
 * The pair on the room side toggles the keypad and listens for the event while enabled. Taps on
 * either kind of button count only while the door is closed. A lookup near the end finds a key by
 * its text for the probe interface.
 */
#include "game/inventory/Keyboard.h"

#include "engine/core/probes.h"
#include "engine/core/scene.h"
#include "engine/engine.h"
#include "engine/core/log.h"
#include "game/core/GameManager.h"
#include "game/core/KeypadCodes.h"
#include "game/core/Progress.h"
#include "game/core/RoomController.h"

namespace lumi {

// ---- KeyboardController ----

void KeyboardController::Describe(TypeInfo<KeyboardController>& t) {
    t.Field("display", &KeyboardController::display)
        .Field("validValue", &KeyboardController::validValue)
        .Field("codeMessage", &KeyboardController::codeMessage)
        .Field("currentValue", &KeyboardController::currentValue)
        .Method("EnterValue", &KeyboardController::EnterValue)
        .Method("ToggleKeyboard", &KeyboardController::ToggleKeyboard);
}

void KeyboardController::Awake() {
    // A negative codeMessage leaves validValue as configured. Otherwise the code of the message
    // replaces it, even when it is empty, and then the first digit typed already exceeds its
    // length and shows ERROR.
    if (codeMessage < 0) return;
    std::string_view code = CodeOfMessage(codeMessage);
    if (code.empty()) LogError("keypad " + gameObject()->name() + ": help message " + std::to_string(codeMessage) + " gives no code");
    validValue = std::string(code);
}

void KeyboardController::Start() {
    currentValue.clear();
    animator = GetComponent<Animator>();
    if (display) display->SetText(currentValue);
}

// A wrong digit is reported only at full length: with validValue "1234", typing 1, 2, 5 just shows
// "125", and a fourth digit turns it into ERROR.
void KeyboardController::EnterValue(const std::string& value) {
    if (value == "C" || value == "c") {
        currentValue.clear();
    } else if (value == "X" || value == "x") {
        currentValue.clear();
        ToggleKeyboard();
    } else {
        // ERROR is kept in currentValue like typed text, so it must go before the next digit is
        // appended; otherwise "ERROR1" would be checked as a code.
        if (currentValue == ERROR_TEXT) currentValue.clear();
        currentValue += value;
        if (currentValue.size() > validValue.size() ||
            (currentValue.size() == validValue.size() && currentValue != validValue)) {
            currentValue = ERROR_TEXT;
            if (animator) animator->SetTriggerIfTaken("Error");
        } else if (currentValue == validValue) {
            // Handlers run before the display is refreshed below, and the accepted code is not
            // cleared here.
            OnValidValueEntered.Execute();
        }
    }
    if (display) display->SetText(currentValue);
}

bool KeyboardController::IsShown() const {
    // A keypad that is sliding out counts as not shown, so a toggle during the slide asks for
    // "Show". Without an animator the answer is false.
    return animator && !animator->IsInState(0, "KeyboardHidden") && !animator->IsInState(0, "KeyboardHide");
}

void KeyboardController::ToggleKeyboard() {
    if (!animator) return;
    // A trigger waits until a transition takes it, so only the one the current state can take is set.
    animator->SetTriggerIfTaken(IsShown() ? "Hide" : "Show");
}

// ---- KeyboardButton ----

void KeyboardButton::Describe(TypeInfo<KeyboardButton>& t) {
    t.Field("value", &KeyboardButton::value).Field("controller", &KeyboardButton::controller)
        .Method("Click", &KeyboardButton::Click);
}

void KeyboardButton::Start() { gameManager = GameManager::Instance; }

void KeyboardButton::Click() {
    if (!gameManager || gameManager->GetDoorState() != GameManager::STATE_DOOR_CLOSED) return;
    if (controller) controller->EnterValue(value);
}

// ---- the keypad rooms' pair ----

void RoomKeyboardButton::Describe(TypeInfo<RoomKeyboardButton>& t) {
    t.Field("keyboardController", &RoomKeyboardButton::keyboardController)
        .Field("controller", &RoomKeyboardButton::controller)
        .Method("Clicked", &RoomKeyboardButton::Clicked);
}

void RoomKeyboardButton::Start() { gameManager = FindGameManager(this); }
// The lambda calls the virtual Clicked, so a room's subclass changes the reaction by overriding it
// and needs no subscription of its own.
void RoomKeyboardButton::OnEnable() { Subscribe(&Clickable::OnClick, [this] { Clicked(); }); }
void RoomKeyboardButton::OnDisable() { Unsubscribe(&Clickable::OnClick); }

void RoomKeyboardButton::Clicked() {
    if (!gameManager || gameManager->GetDoorState() != GameManager::STATE_DOOR_CLOSED) return;
    PlayOnce(gameManager->sndBeep2);
    if (keyboardController) keyboardController->ToggleKeyboard();
}

void RoomKeyboardEventsHandler::Describe(TypeInfo<RoomKeyboardEventsHandler>& t) {
    t.Field("keyboardController", &RoomKeyboardEventsHandler::keyboardController)
        .Method("ValidValueEntered", &RoomKeyboardEventsHandler::ValidValueEntered);
}

void RoomKeyboardEventsHandler::Start() { gameManager = FindGameManager(this); }

void RoomKeyboardEventsHandler::OnEnable() {
    // The second argument names the owner, which is how RemoveAction(this) in OnDisable finds this
    // action; left in place, it would go on calling a disabled handler.
    if (keyboardController) keyboardController->OnValidValueEntered.AddAction([this] { ValidValueEntered(); }, this);
}

void RoomKeyboardEventsHandler::OnDisable() {
    if (keyboardController) keyboardController->OnValidValueEntered.RemoveAction(this);
}

RoomController* RoomKeyboardEventsHandler::Room() const { return GetComponent<RoomController>(); }

void RoomKeyboardEventsHandler::ValidValueEntered() { StandardReaction(); }

void RoomKeyboardEventsHandler::StandardReaction() {
    RoomController* room = Room();
    if (room) room->OpenDoor();
    // This is a toggle, not a plain hide: it closes the keypad because the keypad is still shown
    // when the last digit arrives.
    if (keyboardController) keyboardController->ToggleKeyboard();
    if (room) progress::UnlockAfter(room->roomID);
}

// ---- registration ----

namespace {

// Walks the tree depth first and stops at the first active key with this text. The first inactive
// match is only a fallback, returned when no active one turns up; null means no match at all.
GameObject* FindKey(GameObject* under, const std::string& value) {
    GameObject* found = nullptr;
    GameObject* inactive = nullptr;
    // A lambda cannot name itself in its own body, so visit is handed itself as self in order to
    // recurse.
    auto visit = [&](auto&& self, GameObject* o) -> void {
        if (found) return;
        if (auto* key = o->GetComponent<KeyboardButton>(); key && key->value == value) {
            if (o->activeInHierarchy()) {
                found = o;
                return;
            }
            if (!inactive) inactive = o;
        }
        for (GameObject* c : o->Children()) self(self, c);
    };
    visit(visit, under);
    return found ? found : inactive;
}

GameObject* FindKeyAnywhere(const std::string& value) {
    // Keypads share the same key texts, so the active room is searched before the rest of the
    // scene; otherwise a key of another keypad could be returned.
    if (const Probes::Finder* room = Probes::GetFinder("active-room"))
        if (GameObject* r = (*room)(""))
            if (GameObject* key = FindKey(r, value)) return key;
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    for (GameObject* root : engine->scene().Roots())
        if (GameObject* key = FindKey(root, value)) return key;
    return nullptr;
}

}  // namespace

void RegisterKeyboardTypes(TypeRegistry& r) {
    r.Register<KeyboardController>("KeyboardController");
    r.Register<KeyboardButton>("KeyboardButton");
    // The driver's `type TEXT` taps the key of each character in turn.
    Probes::SetFinder("keypad-key", FindKeyAnywhere);
}

}  // namespace lumi
