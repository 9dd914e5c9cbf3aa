/*
 * Runs the tap and drag puzzles of rooms 56, 57, 58 and 60 and registers the scripts of rooms 56
 * to 60. A step usually checks the selected inventory item, changes sprites, renderers or lamp
 * colour, then turns on the collider the next step needs, so the order of play is held largely by
 * colliders and by what the scene shows. Scripts of one room reach each other through Ref fields,
 * and the last step of a puzzle ends in SolveRoom with the room's number. Delayed steps run in
 * tween callbacks that hold Refs and test them first, because the script may be disabled or gone
 * by then.
 */
#include "game/rooms/056-060/Rooms056To060.h"

#include <cmath>

#include "engine/tween/tween.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {

namespace {
// Serves the drag scripts, which play sounds through their gameManager; the member pointer picks
// the clip, and a null manager means silence.
void PlayClip(const GameManager* gm, std::string GameManager::*clip) {
    if (gm) PlayOnce((*gm).*clip);
}
// Leaves z out, so parts drawn at different depths can still count as touching.
float DistanceXY(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

// ---- Room 056 ----

void Door056Cover::Describe(TypeInfo<Door056Cover>& t) {
    t.Inherit<RoomScript>().Field("cork", &Door056Cover::cork).Field("light", &Door056Cover::light)
        .Field("switchLevelRegion", &Door056Cover::switchLevelRegion)
        .Method("Cover", &Door056Cover::Cover).Method("OpenThisDoor", &Door056Cover::OpenThisDoor);
}

// One method takes three different taps. The first opens the flap and turns its own collider off;
// Door056Nozzle::Refuelled turns it on again, and after that one tap puts the cap back and another
// shuts the flap.
void Door056Cover::Cover() {
    if (!DoorClosed()) return;
    if (!isOpen) {
        isOpen = true;
        SetSprite(gameObject(), "open");
        EnableCollider(gameObject(), false);
        Play(&GameManager::sndTouch);
        return;
    }
    // The cap goes back only once the lamp has turned from red: the tank is full.
    if (UsingSelectedItem("CorkItem") && light && light->color.r == 0) {
        // Comparing red with exactly 0 works because Refuelled assigns the colour 0, 1, 0
        // outright; a colour faded towards green might never hit it.
        ConsumeSelectedItem();
        Play(&GameManager::sndClick2);
        if (cork) cork->SetActive(true);
        return;
    }
    // The flap shuts only over a cap that is in place. Having just put the cap back, the branch
    // above returns, so closing takes a further tap.
    if (!cork || !cork->activeSelf()) return;
    SetSprite(gameObject(), "close");
    Tutorial(0);
    Play(&GameManager::sndTouch);
    EnableCollider(gameObject(), false);
    OpenThisDoor();
    SetEnabled(false);
}

void Door056Cover::OpenDoorway() {
    // The position is absolute, so a repeated call leaves the region in the same place.
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0, 0, 0});
}

void Door056Cover::OpenThisDoor() {
    SolveRoom(controller.Get(), 56);
}

void Door056Cork::Describe(TypeInfo<Door056Cork>& t) {
    t.Inherit<RoomScript>().Field("nozzle", &Door056Cork::nozzle).Method("TakeCork", &Door056Cork::TakeCork);
}

void Door056Cork::TakeCork() {
    if (isUsed || !DoorClosed()) return;
    // Set before the half-second turn starts, so a second tap cannot begin another one.
    isUsed = true;
    Ref<PickedItem> item(GetComponent<PickedItem>());
    if (item) item->SetEnabled(true);
    // The nozzle's collider comes on here, as the cap comes off.
    EnableCollider(nozzle.Get(), true);
    EnableCollider(gameObject(), false);
    Play(&GameManager::sndPushToInventory);
    Ref<GameObject> cap(gameObject());
    // Unscrewed first; only then does it fly into the bar.
    tween::RotateZ(gameObject(), 90, 0.5f).OnComplete([cap, item] {
        if (cap) EnableCollider(cap.Get(), true);
        if (item) item->Click();
    });
    SetEnabled(false);
}

void Door056Nozzle::Describe(TypeInfo<Door056Nozzle>& t) {
    t.Inherit<FingerFollow>().Field("cork", &Door056Nozzle::cork).Field("light", &Door056Nozzle::light)
        .Field("cover", &Door056Nozzle::cover).Field("corkItem", &Door056Nozzle::corkItem);
}

// The rectangle has to contain the filler position used in Complete, x 1.55 and y 0.7.
FollowRules Door056Nozzle::Rules() const { return FollowRules::Plane({.min = {-1.2f, -2.0f}, .max = {1.8f, 2.5f}}); }

void Door056Nozzle::Start() {
    FingerFollow::Start();
    // Remembers the rest position before any drag; Refuelled sends the nozzle back to it.
    home_ = transform().localPosition();
}

bool Door056Nozzle::ReachedEnd() const {
    // Both positions are local, so the nozzle and the cork need parents in the same frame. An
    // offset of 0.2 by 0.2 is about 0.28 and counts as arrived; 0.2 by 0.3 is about 0.36 and does
    // not. With no cork the end is never reached.
    return cork && DistanceXY(transform().localPosition(), cork->transform().localPosition()) < 0.3f;
}

void Door056Nozzle::OnButtonDown() {
    if (!gameManager || gameManager->GetDoorState() != GameManager::STATE_DOOR_CLOSED) {
        // Ends the drag that has just begun, before any sound, when the door is no longer closed
        // or there is no manager.
        ButtonRelease();
        return;
    }
    PlayClip(gameManager.Get(), &GameManager::sndClick);
}

// In the filler: it sits there while the tank fills, then goes back to the pump.
void Door056Nozzle::Complete() {
    SetTutorialState(controller.Get(), 0);
    PlayClip(gameManager.Get(), &GameManager::sndSnake);
    transform().SetLocalPosition({1.55f, 0.7f, -2});
    // Keeps the nozzle from being grabbed again during the two seconds of filling and the way
    // back.
    EnableCollider(gameObject(), false);
    Ref<Door056Nozzle> self(this);
    tween::Delay(gameObject(), 2).OnComplete([self] {
        if (self) self->Refuelled();
    });
    SetEnabled(false);
}

// Hands the puzzle back to Door056Cover: its collider is on again, and the green lamp is what lets
// the cap item be used there.
void Door056Nozzle::Refuelled() {
    PlayClip(gameManager.Get(), &GameManager::sndBeep2);
    EnableCollider(cover.Get(), true);
    if (light) light->color = Color{0, 1, 0, 1};
    if (corkItem) {
        corkItem->stateOnSelect = 1;
        corkItem->stateOnDeselect = 2;
        corkItem->stateOnPickup = 2;
    }
    // The callback needs only the room, so it copies that Ref and does not depend on this script.
    Ref<RoomController> room = controller;
    tween::LocalMove(gameObject(), home_, 1).OnComplete([room] { SetTutorialState(room.Get(), 2); });
}

// ---- Room 057 ----

void Door057Jack::Describe(TypeInfo<Door057Jack>& t) {
    t.Inherit<RoomScript>().Field("carWrapper", &Door057Jack::carWrapper).Field("keyItem", &Door057Jack::keyItem)
        .Field("switchLevelRegion", &Door057Jack::switchLevelRegion).Field("isLift", &Door057Jack::isLift)
        .Method("PressJack", &Door057Jack::PressJack).Method("OpenThisDoor", &Door057Jack::OpenThisDoor);
}

// The jack's renderer is the only record that it has been placed. Door057Wheel relies on this too,
// so hiding the jack for any other reason would also stop the work on the wheel.
bool Door057Jack::Placed() const {
    auto* r = GetComponent<SpriteRenderer>();
    return r && r->enabled();
}

// The first tap places the jack with JackItem, the next lifts the car. LiftCar turns the collider
// off until the wheel is tightened, so the tap after that finds isLift still true and lowers the
// car.
void Door057Jack::PressJack() {
    if (!DoorClosed()) return;
    if (UsingSelectedItem("JackItem")) {
        ConsumeSelectedItem();
        Play(&GameManager::sndTick);
        ShowRenderer(gameObject(), true);
        return;
    }
    if (!Placed()) return;
    if (!isLift) {
        isLift = true;
        LiftCar();
    } else {
        DownCar();
    }
}

// -5 degrees: the car tips back on its front wheel (the tween lerps the angle, so 355 would spin it).
void Door057Jack::LiftCar() {
    Tutorial(0);
    Play(&GameManager::sndClick2);
    Ref<RoomController> room = controller;
    if (carWrapper) tween::RotateZ(carWrapper.Get(), -5, 0.2f).OnComplete([room] { SetTutorialState(room.Get(), 4); });
    EnableCollider(keyItem.Get(), true);
    EnableCollider(gameObject(), false);
}

void Door057Jack::DownCar() {
    Tutorial(0);
    Play(&GameManager::sndClick2);
    EnableCollider(gameObject(), false);
    SetEnabled(false);
    Ref<Door057Jack> self(this);
    // Lowering takes 0.2 seconds and the fade 0.5, so the room is solved about 0.7 seconds after
    // the tap. The chain hangs on the tween of carWrapper, which must therefore be set.
    auto fadeJack = [self] {
        if (!self) return;
        tween::Fade(self->GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([self] {
            if (self) self->OpenThisDoor();
        });
    };
    if (carWrapper) tween::RotateZ(carWrapper.Get(), 0, 0.2f).OnComplete(fadeJack);
}

void Door057Jack::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0, 0, -5});
}

void Door057Jack::OpenThisDoor() {
    SolveRoom(controller.Get(), 57);
}

void Door057Wheel::Describe(TypeInfo<Door057Wheel>& t) {
    t.Inherit<RoomScript>().Field("jack", &Door057Wheel::jack).Field("wheelItem", &Door057Wheel::wheelItem)
        .Field("cover", &Door057Wheel::cover).Field("wheelIsOff", &Door057Wheel::wheelIsOff)
        .Method("PressWhell", &Door057Wheel::PressWhell);
}

// Goes through three stages, each needing the jack placed and the car lifted: KeyItem takes the
// wheel off, WheelItem puts the spare on, KeyItem again tightens it.
void Door057Wheel::PressWhell() {
    if (!jack || !jack->Placed() || !jack->isLift) return;
    GameObject* wheel = gameObject();
    if (!wheelIsOff) {
        PickedItem* wrench = UsingSelectedItem("KeyItem");
        if (!wrench) return;
        wrench->Deselect();  // it is needed again to tighten the spare
        Play(&GameManager::sndMagic);
        if (cover) cover->SetActive(true);
        wheelIsOff = true;
        Tutorial(6);
        ShowRenderer(wheel, false);
        // Swapped while the renderer is off, so the new sprite first shows when the spare is
        // fitted.
        SetSprite(wheel, "wheel");
        EnableCollider(wheelItem.Get(), true);
        return;
    }
    if (UsingSelectedItem("WheelItem")) {
        ConsumeSelectedItem();
        Play(&GameManager::sndTouch);
        Tutorial(2);
        ShowRenderer(wheel, true);
        if (cover) cover->SetActive(false);
        return;
    }
    auto* shown = GetComponent<SpriteRenderer>();
    // The visible renderer and the sprite id together prove the spare is on; without them KeyItem
    // does nothing on an empty hub and is not used up.
    if (!shown || !shown->enabled() || SpriteId(shown) != WHEEL_SPRITE_ID || !UsingSelectedItem("KeyItem")) return;
    ConsumeSelectedItem();
    Play(&GameManager::sndMagic);
    Tutorial(3);
    // Gives the jack its taps back, so that its next press lowers the car.
    EnableCollider(jack->gameObject(), true);
    EnableCollider(wheel, false);
    SetEnabled(false);
}

// ---- Room 058 ----

void Door058Glass::Describe(TypeInfo<Door058Glass>& t) {
    t.Inherit<RoomScript>().Field("shards", &Door058Glass::shards).Method("CrashGlass", &Door058Glass::CrashGlass);
}

void Door058Glass::CrashGlass() {
    if (!UsingSelectedItem("Bug")) return;
    ConsumeSelectedItem();
    SetSprite(gameObject(), "broken_glass");
    Tutorial(4);
    Play(&GameManager::sndTick);
    Play(&GameManager::sndGlass);
    BurstParticles(shards.Get(), 26);
    // With the collider and the script both off, the glass breaks only once.
    EnableCollider(gameObject(), false);
    SetEnabled(false);
}

void Door058OpenCarDoor::Describe(TypeInfo<Door058OpenCarDoor>& t) {
    t.Inherit<RoomScript>().Field("bottomCarDoor", &Door058OpenCarDoor::bottomCarDoor)
        .Field("switchLevelRegion", &Door058OpenCarDoor::switchLevelRegion).Field("dust", &Door058OpenCarDoor::dust)
        .Method("OpenCarDoor", &Door058OpenCarDoor::OpenCarDoor).Method("OpenThisDoor", &Door058OpenCarDoor::OpenThisDoor);
}

void Door058OpenCarDoor::OpenCarDoor() {
    if (!UsingSelectedItem("Scrap")) return;
    Tutorial(0);
    ConsumeSelectedItem();
    Play(&GameManager::sndBlow);
    BurstParticles(dust.Get(), 20);
    if (bottomCarDoor) bottomCarDoor->SetActive(true);
    // The closed door goes away, so the room waits out the half second on the script's behalf.
    Ref<Door058OpenCarDoor> self(this);
    if (controller) tween::Delay(controller->gameObject(), 0.5f).OnComplete([self] {
        if (self) self->OpenThisDoor();
    });
    // Comes last, as it switches off the object this script sits on; the delayed call still
    // reaches the script through self.
    gameObject()->SetActive(false);
}

void Door058OpenCarDoor::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0.47f, 0.7f, -2});
}

void Door058OpenCarDoor::OpenThisDoor() {
    SolveRoom(controller.Get(), 58);
}

// ---- Room 060 ----

void Door060Gas::Describe(TypeInfo<Door060Gas>& t) {
    // Here topBolt and bottomBolt are touch counts, while Door060BoltController uses the same
    // names for the bolt objects.
    t.Inherit<FlaggedFingerFollow>().Field("flame", &Door060Gas::flame).Field("bolt1", &Door060Gas::bolt1)
        .Field("bolt2", &Door060Gas::bolt2).Field("boltController", &Door060Gas::boltController)
        .Field("sparks", &Door060Gas::sparks).Field("topBolt", &Door060Gas::topBolt)
        .Field("bottomBolt", &Door060Gas::bottomBolt);
}

FollowRules Door060Gas::Rules() const { return FollowRules::Plane({.min = {-2.3f, -1.8f}, .max = {1.5f, 2.8f}}); }

void Door060Gas::OnButtonDown() {
    if (!gameManager || gameManager->GetDoorState() != GameManager::STATE_DOOR_CLOSED) {
        ButtonRelease();
        return;
    }
    if (flame) flame->SetActive(true);
    // The flame stands in for the gas sprite while it is held; OnButtonRelease swaps them back.
    ShowRenderer(gameObject(), false);
    PlayClip(gameManager.Get(), &GameManager::sndClick);
    PlayClip(gameManager.Get(), &GameManager::sndSnake);
}

void Door060Gas::OnButtonRelease() {
    if (flame) flame->SetActive(false);
    ShowRenderer(gameObject(), true);
}

void Door060Gas::ApplyClamp() {
    // The base clamp goes first so that the distances are measured from the position the part
    // really ends up in.
    FingerFollow::ApplyClamp();
    Heat(bolt1.Get(), topBolt, isActiveTop);
    Heat(bolt2.Get(), bottomBolt, isActiveBottom);
}

// Counts separate touches, not time: holding the flame on a bolt adds one, and it must move
// TOUCH_DISTANCE or more away before the next counts. Letting go does not clear the flag, so
// grabbing again within reach adds nothing. The references let one function serve both bolts, each
// with its own count and flag.
void Door060Gas::Heat(GameObject* bolt, int& touches, bool& touching) {
    if (!bolt || !bolt->activeSelf() || !isBtnActive) return;
    if (DistanceXY(bolt->transform().position(), transform().position()) >= TOUCH_DISTANCE) {
        touching = false;
        return;
    }
    if (touching) return;
    touching = true;
    PlayClip(gameManager.Get(), &GameManager::sndBeep);
    if (sparks) sparks->transform().SetPosition(bolt->transform().position());
    BurstParticles(sparks.Get(), 14);
    if (++touches < TOUCHES_TO_CUT) return;
    // Must precede CheckBolts, which takes a bolt that is still active as uncut.
    bolt->SetActive(false);
    PlayClip(gameManager.Get(), &GameManager::sndMagic);
    if (boltController) boltController->CheckBolts();
}

void Door060BoltController::Describe(TypeInfo<Door060BoltController>& t) {
    // No base is inherited here, so controller is listed among the class's own fields.
    t.Field("topBolt", &Door060BoltController::topBolt).Field("bottomBolt", &Door060BoltController::bottomBolt)
        .Field("gas", &Door060BoltController::gas).Field("controller", &Door060BoltController::controller)
        .Method("CheckBolts", &Door060BoltController::CheckBolts).Method("OpenThisDoor", &Door060BoltController::OpenThisDoor);
}

void Door060BoltController::CheckBolts() {
    // A bolt that is not set counts as cut.
    if ((topBolt && topBolt->activeSelf()) || (bottomBolt && bottomBolt->activeSelf())) return;
    if (gas) {
        // The hold is ended while the object is still active, then the object is put away.
        gas->ButtonRelease();
        gas->gameObject()->SetActive(false);
    }
    OpenThisDoor();
}

void Door060BoltController::OpenThisDoor() { SolveRoom(controller.Get(), 60); }

void RegisterRooms056To060(TypeRegistry& r) {
    // Each string repeats its class name but stands apart from it: renaming a class does not
    // change the name it is registered under.
    r.Register<Door056Cover>("Door056Cover");
    r.Register<Door056Cork>("Door056Cork");
    r.Register<Door056Nozzle>("Door056Nozzle");
    r.Register<Door057Jack>("Door057Jack");
    r.Register<Door057Wheel>("Door057Wheel");
    r.Register<Door058Glass>("Door058Glass");
    r.Register<Door058OpenCarDoor>("Door058OpenCarDoor");
    r.Register<Door059KeyboardButton>("Door059KeyboardButton");
    r.Register<Door059KeyboardEventsHandler>("Door059KeyboardEventsHandler");
    r.Register<Door060Gas>("Door060Gas");
    r.Register<Door060BoltController>("Door060BoltController");
}

}  // namespace lumi
