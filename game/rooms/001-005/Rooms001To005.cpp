/*
 * Carries the puzzles of the first five rooms, from a tap, an item use or a swipe to the SolveRoom
 * call with the room's number. Handlers such as PressButton have no caller here; Describe
 * publishes them by name. Order is kept through the selected item: CutSosige and MakeHummer rename
 * the item in hand, and the next handler asks for the new name. Door003SwipePicture shares one
 * hint animator with Door003Button, and both can switch the hint off.
 */
#include "game/rooms/001-005/Rooms001To005.h"

#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "game/inventory/PickedItem.h"
#include "game/core/RoomHelpers.h"
#include "game/rooms/rooms.h"

namespace lumi {

// ---- Room 001 ----

void Door001OpenDoor::Describe(TypeInfo<Door001OpenDoor>& t) {
    t.Inherit<RoomScript>().Method("PressButton", &Door001OpenDoor::PressButton);
}

void Door001OpenDoor::PressButton() {
    if (!DoorClosed()) return;
    Play(&GameManager::sndBeep2);
    SolveRoom(controller.Get(), 1);
}

// ---- Room 002 ----

void Door002Controller::Describe(TypeInfo<Door002Controller>& t) {
    t.Field("controller", &Door002Controller::controller).Field("tutorial", &Door002Controller::tutorial);
}

// The scale test is exact, so the room's arrival has to end on 1 and not on 0.999. While it holds,
// the position is written again on each frame.
void Door002Controller::Update() {
    // Once the room has fully arrived (its scale reached 1), the help character steps in by itself.
    if (controller && controller->roomID == 2 && transform().localScale().y == 1 && tutorial)
        tutorial->transform().SetLocalPosition({0, 0, 0});
}

void Door002Key::Describe(TypeInfo<Door002Key>& t) {
    t.Inherit<RoomScript>().Method("OpenThisDoor", &Door002Key::OpenThisDoor);
}

void Door002Key::Update() {
    // Runs once: the first frame that finds the key left of local x 2.3 swaps the sprite, and
    // isUsed keeps it from being set again.
    if (isUsed || transform().localPosition().x >= 2.3f) return;
    SetSprite(gameObject(), "key_2");
    isUsed = true;
}

void Door002Key::OpenThisDoor() {
    if (!UsingSelectedItem("Key")) return;
    ConsumeSelectedItem();
    SolveRoom(controller.Get(), 2);
}

// ---- Room 003 ----

void Door003Button::Describe(TypeInfo<Door003Button>& t) {
    t.Inherit<RoomScript>().Field("actionHint", &Door003Button::actionHint).Field("tutorial", &Door003Button::tutorial)
        .Method("ClickButton", &Door003Button::ClickButton);
}

void Door003Button::Update() {
    if (!gameManager || gameManager->GetActiveRoomId() != 3) return;
    if (!isShow) {
        isShow = true;
        if (actionHint) actionHint->SetInteger("ActionHint", 1);
    }
    // Checked on each later frame too: as long as the tutorial object is left of x 10, the hint is
    // held at 0, even in the frame that has just set it to 1.
    if (tutorial && tutorial->transform().localPosition().x < 10 && actionHint) actionHint->SetInteger("ActionHint", 0);
}

void Door003Button::ClickButton() {
    if (!DoorClosed()) return;
    Play(&GameManager::sndBeep2);
    EnableCollider(gameObject(), false);
    SolveRoom(controller.Get(), 3);
}

void Door003SwipePicture::Describe(TypeInfo<Door003SwipePicture>& t) {
    t.Inherit<FingerFollow>().Field("btnController", &Door003SwipePicture::btnController);
}

FollowRules Door003SwipePicture::Rules() const {
    // The clamp is given twice, as clampAt and as the y of clampPosition, so both 0.54 have to
    // change together. The end mark 0.48 lies 0.06 below it, and the resting place -1.5 further
    // down.
    return FollowRules::Slide({.axis = FollowAxis::Y, .clampAt = 0.54f, .clampPosition = {-2.15f, 0.54f, -1},
                               .endAt = 0.48f, .restAt = -1.5f, .restTime = 0.6f});
}

void Door003SwipePicture::OnCompleteStart() {
    if (btnController && btnController->actionHint) btnController->actionHint->SetInteger("ActionHint", 0);
}

void Door003SwipePicture::OnTweenEnd() {
    SetTutorialState(controller.Get(), 2);
    if (gameManager) PlayOnce(gameManager->sndTick);
    EnableCollider(gameObject(), false);
}

// ---- Room 004 ----

void Door004Sosige::Describe(TypeInfo<Door004Sosige>& t) {
    t.Inherit<RoomScript>().Field("dogSosije", &Door004Sosige::dogSosije).Field("dog", &Door004Sosige::dog)
        .Method("CutSosige", &Door004Sosige::CutSosige).Method("TakeSosige", &Door004Sosige::TakeSosige);
}

void Door004Sosige::CutSosige() {
    PickedItem* knife = UsingSelectedItem("Knife");
    if (!knife) return;
    Play(&GameManager::sndMagic);
    EnableCollider(gameObject(), false);
    ShowRenderer(gameObject(), false);
    Tutorial(2);
    // The knife item itself becomes the sausage, so nothing is consumed here; the new name is the
    // one TakeSosige asks for.
    TransformItem(knife, "Sosige", "sosige", 4);
}

void Door004Sosige::TakeSosige() {
    if (!UsingSelectedItem("Sosige")) return;
    ConsumeSelectedItem();
    Tutorial(0);
    Play(&GameManager::sndTick);
    ShowRenderer(dogSosije.Get(), true);
    EnableCollider(dogSosije.Get(), false);
    SetSprite(dog.Get(), "dog_2");
    if (dog) dog->transform().SetLocalPosition({1.3f, -1.7f, -2});
    // Tutorial(0) above has already set the guide, hence no reset here.
    SolveRoom(controller.Get(), 4, /*resetTutorial=*/false);
}

// ---- Room 005 ----

void Door005Hummer::Describe(TypeInfo<Door005Hummer>& t) {
    t.Inherit<RoomScript>().Method("MakeHummer", &Door005Hummer::MakeHummer);
}

void Door005Hummer::MakeHummer() {
    PickedItem* handle = UsingSelectedItem("Handle");
    if (!handle) return;
    Play(&GameManager::sndMagic);
    TransformItem(handle, "Hummer", "hammer_all", 4);
    handle->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
    Tutorial(2);
    gameObject()->SetActive(false);
    SetEnabled(false);
}

void Door005Controller::Describe(TypeInfo<Door005Controller>& t) {
    t.Inherit<RoomScript>().Method("CrashWall", &Door005Controller::CrashWall);
}

void Door005Controller::CrashWall() {
    // In this file the name Hummer comes only from MakeHummer, so the handle has to be fitted
    // before the wall can break.
    if (!UsingSelectedItem("Hummer")) return;
    Play(&GameManager::sndBlow);
    ConsumeSelectedItem();
    SolveRoom(controller.Get(), 5, /*resetTutorial=*/false);
}

void RegisterRooms001To005(TypeRegistry& r) {
    r.Register<Door001OpenDoor>("Door001OpenDoor");
    r.Register<Door002Controller>("Door002Controller");
    r.Register<Door002Key>("Door002Key");
    r.Register<Door003Button>("Door003Button");
    r.Register<Door003SwipePicture>("Door003SwipePicture");
    r.Register<Door004Sosige>("Door004Sosige");
    r.Register<Door005Hummer>("Door005Hummer");
    r.Register<Door005Controller>("Door005Controller");
}

}  // namespace lumi
