/*
 * Carries rooms 11 to 15 from touch to solved door, and gives room 15 its readable note. Progress
 * is kept mostly in the scene itself: a shown renderer, a turned handle, an enabled collider or an
 * active object is what lets the next step happen. Rooms 11 to 14 end in SolveRoom with their own
 * number, called straight from a tap, from a check of the valves or from the end of a tween. Work
 * that follows an animation sits in its OnComplete callback, which tests a Ref to the component
 * first, as it may be gone by then.
 */
#include "game/rooms/011-015/Rooms011To015.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/time/time.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween.h"
#include "game/inventory/PickedItem.h"
#include "game/core/RoomHelpers.h"
#include "game/rooms/rooms.h"

namespace lumi {

// ---- Room 011 ----

void Door011SlideMetal::Describe(TypeInfo<Door011SlideMetal>& t) { t.Inherit<FingerFollow>(); }

// The first number of clampPosition repeats clampAt, since the axis is X; keep them equal. The
// stops run to the left: -0.3, -0.8, -4.
FollowRules Door011SlideMetal::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = -0.3f, .clampPosition = {-0.3f, -1.8f, -1},
                               .endAt = -0.8f, .restAt = -4, .restTime = 1});
}

void Door011SlideMetal::OnTweenEnd() {
    SetTutorialState(controller.Get(), 2);
    gameObject()->SetActive(false);
}

void Door011TakeHandlerItem::Describe(TypeInfo<Door011TakeHandlerItem>& t) {
    t.Method("OnUp", &Door011TakeHandlerItem::OnUp);
}

void Door011TakeHandlerItem::OnUp() {
    // Its rules run it once.
    if (TapStoppedWhileOff(*this)) return;
    if (auto* s = GetComponent<SpriteRenderer>()) s->SetSprite("Handler");
    SetEnabled(false);
}

void Door011Handler::Describe(TypeInfo<Door011Handler>& t) {
    t.Inherit<RoomScript>().Field("scrap", &Door011Handler::scrap)
        .Method("TouchHandler", &Door011Handler::TouchHandler).Method("OpenThisDoor", &Door011Handler::OpenThisDoor);
}

// One object takes three kinds of tap, tried in this order: mounting the handle, forcing the door
// with the scrap, and turning the mounted handle. The item checks come first, so a tap with a
// matching item selected is never taken for a turn. Once the door is open, taps do nothing.
void Door011Handler::TouchHandler() {
    if (!DoorClosed()) return;
    if (UsingSelectedItem("HandlerItem")) {
        Play(&GameManager::sndTouch);
        ConsumeSelectedItem();
        ShowRenderer(gameObject(), true);
        return;
    }
    if (UsingSelectedItem("Scrap")) {
        Play(&GameManager::sndBlow);
        ConsumeSelectedItem();
        Tutorial(0);
        OpenThisDoor();
        return;
    }
    auto* crank = GetComponent<SpriteRenderer>();
    Vec3 angles = transform().localEulerAngles();
    // The angle itself records the turn, so the handle must be placed with zero rotation. It
    // leaves zero as soon as the tween moves, so a second tap during the half second is refused as
    // well.
    bool turned = angles.x != 0 || angles.y != 0 || angles.z != 0;
    // A hidden renderer means that the handle is not mounted yet, so there is nothing to turn.
    if (!crank || !crank->enabled() || turned) return;
    Tutorial(0);
    Ref<Door011Handler> self(this);
    tween::RotateZ(gameObject(), -90, 0.5f).OnComplete([self] {
        if (!self) return;
        self->Tutorial(5);
        self->Play(&GameManager::sndDz);
        // The scrap becomes touchable only when the turn has finished, which puts the turn before
        // the last step.
        EnableCollider(self->scrap.Get(), true);
    });
}

void Door011Handler::OpenThisDoor() { SolveRoom(controller.Get(), 11, /*resetTutorial=*/false); }

// ---- Room 012 ----

void Door012Rope::Describe(TypeInfo<Door012Rope>& t) {
    t.Inherit<RoomScript>().Field("cargo", &Door012Rope::cargo)
        .Method("Cut", &Door012Rope::Cut).Method("OpenThisDoor", &Door012Rope::OpenThisDoor);
}

// Runs as a chain of tweens: the rope fades for half a second, the cargo falls for one, then the
// door opens and the cargo sinks for another. The knife is consumed at once, so a further tap
// during the fade fails the check on the first line.
void Door012Rope::Cut() {
    if (!UsingSelectedItem("Knife")) return;
    Tutorial(0);
    Play(&GameManager::sndTouch);
    ConsumeSelectedItem();
    Ref<Door012Rope> self(this);
    tween::Fade(GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([self] {
        if (!self || !self->cargo) return;
        EnableCollider(self->gameObject(), false);
        // InQuad starts slowly and gathers speed, as a falling weight does.
        tween::LocalMoveY(self->cargo.Get(), -1.15f, 1).SetEase(Ease::InQuad).OnComplete([self] {
            // The cargo is tested again because a second has passed since the test before the
            // fall.
            if (!self || !self->cargo) return;
            self->Play(&GameManager::sndTick);
            self->OpenThisDoor();
            // Behind the wall, the cargo sinks out of sight through the open doorway.
            GameObject* cargo = self->cargo.Get();
            Vec3 p = cargo->transform().localPosition();
            cargo->transform().SetLocalPosition({p.x, p.y, 11});
            tween::Scale(cargo, Vec3{0.7f, 0.7f, 0}, 1);
            tween::LocalMoveY(cargo, -3, 1);
        });
    });
}

void Door012Rope::OpenThisDoor() { SolveRoom(controller.Get(), 12, /*resetTutorial=*/false); }

// ---- Room 013 ----

void Door013Handler::Describe(TypeInfo<Door013Handler>& t) {
    t.Inherit<RoomScript>().Field("door2", &Door013Handler::door2).Field("bg2", &Door013Handler::bg2)
        .Method("OnDown", &Door013Handler::OnDown).Method("OnRelease", &Door013Handler::OnRelease);
}

void Door013Handler::OnDown() {
    isUsed = true;
    // A new turn takes over from a fade still running.
    if (bg2) TweenManager::Get().Kill(bg2.Get());
    if (door2) TweenManager::Get().Kill(door2.Get());
}

// Takes back whatever the lever had revealed, fading both sprites out in half a second. Hint 2 is
// the one CheckValves sets for its first valve, so the guide moves on to the valves.
void Door013Handler::OnRelease() {
    isUsed = false;
    Play(&GameManager::sndTouch2);
    if (bg2) tween::Fade(bg2.Get(), 0, 0.5f);
    if (door2) tween::Fade(door2.Get(), 0, 0.5f);
    Tutorial(2);
}

// Reveals the hidden sprites only while the lever is really being turned: a finger holding still
// adds nothing.
void Door013Handler::Update() {
    if (!isUsed) return;
    // Has to be read before PointAtPointer moves the lever, or the comparison below would find no
    // change.
    prePos = transform().localEulerAngles().z;
    // The lever hangs down at rest (z 0), so pointing it at the finger is ±angle + 90.
    if (!PointAtPointer(gameObject(), 90, mousePosition, angle)) return;
    if (transform().localEulerAngles().z == prePos) return;
    for (SpriteRenderer* s : {bg2.Get(), door2.Get()})
        if (s) s->SetAlpha(std::min(1.0f, s->alpha() + Time::deltaTime));
}

void Door013Valve::Describe(TypeInfo<Door013Valve>& t) {
    t.Inherit<RoomScript>().Field("value", &Door013Valve::value).Field("doorController", &Door013Valve::doorController)
        .Method("RotateValve", &Door013Valve::RotateValve);
}

// Steps value through 0 to 5 and back to 0, 60 degrees a step: value 2 stands at -120, and the tap
// after 5 returns the valve to 0.
void Door013Valve::RotateValve() {
    Play(&GameManager::sndClick2);
    int before = value;
    // Quick taps would otherwise leave two tweens pulling at the valve. The target is worked out
    // from value, not from the current angle, so a turn cut short causes no drift.
    TweenManager::Get().Kill(gameObject());
    if (before < 5) {
        value = before + 1;
        tween::RotateZ(gameObject(), -60.0f * value, 0.3f);
    } else {
        value = 0;
        tween::RotateZ(gameObject(), 0, 0.3f);
    }
    // Checks value, not the angle on screen, so the door can open while the last valve is still
    // turning.
    if (doorController) doorController->CheckValves();
}

void Door013Controller::Describe(TypeInfo<Door013Controller>& t) {
    t.Field("valve", &Door013Controller::valve).Field("controller", &Door013Controller::controller)
        .Field("lever", &Door013Controller::lever)
        .Method("CheckValves", &Door013Controller::CheckValves).Method("OpenThisDoor", &Door013Controller::OpenThisDoor);
}

// Called after each valve tap. With 2, 5, 0, 3 it passes the first two, sets hint 4 for the third
// and returns, leaving the fourth unchecked.
void Door013Controller::CheckValves() {
    // The code is 2, 5, 1, 3 taps; the guide points at the first valve still wrong.
    static constexpr int CODE[] = {2, 5, 1, 3};
    for (size_t i = 0; i < 4; ++i) {
        SetTutorialState(controller.Get(), static_cast<int>(i) + 2);
        // A valve missing from the list counts as wrong, so the door stays shut without all four.
        if (i >= valve.size() || !valve[i] || valve[i]->value != CODE[i]) return;
    }
    SetTutorialState(controller.Get(), 0);
    OpenThisDoor();
    // With the code entered, the lever can no longer be grabbed.
    EnableCollider(lever.Get(), false);
}

void Door013Controller::OpenThisDoor() { SolveRoom(controller.Get(), 13, /*resetTutorial=*/false); }

// ---- Room 014 ----

void Door014ClearScreen::Describe(TypeInfo<Door014ClearScreen>& t) {
    t.Inherit<RoomScript>().Field("buttonItem", &Door014ClearScreen::buttonItem)
        .Method("OnDownButton", &Door014ClearScreen::OnDownButton);
}

// Only marks that a press has begun; Update passes the mark to RubFrame, and nothing visible
// happens until that returns true.
void Door014ClearScreen::OnDownButton() { isBegan = true; }

void Door014ClearScreen::Update() {
    if (!RubFrame(timer, isBegan)) return;
    Tutorial(0);
    Play(&GameManager::sndMagic);
    Ref<Door014ClearScreen> self(this);
    tween::Fade(GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([self] {
        if (!self) return;
        // The button item becomes touchable only after the screen over it has faded.
        EnableCollider(self->buttonItem.Get(), true);
        self->gameObject()->SetActive(false);
        self->Tutorial(2);
    });
    // Update would start another fade in the next frame if it stayed on while this one runs.
    SetEnabled(false);
}

void Door014ButtonItem::Describe(TypeInfo<Door014ButtonItem>& t) {
    t.Field("button", &Door014ButtonItem::button).Method("OnUp", &Door014ButtonItem::OnUp);
}

void Door014ButtonItem::OnUp() {
    if (button) button->SetActive(true);
    SetEnabled(false);
}

void Door014Button::Describe(TypeInfo<Door014Button>& t) {
    t.Inherit<RoomScript>().Method("AddedButton", &Door014Button::AddedButton);
}

void Door014Button::AddedButton() {
    if (!UsingSelectedItem("ButtonItem")) return;
    Tutorial(5);
    Play(&GameManager::sndTouch);
    // The slide component sits on the same object as this one, so the button is dragged from the
    // place where it was mounted.
    MountSelectedItem(this, GetComponent<Door014SlideButton>());
}

void Door014SlideButton::Describe(TypeInfo<Door014SlideButton>& t) {
    // The member type is registered as "typeObject": the two names differ, so keep the string when
    // renaming the member.
    t.Inherit<FingerFollow>().Field("lowPower", &Door014SlideButton::lowPower)
        .Field("particles", &Door014SlideButton::particles).Field("typeObject", &Door014SlideButton::type);
}

// Here the axis is Y, so it is the second number of clampPosition that repeats clampAt. The stops
// run upwards: -1.8, -1.6, -0.8.
FollowRules Door014SlideButton::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::Y, .clampAt = -1.8f, .clampPosition = {1.48f, -1.8f, 0},
                               .endAt = -1.6f, .restAt = -0.8f, .restTime = 0.5f});
}

void Door014SlideButton::OnTweenEnd() {
    SetTutorialState(controller.Get(), 6);
    // The particles and the type object appear only after lowPower has faded, so without it the
    // step ends at the hint.
    if (!lowPower) return;
    Ref<Door014SlideButton> self(this);
    tween::Fade(lowPower->GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([self] {
        if (!self) return;
        if (self->lowPower) self->lowPower->SetActive(false);
        if (self->particles) self->particles->SetActive(true);
        if (self->type) self->type->SetActive(true);
    });
}

void Door014Tape::Describe(TypeInfo<Door014Tape>& t) { t.Method("OnUp", &Door014Tape::OnUp); }

void Door014Tape::OnUp() {
    ShowRenderer(gameObject(), true);
    SetEnabled(false);
}

void Door014Fuse::Describe(TypeInfo<Door014Fuse>& t) {
    t.Inherit<RoomScript>().Field("particles", &Door014Fuse::particles).Field("green", &Door014Fuse::green)
        .Method("MakeFuse", &Door014Fuse::MakeFuse);
}

// Swaps the particles for the repaired fuse's sprite and switches on the green object. Turning
// itself off at the end marks the step as done.
void Door014Fuse::MakeFuse() {
    if (!UsingSelectedItem("Tape")) return;
    Tutorial(8);
    Play(&GameManager::sndMagic);
    ConsumeSelectedItem();
    if (particles) particles->SetActive(false);
    if (auto* s = GetComponent<SpriteRenderer>()) s->SetSprite("fuse2");
    if (green) green->SetActive(true);
    SetEnabled(false);
}

void Door014Green::Describe(TypeInfo<Door014Green>& t) {
    t.Inherit<RoomScript>().Method("OpenThisDoor", &Door014Green::OpenThisDoor);
}

// Needs no item and has no delay: the call itself solves the room.
void Door014Green::OpenThisDoor() {
    Tutorial(0);
    Play(&GameManager::sndBeep2);
    SolveRoom(controller.Get(), 14, /*resetTutorial=*/false);
    SetEnabled(false);
}

// ---- Room 015 ----

void Door015Doors::Describe(TypeInfo<Door015Doors>& t) { t.Field("door", &Door015Doors::door); }

// Copies the door's alpha each frame, so this sprite fades in step with it: at 0.4 its colour is
// white with alpha 0.4. Writing the whole colour also replaces a tint set elsewhere.
void Door015Doors::Update() {
    if (!door) return;
    if (auto* s = GetComponent<SpriteRenderer>()) s->color = Color{1, 1, 1, door->alpha()};
}

void Door015Tip::Describe(TypeInfo<Door015Tip>& t) {
    t.Field("tip", &Door015Tip::tip).Field("closedBtn", &Door015Tip::closedBtn)
        .Method("ShowTip", &Door015Tip::ShowTip).Method("HideTip", &Door015Tip::HideTip);
}

void Door015Tip::Start() {
    // Must be read before the note first moves, since HideTip sends it back here.
    startPos = transform().localPosition();
    gameManager_ = FindGameManager(this);
    // The note is read at full size: rasterise it for that, not for the thumbnail it starts as.
    for (GameObject* o : {gameObject(), tip.Get()})
        if (auto* s = o ? o->GetComponent<SpriteRenderer>() : nullptr) s->rasterSize = s->size;
}

// Brings the note to its parent's origin at full scale. isShow is set before the tweens start, so
// a second call during the half second is ignored.
void Door015Tip::ShowTip() {
    if (isShow) return;
    isShow = true;
    if (gameManager_) PlayOnce(gameManager_->sndPushToInventory);
    tween::LocalMove(gameObject(), {0, 0, 0}, 0.5f);
    tween::Scale(gameObject(), Vec3{1, 1, 0}, 0.5f);
    ShowRenderer(tip.Get(), true);
    // The two colliders trade places: an open note ignores taps on itself and is closed by its
    // button.
    EnableCollider(gameObject(), false);
    EnableCollider(closedBtn.Get(), true);
}

// isShow stays true until the note is back in place, which keeps ShowTip from reopening it
// halfway. That leaves hiding_ to turn away a second close during the same half second.
void Door015Tip::HideTip() {
    if (!isShow || hiding_) return;
    hiding_ = true;
    // The small scale is written out here, while the position is remembered from Start, so these
    // numbers must match the size the note is placed at.
    tween::Scale(gameObject(), Vec3{0.26f, 0.31f, 0}, 0.5f);
    if (gameManager_) PlayOnce(gameManager_->sndPushToInventory);
    Ref<Door015Tip> self(this);
    tween::LocalMove(gameObject(), startPos, 0.5f).OnComplete([self] {
        if (!self) return;
        ShowRenderer(self->tip.Get(), false);
        EnableCollider(self->gameObject(), true);
        EnableCollider(self->closedBtn.Get(), false);
        // Both flags clear only now, with the note home and its collider on again, so the next
        // opening starts from the same state as the first.
        self->isShow = false;
        self->hiding_ = false;
    });
}

// Registers each type under its class name, the two keyboard types of room 15 among them.
void RegisterRooms011To015(TypeRegistry& r) {
    r.Register<Door011SlideMetal>("Door011SlideMetal");
    r.Register<Door011TakeHandlerItem>("Door011TakeHandlerItem");
    r.Register<Door011Handler>("Door011Handler");
    r.Register<Door012Rope>("Door012Rope");
    r.Register<Door013Handler>("Door013Handler");
    r.Register<Door013Valve>("Door013Valve");
    r.Register<Door013Controller>("Door013Controller");
    r.Register<Door014ClearScreen>("Door014ClearScreen");
    r.Register<Door014ButtonItem>("Door014ButtonItem");
    r.Register<Door014Button>("Door014Button");
    r.Register<Door014SlideButton>("Door014SlideButton");
    r.Register<Door014Tape>("Door014Tape");
    r.Register<Door014Fuse>("Door014Fuse");
    r.Register<Door014Green>("Door014Green");
    r.Register<Door015Doors>("Door015Doors");
    r.Register<Door015Tip>("Door015Tip");
    r.Register<Door015KeyboardButton>("Door015KeyboardButton");
    r.Register<Door015KeyboardEventsHandler>("Door015KeyboardEventsHandler");
}

}  // namespace lumi
