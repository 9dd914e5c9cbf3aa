/*
 * Runs the puzzles of five rooms as small components that pass progress along by switching the
 * next object's collider, renderer or active flag. Tapped pieces act in methods registered by name
 * in Describe, while dragged pieces supply their limits through Rules and act in the drag and
 * tween hooks. Later steps read the same switches back to decide whether they may run, and each
 * room ends in an OpenThisDoor that calls SolveRoom with its number. Delays and tweens carry
 * control between many steps, so tween callbacks hold a Ref and test it before using the object.
 */
#include "game/rooms/066-070/Rooms066To070.h"

#include <cmath>
#include <string>

#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {

namespace {
// A missing object or collider reads as off, so Door070Rope treats an unset stick as out of the
// way.
bool ColliderOn(GameObject* o) {
    auto* c = o ? o->GetComponent<Collider2D>() : nullptr;
    return c && c->enabled();
}
// Renderer switches double as puzzle state here: a filled plank slot in room 069 and a standing
// stick in room 070 are objects whose renderer has been turned on. A missing object or renderer
// counts as not shown.
bool RendererOn(GameObject* o) {
    auto* s = o ? o->GetComponent<SpriteRenderer>() : nullptr;
    return s && s->enabled();
}
// Whether two objects stand within `distance` of each other on the screen's plane.
bool Within(GameObject* a, GameObject* b, float distance) {
    // Only x and y are compared, so an item lifted towards the viewer while dragged still matches
    // its target. The limit itself is outside: offsets of 3 and 4 give 5, which is not within 5. A
    // missing object is never near anything.
    if (!a || !b) return false;
    Vec3 p = a->transform().position(), q = b->transform().position();
    return std::hypot(p.x - q.x, p.y - q.y) < distance;
}
}  // namespace

// ---- Room 066 ----

void Door066SlideFuel::Describe(TypeInfo<Door066SlideFuel>& t) { t.Inherit<FingerFollow>(); }

// The can comes to rest at x -0.08, just below the zero that Door066Fuel::ClickFuel tests for.
// Moving restAt to zero or above would make the can ignore taps for good.
FollowRules Door066SlideFuel::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = 2.6f, .clampPosition = {2.6f, -1.9f, -1.2f},
                               .endAt = 2.0f, .restAt = -0.08f, .restTime = 0.5f});
}

void Door066SlideFuel::OnTweenEnd() {
    SetTutorialState(controller.Get(), 2);
    // The filling step sits on the same object as the slide and is turned on only once the slide's
    // tween has ended.
    if (auto* fuel = GetComponent<Door066Fuel>()) fuel->SetEnabled(true);
}

void Door066Fuel::Describe(TypeInfo<Door066Fuel>& t) {
    t.Inherit<RoomScript>().Field("petrolCap", &Door066Fuel::petrolCap).Field("handler", &Door066Fuel::handler)
        .Method("ClickFuel", &Door066Fuel::ClickFuel);
}

void Door066Fuel::ClickFuel() {
    // Only once the can stands at the helicopter.
    if (transform().localPosition().x >= 0) return;
    SetSprite(gameObject(), "fuel2");
    Play(&GameManager::sndClick2);
    // Showing the cap and enabling the handle's collider hands the room over to Door066Handler.
    // The can then drops its own collider and component, so this step cannot be repeated by a tap.
    if (petrolCap) petrolCap->SetActive(true);
    EnableCollider(handler.Get(), true);
    EnableCollider(gameObject(), false);
    Tutorial(3);
    SetEnabled(false);
}

void Door066Handler::Describe(TypeInfo<Door066Handler>& t) {
    t.Inherit<RoomScript>().Field("door", &Door066Handler::door).Field("timer", &Door066Handler::timer)
        .Method("OnDown", &Door066Handler::OnDown).Method("OnRelease", &Door066Handler::OnRelease);
}

void Door066Handler::OnDown() {
    isUsed = true;
    Play(&GameManager::sndTouch2);
}

void Door066Handler::OnRelease() { isUsed = false; }

// While the handle is held, each frame points it at the pointer and takes the frame time off the
// timer if the angle changed. Letting go only pauses this: turning for 1.2 of the 2 seconds leaves
// 0.8 for the next press.
void Door066Handler::Update() {
    if (isUsed) {
        // The angle must be read before PointAtPointer turns the handle. Read afterwards, it would
        // equal the angle compared below and the timer would never fall.
        prePos = transform().localEulerAngles().z;
        if (PointAtPointer(gameObject(), 120, mousePosition, angle) && mousePosition.y <= transform().position().y)
            angle = -angle;
        // Only a handle that actually turns pumps.
        if (transform().localEulerAngles().z != prePos) timer -= Time::deltaTime;
    }
    // Reached on held and idle frames alike, but passed once: the component disables itself at the
    // end, so the door is handed over and the sound played a single time.
    if (timer > 0) return;
    isUsed = false;
    EnableCollider(gameObject(), false);
    EnableCollider(door.Get(), true);
    Play(&GameManager::sndTouch2);
    Tutorial(4);
    SetEnabled(false);
}

void Door066Door::Describe(TypeInfo<Door066Door>& t) {
    t.Inherit<RoomScript>().Field("petrolCap", &Door066Door::petrolCap).Field("fuel", &Door066Door::fuel)
        .Field("helicopter", &Door066Door::helicopter).Field("airCrew", &Door066Door::airCrew)
        .Method("ClosedDoor", &Door066Door::ClosedDoor).Method("HideFuel", &Door066Door::HideFuel)
        .Method("Engine", &Door066Door::Engine).Method("TakeOff", &Door066Door::TakeOff)
        .Method("OpenThisDoor", &Door066Door::OpenThisDoor);
}

// Starts a chain of delayed calls: HideFuel after 0.5 s, Engine 0.5 s later and TakeOff 1.5 s
// after that, so the flight begins about 2.5 s after the tap. The names given to Invoke match
// those registered in Describe and have to be renamed together.
void Door066Door::ClosedDoor() {
    Tutorial(0);
    EnableCollider(gameObject(), false);
    Play(&GameManager::sndTouch);
    SetSprite(petrolCap.Get(), "petrol_cap1");
    gameObject()->SetActive(false);
    // The delayed calls run on while this open cabin door is hidden.
    Invoke("HideFuel", 0.5f);
}

void Door066Door::HideFuel() {
    SetSprite(fuel.Get(), "fuel1");
    Play(&GameManager::sndPushToInventory);
    if (petrolCap) petrolCap->SetActive(false);
    // The can's slide lasts as long as the wait before Engine, so it has left by the time the
    // rotor starts.
    if (fuel) tween::LocalMoveX(fuel.Get(), -3, 0.5f);
    Invoke("Engine", 0.5f);
}

void Door066Door::Engine() {
    Play(&GameManager::sndHelicopter);
    if (airCrew) airCrew->StartEngine();
    Invoke("TakeOff", 1.5f);
}

// Solves the room first, then starts the flight and moves the player on without waiting for the
// 1.5 s tweens to finish.
void Door066Door::TakeOff() {
    OpenThisDoor();
    if (GameObject* h = helicopter.Get()) {
        Ref<GameObject> flown(h);
        // The callback runs 1.5 s later, when the room may already have been left, so it goes
        // through a Ref and checks that the helicopter still exists.
        tween::LocalMoveY(h, 5.2f, 1.5f).OnComplete([flown] {
            if (flown) flown->SetActive(false);
        });
        tween::Scale(h, Vec3{0.5f, 0.5f, 0.5f}, 1.5f);
    }
    // The helicopter takes the player on: no tap on the doorway.
    if (!gameManager) return;
    gameManager->CallOnDoorOpened();
    // The state is read after CallOnDoorOpened, and the player is moved on only if the door really
    // counts as open by then.
    if (gameManager->GetDoorState() != GameManager::STATE_DOOR_OPENED) return;
    gameManager->GoToNextRoom();
    if (controller) controller->HideObjects();
}

void Door066Door::OpenThisDoor() {
    SolveRoom(controller.Get(), 66);
    SetEnabled(false);
}

void Door066Helicopter::Describe(TypeInfo<Door066Helicopter>& t) {
    t.Field("switcher", &Door066Helicopter::switcher).Method("StartEngine", &Door066Helicopter::StartEngine)
        .Method("Delay", &Door066Helicopter::Delay);
}

// Shows the current frame and schedules Delay, which calls back here, so a single call keeps the
// rotor turning at ten frames a second. Values outside 1 to 5 leave the sprite as it is.
void Door066Helicopter::StartEngine() {
    if (switcher >= 1 && switcher <= 5) SetSprite(gameObject(), "airscrew" + std::to_string(switcher));
    Invoke("Delay", 0.1f);
}

void Door066Helicopter::Delay() {
    ++switcher;
    StartEngine();
    // The reset comes after frame 5 has been drawn, and the next Delay increments before drawing.
    // The frames therefore run 1, 2, 3, 4, 5, 2, 3, 4, 5, with the first one shown only at the
    // start.
    if (switcher >= 5) switcher = 1;
}

// ---- Room 067 ----

void Door067OpenDoors::Describe(TypeInfo<Door067OpenDoors>& t) {
    t.Inherit<RoomScript>().Field("bag", &Door067OpenDoors::bag).Field("bagItem", &Door067OpenDoors::bagItem)
        .Method("OpenDoors", &Door067OpenDoors::OpenDoors).Method("ShowBag", &Door067OpenDoors::ShowBag);
}

void Door067OpenDoors::OpenDoors() {
    SetSprite(gameObject(), "open_doors");
    Play(&GameManager::sndTouch);
    Tutorial(2);
    EnableCollider(gameObject(), false);
}

// Swaps two separate objects, the bag in the cupboard for the open one on the floor. The cloth and
// the five things test whether the latter is active, so none of them can be dragged before this.
void Door067OpenDoors::ShowBag() {
    Play(&GameManager::sndTick);
    Tutorial(3);
    if (bagItem) bagItem->SetActive(false);
    if (bag) bag->SetActive(true);
    SetEnabled(false);
}

void Door067SlideCover::Describe(TypeInfo<Door067SlideCover>& t) {
    t.Inherit<FingerFollow>().Field("bag", &Door067SlideCover::bag);
}

FollowRules Door067SlideCover::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = -2, .clampPosition = {-2, -2.55f, -0.9f},
                               .endAt = -2.5f, .restAt = -3.5f, .restTime = 0.5f});
}

// The cloth stays put until the bag is out.
void Door067SlideCover::OnButtonDown() {
    if (!bag || !bag->activeSelf()) ButtonRelease();
}

void Door067SlideCover::OnTweenEnd() {
    SetTutorialState(controller.Get(), 8);
    gameObject()->SetActive(false);
}

void Door067ItemController::Describe(TypeInfo<Door067ItemController>& t) {
    t.Inherit<RoomScript>().Field("item", &Door067ItemController::item)
        .Field("switchLevelRegion", &Door067ItemController::switchLevelRegion)
        .Method("CheckItem", &Door067ItemController::CheckItem).Method("OpenThisDoor", &Door067ItemController::OpenThisDoor);
}

// Called after each thing is packed. An item that is still active is not packed yet, and the first
// such entry picks the guide step: entry 0 gives step 3, entry 4 gives step 7. Things may be
// packed in any order, and empty entries count as packed.
void Door067ItemController::CheckItem() {
    for (size_t n = 0; n < item.size(); ++n) {
        if (item[n] && item[n]->activeSelf()) {
            Tutorial(3 + static_cast<int>(n));
            return;
        }
    }
    Tutorial(0);
    OpenThisDoor();
}

void Door067ItemController::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({-0.1f, -0.3f, 0});
}

void Door067ItemController::OpenThisDoor() {
    SolveRoom(controller.Get(), 67);
}

void Door067TakeItem::Describe(TypeInfo<Door067TakeItem>& t) {
    t.Inherit<FlaggedFingerFollow>().Field("bag", &Door067TakeItem::bag);
}

void Door067TakeItem::Start() {
    FingerFollow::Start();
    // The resting place is recorded on the first Start only. A later Start in the middle of a drag
    // would otherwise make the dragged position the one to return to.
    if (!started_) pos = transform().localPosition();
    started_ = true;
}

FollowRules Door067TakeItem::Rules() const {
    return FollowRules::Plane({.min = {-2.1f, -2.4f}, .max = {2.1f, 2.4f}});
}

bool Door067TakeItem::ReachedEnd() const { return bag && Within(gameObject(), bag->gameObject(), 0.5f); }

void Door067TakeItem::Complete() {
    ButtonRelease();
    if (gameManager) PlayOnce(gameManager->sndClick);
    // The thing must be hidden before CheckItem runs, because CheckItem takes an active object for
    // one still to be packed.
    gameObject()->SetActive(false);
    if (bag) bag->CheckItem();
}

void Door067TakeItem::OnButtonDown() {
    if (!bag || !bag->gameObject()->activeSelf()) {
        ButtonRelease();
        return;
    }
    if (gameManager) PlayOnce(gameManager->sndClick);
    Vec3 p = transform().localPosition();
    // Only the depth changes while the thing is held; OnButtonRelease restores the depth together
    // with the place, since pos keeps all three coordinates.
    transform().SetLocalPosition({p.x, p.y, -4});
}

void Door067TakeItem::OnButtonRelease() { transform().SetLocalPosition(pos); }

// ---- Room 068 ----

void Door068Can::Describe(TypeInfo<Door068Can>& t) {
    t.Inherit<RoomScript>().Field("smoke", &Door068Can::smoke).Field("bear", &Door068Can::bear)
        .Field("knife", &Door068Can::knife).Field("switchLevelRegion", &Door068Can::switchLevelRegion)
        .Field("cutEffect", &Door068Can::cutEffect)
        .Method("ClickCan", &Door068Can::ClickCan).Method("BearRoar", &Door068Can::BearRoar)
        .Method("OpenThisDoor", &Door068Can::OpenThisDoor);
}

// One tap target serves two steps, told apart by the selected item: the can is set down first,
// which also brings out the knife object, and the knife then opens it. A tap with anything else
// selected does nothing.
void Door068Can::ClickCan() {
    if (!DoorClosed()) return;
    if (UsingSelectedItem("CanItem")) {
        Play(&GameManager::sndClick);
        ConsumeSelectedItem();
        Tutorial(1);
        ShowRenderer(gameObject(), true);
        if (knife) knife->SetActive(true);
        return;
    }
    if (!UsingSelectedItem("Knife")) return;
    Play(&GameManager::sndClick);
    ConsumeSelectedItem();
    SetSprite(gameObject(), "can2");
    BurstParticles(cutEffect.Get(), 16);
    Tutorial(0);
    // The fades below take 1.5 s before the room is solved, so the collider goes off now to keep
    // further taps from starting them again.
    EnableCollider(gameObject(), false);
    Ref<Door068Can> self(this);
    // The steps are nested to run in sequence: the smoke fades in over 1 s, the bear fades out
    // over 0.5 s, and only then does the door open.
    tween::Fade(smoke ? smoke->GetComponent<SpriteRenderer>() : nullptr, 1, 1).OnComplete([self] {
        if (!self || !self->bear) return;
        tween::Fade(self->bear->GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([self] {
            if (!self) return;
            // Gone, the bear no longer stands in front of the doorway's tap.
            if (self->bear) self->bear->SetActive(false);
            self->OpenThisDoor();
        });
    });
}

void Door068Can::BearRoar() { Play(&GameManager::sndRoar); }

void Door068Can::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0, 0, 0});
    // The bear is switched off here as well, so the doorway is clear even if the fades in ClickCan
    // have not run.
    if (bear) bear->SetActive(false);
}

void Door068Can::OpenThisDoor() {
    SolveRoom(controller.Get(), 68);
}

// ---- Room 069 ----

void Door069Bridge::Describe(TypeInfo<Door069Bridge>& t) {
    t.Inherit<RoomScript>().Field("puzzle", &Door069Bridge::puzzle).Field("i", &Door069Bridge::i)
        .Method("ClickBridge", &Door069Bridge::ClickBridge);
}

// Each tap uses up one selected board and raises the count, which also names the sprite. The first
// board shows "bridge1"; the fifth shows "bridge5", passes the test below and brings in the plank
// puzzle.
void Door069Bridge::ClickBridge() {
    if (!DoorClosed() || !UsingSelectedItem("Board")) return;
    Play(&GameManager::sndTouch);
    ConsumeSelectedItem();
    ++i;
    // The bridge shows each board laid.
    SetSprite(gameObject(), "bridge" + std::to_string(i));
    if (i < 5) {
        Tutorial(1);
        return;
    }
    Play(&GameManager::sndPushToInventory);
    // With the collider off no sixth board can be laid, which would ask for a "bridge6" sprite and
    // start the puzzle's tween again.
    EnableCollider(gameObject(), false);
    SetEnabled(false);
    Ref<Door069Bridge> self(this);
    if (puzzle) tween::LocalMoveY(puzzle.Get(), 0.25f, 1).OnComplete([self] {
        if (!self) return;
        self->Play(&GameManager::sndBeep);
        self->Tutorial(4);
    });
}

void Door069MoveItem::Describe(TypeInfo<Door069MoveItem>& t) {
    t.Inherit<FlaggedFingerFollow>().Field("puzzleItem", &Door069MoveItem::puzzleItem)
        .Field("checkController", &Door069MoveItem::checkController);
}

FollowRules Door069MoveItem::Rules() const {
    return FollowRules::Plane({.min = {-2.6f, -3.0f}, .max = {2.6f, 2.6f}});
}

// A plank fits only its own slot and has to come closer than SNAP to it, so passing over another
// plank's slot does nothing.
bool Door069MoveItem::ReachedEnd() const { return Within(gameObject(), puzzleItem.Get(), SNAP); }

void Door069MoveItem::Complete() {
    ButtonRelease();
    if (gameManager) PlayOnce(gameManager->sndClick);
    // The plank itself disappears and the slot's own picture takes its place. This has to happen
    // before Check, which counts a slot as filled by its renderer.
    ShowRenderer(puzzleItem.Get(), true);
    gameObject()->SetActive(false);
    if (checkController) checkController->Check();
    SetEnabled(false);
}

void Door069MoveItem::OnButtonDown() {
    if (gameManager) PlayOnce(gameManager->sndClick);
}

void Door069CheckPuzzles::Describe(TypeInfo<Door069CheckPuzzles>& t) {
    t.Inherit<RoomScript>().Field("puzzles", &Door069CheckPuzzles::puzzles)
        .Field("switchLevelRegion", &Door069CheckPuzzles::switchLevelRegion)
        .Method("Check", &Door069CheckPuzzles::Check).Method("OpenThisDoor", &Door069CheckPuzzles::OpenThisDoor);
}

// Runs after every plank and gets past the loop only when all slots are shown, so the last plank
// placed opens the door. An empty slot entry counts as unfilled and keeps the puzzle closed.
void Door069CheckPuzzles::Check() {
    if (puzzles.size() < 5) return;
    for (auto& slot : puzzles)
        if (!RendererOn(slot.Get())) return;
    Play(&GameManager::sndPushToInventory);
    Ref<Door069CheckPuzzles> self(this);
    // The whole board slides up out of the way for 1 s before the room is solved.
    tween::LocalMoveY(gameObject(), 6.5f, 1).OnComplete([self] {
        if (self) self->OpenThisDoor();
    });
}

void Door069CheckPuzzles::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({-0.19f, 0, 0});
}

void Door069CheckPuzzles::OpenThisDoor() {
    SolveRoom(controller.Get(), 69);
}

// ---- Room 070 ----

void Door070Bush::Describe(TypeInfo<Door070Bush>& t) {
    t.Inherit<FingerFollow>().Field("stickItem", &Door070Bush::stickItem);
}

FollowRules Door070Bush::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = 2.5f, .clampPosition = {2.5f, -2.0f, -0.8f},
                               .endAt = 0, .restAt = -3, .restTime = 0.5f});
}

// The bush stops taking touches as soon as its final slide begins, while the stick behind it
// becomes tappable only when that slide has ended.
void Door070Bush::OnCompleteStart() { EnableCollider(gameObject(), false); }

void Door070Bush::OnTweenEnd() {
    SetTutorialState(controller.Get(), 2);
    EnableCollider(stickItem.Get(), true);
}

void Door070Stick::Describe(TypeInfo<Door070Stick>& t) {
    t.Inherit<RoomScript>().Field("stone", &Door070Stick::stone).Method("AddedStick", &Door070Stick::AddedStick);
}

// The same spot takes both items in turn: StickItem makes the stick visible and lets the stone be
// picked up, and the stone then knocks the stick down.
void Door070Stick::AddedStick() {
    if (!DoorClosed()) return;
    if (UsingSelectedItem("StickItem")) {
        Play(&GameManager::sndTouch);
        ConsumeSelectedItem();
        Tutorial(5);
        ShowRenderer(gameObject(), true);
        EnableCollider(stone.Get(), true);
        return;
    }
    // The stone knocks down only a stick that stands there.
    if (!RendererOn(gameObject()) || !UsingSelectedItem("Stone")) return;
    Play(&GameManager::sndTick);
    ConsumeSelectedItem();
    Tutorial(7);
    Ref<Door070Stick> self(this);
    // Struck, the stick tips over as it drops.
    tween::RotateZ(gameObject(), 80, 0.1f);
    tween::LocalMoveY(gameObject(), -1.2f, 0.1f).OnComplete([self] {
        if (!self) return;
        // Door070Rope reads this collider as the sign that the stick is in the way, so it goes off
        // only after the 0.1 s drop has finished.
        EnableCollider(self->gameObject(), false);
        self->SetEnabled(false);
    });
}

void Door070Rope::Describe(TypeInfo<Door070Rope>& t) {
    t.Inherit<RoomScript>().Field("stick", &Door070Rope::stick).Field("switchLevelRegion", &Door070Rope::switchLevelRegion)
        .Method("Rope", &Door070Rope::Rope).Method("OpenThisDoor", &Door070Rope::OpenThisDoor);
}

// While the stick's collider is on, a pull only makes a sound and can be tried again. Once it is
// off, the rope gives up its own collider, so one pull starts one fade, and the room is solved
// when the 0.5 s fade ends.
void Door070Rope::Rope() {
    if (ColliderOn(stick.Get())) {
        Play(&GameManager::sndDz);
        return;
    }
    Play(&GameManager::sndClick2);
    Tutorial(0);
    EnableCollider(gameObject(), false);
    Ref<Door070Rope> self(this);
    tween::Fade(GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([self] {
        if (!self) return;
        self->gameObject()->SetActive(false);
        self->OpenThisDoor();
    });
}

void Door070Rope::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({-0.36f, -0.8f, -3});
}

void Door070Rope::OpenThisDoor() {
    SolveRoom(controller.Get(), 70);
    SetEnabled(false);
}

// Every component class of these five rooms is listed here under its exact class name; a new one
// needs its own line.
void RegisterRooms066To070(TypeRegistry& r) {
    r.Register<Door066SlideFuel>("Door066SlideFuel");
    r.Register<Door066Fuel>("Door066Fuel");
    r.Register<Door066Handler>("Door066Handler");
    r.Register<Door066Door>("Door066Door");
    r.Register<Door066Helicopter>("Door066Helicopter");
    r.Register<Door067OpenDoors>("Door067OpenDoors");
    r.Register<Door067SlideCover>("Door067SlideCover");
    r.Register<Door067ItemController>("Door067ItemController");
    r.Register<Door067TakeItem>("Door067TakeItem");
    r.Register<Door068Can>("Door068Can");
    r.Register<Door069Bridge>("Door069Bridge");
    r.Register<Door069MoveItem>("Door069MoveItem");
    r.Register<Door069CheckPuzzles>("Door069CheckPuzzles");
    r.Register<Door070Bush>("Door070Bush");
    r.Register<Door070Stick>("Door070Stick");
    r.Register<Door070Rope>("Door070Rope");
}

}  // namespace lumi
