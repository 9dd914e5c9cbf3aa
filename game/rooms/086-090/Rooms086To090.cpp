/*
 * Runs the puzzles of rooms 86 to 90 and registers their script types. Room 86 passes icons
 * between three turning disks and keeps a plan of moves for the guide; rooms 87, 88 and 90 are
 * chains in which a used item or a tap opens the next step; room 89 turns wheels by levers and
 * tests them as each turn ends. Colliders and enabled flags double as state here: a disk with its
 * collider off counts as turning, and a disabled hook no longer holds the chains. Later steps run
 * in tween callbacks that keep Refs, not plain pointers.
 */
#include "game/rooms/086-090/Rooms086To090.h"

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "game/core/Progress.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/InventoryController.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {

namespace {
// A missing object, a missing collider and a disabled one give the same answer, false.
bool ColliderOn(const GameObject* o) {
    auto* c = o ? o->GetComponent<Collider2D>() : nullptr;
    return c && c->enabled();
}
// A world z angle read in [0, 360).
float WorldAngle(const GameObject* o) {
    // std::fmod keeps the sign of its input, so -90 stays -90 and needs the 360 added to read 270;
    // 450 reads 90. The object must not be null.
    float a = std::fmod(o->transform().eulerAngles().z, 360.0f);
    return a < 0 ? a + 360 : a;
}
// The item takes itself into the bar a moment after the tap that freed it.
void PickUpSoon(Component* owner, GameObject* itemObject) {
    // Does nothing when the object carries no PickedItem. The delay is tied to the owner's game
    // object, not to the calling script, and two of the callers disable their script right
    // afterwards.
    PickedItem* item = itemObject ? itemObject->GetComponent<PickedItem>() : nullptr;
    if (!item) return;
    item->SetEnabled(true);
    Ref<PickedItem> ref(item);
    tween::Delay(owner->gameObject(), 0.2f).OnComplete([ref] {
        if (ref) ref->Click();
    });
}
}  // namespace

// ---- Room 086 ----

void Door086RotateDisk::Describe(TypeInfo<Door086RotateDisk>& t) {
    t.Inherit<RoomScript>().Field("icons", &Door086RotateDisk::icons).Method("RotateDisk", &Door086RotateDisk::RotateDisk);
}

// The collider is the turning flag: RotateDisk switches it off and the end of the turn switches it
// on. Check switches it off for good on a solved puzzle, so the disks then refuse turns and passes
// alike.
bool Door086RotateDisk::Turning() const { return !ColliderOn(gameObject()); }

void Door086RotateDisk::RotateDisk() {
    if (icons.size() != 4 || Turning()) return;
    Play(&GameManager::sndPushToInventory);
    // The disk does not know its own number, so it looks itself up in the controller's list and
    // reports the index as '0', '1' or '2'.
    if (auto* c = controller ? controller->GetComponent<Door086Controller>() : nullptr)
        for (size_t i = 0; i < c->diskController.size(); ++i)
            if (c->diskController[i].Get() == this) c->Moved(static_cast<char>('0' + i));
    // Index 0 is the icon in the passing slot. A quarter turn makes {a, b, c, d} into {d, a, b,
    // c}; the list on the right is built in full before the assignment overwrites anything.
    icons = {icons[3], icons[0], icons[1], icons[2]};
    // Blocks a second tap until the turn is over. Such a tap would start from a half-turned angle
    // and leave the disk off its rest positions.
    EnableCollider(gameObject(), false);
    Ref<GameObject> disk(gameObject());
    // The target is the present angle plus 90, so 270 goes to 360, which WorldAngle later reads as
    // 0 again.
    tween::RotateZ(gameObject(), WorldAngle(gameObject()) + 90, 0.5f).OnComplete([disk] {
        if (disk) EnableCollider(disk.Get(), true);
    });
    // The icons, and the group's sign in the middle, stay upright while their disk turns under them.
    for (size_t c = 0; c < gameObject()->childCount(); ++c) {
        Ref<GameObject> i(gameObject()->GetChild(c));
        // The tweened number itself is not used; the tween just resets the child's world rotation
        // while it runs, because a child otherwise turns with its parent.
        tween::Value(i.Get(), 0, 1, 0.5f, [i](float) {
            if (i) i->transform().SetEulerAngles({0, 0, 0});
        });
    }
}

void Door086RotateButton::Describe(TypeInfo<Door086RotateButton>& t) {
    t.Inherit<RoomScript>().Field("diskController", &Door086RotateButton::diskController)
        .Field("itemsController", &Door086RotateButton::itemsController)
        .Method("RoateItems", &Door086RotateButton::RoateItems);
}

namespace {
// The 20 degree width allows for small errors in a rest angle: a disk resting at 90 is found by
// the window from 80 to 100.
struct SlotWindow {
    float from;  // degrees, both bounds included
    Vec2 at;     // the passing slot's local position for disk angles in [from, from + 20]
};
// Where a disk's passing slot lies, in the disk's own coordinates, at each of its four rest angles.
const std::vector<SlotWindow>& SlotWindows(size_t disk) {
    // The local positions differ so that the slot stays put in the world. On disk 0, (0.48, -0.48)
    // at 0 degrees and (-0.48, -0.48) turned by 90 both end at lower right. Disk 1 rests at 45,
    // 135, 225 and 315, which puts its slot at the top.
    static const std::vector<SlotWindow> windows[3] = {
        {{0, {0.48f, -0.48f}}, {80, {-0.48f, -0.48f}}, {170, {-0.48f, 0.48f}}, {260, {0.48f, 0.48f}}},
        {{35, {0.48f, 0.48f}}, {125, {0.48f, -0.48f}}, {215, {-0.48f, -0.48f}}, {305, {-0.48f, 0.48f}}},
        {{0, {-0.48f, -0.48f}}, {80, {-0.48f, 0.48f}}, {170, {0.48f, 0.48f}}, {260, {0.48f, -0.48f}}},
    };
    return windows[disk];
}
}  // namespace

// Passes the front icons round in one step. A turning disk refuses the pass, because an angle
// between two rests may fit no window and the icon would keep a wrong position.
void Door086RotateButton::RoateItems() {
    if (diskController.size() != 3) return;
    for (const auto& d : diskController)
        if (!d || d->icons.size() != 4 || d->Turning()) return;
    Play(&GameManager::sndClick2);
    if (itemsController) itemsController->Moved('P');
    // Changes the lists only; the loop below then brings the objects in line with them.
    ChangeItems();
    for (size_t i = 0; i < 3; ++i) {
        GameObject* disk = diskController[i]->gameObject();
        GameObject* front = diskController[i]->icons[0].Get();
        if (!front) continue;
        // The new parent comes first, since the position set below is local to it.
        front->SetParent(disk);
        float angle = WorldAngle(disk);
        for (const SlotWindow& w : SlotWindows(i))
            if (angle >= w.from && angle <= w.from + 20) front->transform().SetLocalPosition({w.at.x, w.at.y, -1});
        front->transform().SetEulerAngles({0, 0, 0});
    }
    // Follows the loop because Check looks at the children of each disk, not at the icon lists. A
    // plain turn needs no check, as it moves no icon to another disk.
    if (itemsController) itemsController->Check();
}

// The front icons move one disk on round the ring: 0 to 1, 1 to 2, 2 to 0.
void Door086RotateButton::ChangeItems() {
    // The last icon is saved and the others are copied from the end backwards, so no icon is
    // overwritten before it has been passed on.
    Ref<GameObject> last = diskController[2]->icons[0];
    diskController[2]->icons[0] = diskController[1]->icons[0];
    diskController[1]->icons[0] = diskController[0]->icons[0];
    diskController[0]->icons[0] = last;
}

void Door086Controller::Describe(TypeInfo<Door086Controller>& t) {
    t.Inherit<RoomScript>().Field("diskController", &Door086Controller::diskController)
        .Field("symbols", &Door086Controller::symbols).Field("ground", &Door086Controller::ground)
        .Field("water", &Door086Controller::water).Field("wind", &Door086Controller::wind)
        .Field("plan", &Door086Controller::plan)
        .Method("Check", &Door086Controller::Check).Method("OpenThisDoor", &Door086Controller::OpenThisDoor);
}

// The front of plan is the move the guide wants next. With plan "1P", turning disk 1 leaves "P",
// while turning disk 0 gives "0001P": three more turns to complete the circle, then the old plan.
void Door086Controller::Moved(char move) {
    if (!plan.empty() && plan.front() == move) {
        plan.erase(0, 1);
    } else {
        // Three more quarter turns undo a turn; two more passes undo a pass.
        plan.insert(0, move == 'P' ? std::string(2, 'P') : std::string(3, move));
    }
    // An empty plan has no next move, so the guide keeps its last state.
    if (plan.empty()) return;
    // A pass is state 1, and the disks '0', '1' and '2' become states 2, 3 and 4.
    Tutorial(plan.front() == 'P' ? 1 : 2 + (plan.front() - '0'));
}

void Door086Controller::Check() {
    if (diskController.size() != 3) return;
    // Looks for each name among the disk's children in any order, so the turn of a disk plays no
    // part. Extra children, such as the sign in the middle, do no harm.
    auto holds = [this](size_t disk, std::initializer_list<const char*> names) {
        GameObject* d = diskController[disk] ? diskController[disk]->gameObject() : nullptr;
        if (!d) return false;
        for (const char* name : names) {
            bool found = false;
            for (size_t c = 0; c < d->childCount(); ++c) found = found || d->GetChild(c)->name() == name;
            if (!found) return false;
        }
        return true;
    };
    ground = holds(0, {"Home", "Mauntain", "Tree", "Kaylo"});
    water = holds(1, {"Anchor", "Ship", "Fish", "Drop"});
    wind = holds(2, {"Meteor", "Cloud", "Star", "Moon"});
    if (!ground || !water || !wind) return;
    for (const auto& s : symbols)
        if (s) s->SetActive(false);
    Play(&GameManager::sndMagic);
    // The disks fly apart and let the door through.
    const Vec3 away[3] = {{-5, 5, 0}, {0, -5, 0}, {5, 5, 0}};
    Ref<Door086Controller> self(this);
    for (size_t i = 0; i < 3; ++i) {
        // The disks are known to exist here, since holds returns false for a missing one.
        EnableCollider(diskController[i]->gameObject(), false);
        Tween& t = tween::LocalMove(diskController[i]->gameObject(), away[i], 1);
        // The three moves take the same second, so only the last one reports back and the door is
        // opened once.
        if (i == 2) t.OnComplete([self] {
            if (self) self->OpenThisDoor();
        });
    }
}

void Door086Controller::OpenThisDoor() { SolveRoom(controller.Get(), 86); }

// ---- Room 087 ----

void Door087SlideBasket::Describe(TypeInfo<Door087SlideBasket>& t) {
    t.Inherit<FingerFollow>().Field("plenkaItem", &Door087SlideBasket::plenkaItem);
}

FollowRules Door087SlideBasket::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = 1.5f, .clampPosition = {1.5f, -2.0f, -0.6f},
                               .endAt = 1.0f, .restAt = 0, .restTime = 0.5f});
}

// The basket is locked as soon as the slide completes, but the item gets its collider later, in
// OnTweenEnd.
void Door087SlideBasket::OnCompleteStart() {
    ButtonRelease();
    EnableCollider(gameObject(), false);
}

void Door087SlideBasket::OnTweenEnd() {
    EnableCollider(plenkaItem.Get(), true);
    SetTutorialState(controller.Get(), 2);
}

void Door087PlenkaItem::Describe(TypeInfo<Door087PlenkaItem>& t) {
    t.Field("basket", &Door087PlenkaItem::basket).Method("OnRelease", &Door087PlenkaItem::OnRelease);
}

void Door087PlenkaItem::OnRelease() {
    if (TapStoppedWhileOff(*this)) return;
    SetSprite(basket.Get(), "basket");
    ShowRenderer(gameObject(), true);
    SetEnabled(false);
}

void Door087Projector::Describe(TypeInfo<Door087Projector>& t) {
    t.Inherit<RoomScript>().Field("light", &Door087Projector::light).Field("picture", &Door087Projector::picture)
        .Method("AddedPlenka", &Door087Projector::AddedPlenka).Method("WorkProjector", &Door087Projector::WorkProjector)
        .Method("Repeat", &Door087Projector::Repeat);
}

void Door087Projector::AddedPlenka() {
    // The count of two lights is tested before the item is used up, because FadeLights reads
    // light[0] and light[1] without a test of its own.
    if (!DoorClosed() || light.size() != 2 || !UsingSelectedItem("PlenkaItem")) return;
    Play(&GameManager::sndTouch);
    ConsumeSelectedItem();
    ShowRenderer(gameObject(), true);
    Play(&GameManager::sndProjector);
    Tutorial(4);
    FadeLights(0.8f, &Door087Projector::WorkProjector);
    EnableCollider(gameObject(), false);
    // The flicker goes on with the script disabled: its callbacks test that the object exists, not
    // that it is enabled.
    SetEnabled(false);
}

// Both lights go to `alpha` together; once the second is there, `next` runs.
void Door087Projector::FadeLights(float alpha, void (Door087Projector::*next)()) {
    // The first fade, to 0.8, takes a second and the flicker steps take a tenth. The exact
    // comparison holds because the caller passes the same literal, 0.8f.
    float seconds = alpha == 0.8f ? 1.0f : 0.1f;
    if (light[0]) tween::Fade(light[0].Get(), alpha, seconds);
    if (picture) tween::Fade(picture.Get(), alpha, seconds);
    // The second light carries the callback, so without it the chain ends here.
    if (!light[1]) return;
    Ref<Door087Projector> self(this);
    tween::Fade(light[1].Get(), alpha, seconds).OnComplete([self, next] {
        if (self) ((*self).*next)();
    });
}

// The lamp flickers for as long as the room is there.
void Door087Projector::WorkProjector() { FadeLights(1, &Door087Projector::Dim); }
// WorkProjector and Dim hand over to each other through the fade's end, so the brightness goes
// 0.8, 1, 0.95, 1, 0.95 and so on.
void Door087Projector::Dim() { FadeLights(0.95f, &Door087Projector::WorkProjector); }

void Door087KeyboardEventsHandler::Describe(TypeInfo<Door087KeyboardEventsHandler>& t) {
    t.Inherit<RoomKeyboardEventsHandler>().Field("light", &Door087KeyboardEventsHandler::light);
}

void Door087KeyboardEventsHandler::ValidValueEntered() {
    if (light) light->SetActive(false);
    // The guide is set to state 0 before the shared keypad reaction runs.
    SetTutorialState(Room(), 0);
    StandardReaction();
}

// ---- Room 088 ----

void Door088HookItem::Describe(TypeInfo<Door088HookItem>& t) {
    t.Inherit<RoomScript>().Method("RemoveHook", &Door088HookItem::RemoveHook);
}

// The tool is deselected and stays in the inventory, whereas RemoveWire consumes it.
void Door088HookItem::RemoveHook() {
    if (!DoorClosed() || !UsingSelectedItem("Tool")) return;
    Play(&GameManager::sndTouch);
    // The tool is wanted again for the wire.
    if (gameManager && gameManager->inventoryController) gameManager->inventoryController->DeselectAll();
    PickUpSoon(this, gameObject());
    Tutorial(3);
    // This is also the signal to Door088SlideChains, which refuses a pull while this script is
    // enabled.
    SetEnabled(false);
}

void Door088SlideChains::Describe(TypeInfo<Door088SlideChains>& t) {
    t.Inherit<FingerFollow>().Field("hook", &Door088SlideChains::hook).Field("stick", &Door088SlideChains::stick);
}

FollowRules Door088SlideChains::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::Y, .clampAt = 1.27f, .clampPosition = {1.7f, 1.27f, -0.4f},
                               .endAt = 1.23f, .restAt = 1.2f});
}

// The hook holds the chains up until it is off.
void Door088SlideChains::OnButtonDown() {
    // A missing hook object or script does not block the chains; a hook counts as holding only
    // while its script is enabled.
    auto* holder = hook ? hook->GetComponent<Door088HookItem>() : nullptr;
    if ((holder && holder->enabled()) || !gameManager || gameManager->GetDoorState() != GameManager::STATE_DOOR_CLOSED)
        ButtonRelease();
}

void Door088SlideChains::Complete() {
    ButtonRelease();
    EnableCollider(gameObject(), false);
    SetTutorialState(controller.Get(), 0);
    // Copies are captured instead of this, because the callback runs half a second later and must
    // not depend on this script.
    Ref<GameObject> s = stick;
    Ref<GameManager> gm = gameManager;
    Ref<RoomController> room = controller;
    // The pulled chains let the stick drop from the shelf.
    if (stick) tween::LocalMoveY(stick.Get(), -1.7f, 0.5f).OnComplete([s, gm, room] {
        if (gm) PlayOnce(gm->sndBlow);
        SetTutorialState(room.Get(), 5);
        // The stick takes touches once it has landed, so it cannot be used in mid-fall.
        EnableCollider(s.Get(), true);
    });
    SetEnabled(false);
}

void Door088Stick::Describe(TypeInfo<Door088Stick>& t) {
    t.Inherit<RoomScript>().Field("hook", &Door088Stick::hook).Field("wire", &Door088Stick::wire)
        .Field("stickItem", &Door088Stick::stickItem).Field("tool", &Door088Stick::tool)
        .Method("AddedHook", &Door088Stick::AddedHook);
}

// One handler for two steps. The hook must go on first: it shows the hook object, and the wire is
// accepted only while that object is active.
void Door088Stick::AddedHook() {
    if (!DoorClosed()) return;
    if (UsingSelectedItem("Hook")) {
        Play(&GameManager::sndTouch2);
        ConsumeSelectedItem();
        if (hook) hook->SetActive(true);
        // The wire can be reached from here on, which keeps the tool from being used up on it
        // before the hook is in place.
        EnableCollider(wire.Get(), true);
        // The tool has one more job, so the state tied to selecting it is changed to 7.
        if (auto* t = tool ? tool->GetComponent<PickedItem>() : nullptr) t->stateOnSelect = 7;
        Tutorial(2);
        return;
    }
    if (!hook || !hook->activeSelf() || !UsingSelectedItem("Wire")) return;
    Play(&GameManager::sndTouch2);
    ConsumeSelectedItem();
    Tutorial(6);
    if (stickItem) stickItem->SetActive(true);
    // The finished stick item takes over, and this object is disabled and then hidden as a whole.
    SetEnabled(false);
    gameObject()->SetActive(false);
}

void Door088Wire::Describe(TypeInfo<Door088Wire>& t) {
    t.Inherit<RoomScript>().Method("RemoveWire", &Door088Wire::RemoveWire);
}

void Door088Wire::RemoveWire() {
    // Relies on AddedHook having turned on the wire's collider; the order of steps is not tested
    // again here.
    if (!DoorClosed() || !UsingSelectedItem("Tool")) return;
    ConsumeSelectedItem();  // the tool is used up here
    Play(&GameManager::sndTouch);
    PickUpSoon(this, gameObject());
    SetEnabled(false);
}

void Door088ToolItem::Describe(TypeInfo<Door088ToolItem>& t) { t.Method("OnRelease", &Door088ToolItem::OnRelease); }

void Door088ToolItem::OnRelease() {
    if (TapStoppedWhileOff(*this)) return;
    ShowRenderer(gameObject(), true);
    SetEnabled(false);
}

void Door088Key::Describe(TypeInfo<Door088Key>& t) {
    t.Inherit<RoomScript>().Field("key", &Door088Key::key)
        .Method("TakeKey", &Door088Key::TakeKey).Method("OpenThisDoor", &Door088Key::OpenThisDoor);
}

// Only the collider goes off at the end. The script stays enabled because OpenThisDoor belongs to
// it and is still to come.
void Door088Key::TakeKey() {
    if (!DoorClosed() || !UsingSelectedItem("StickItem")) return;
    Play(&GameManager::sndTouch);
    ConsumeSelectedItem();
    PickUpSoon(this, key.Get());
    EnableCollider(gameObject(), false);
}

void Door088Key::OpenThisDoor() {
    if (!DoorClosed() || !UsingSelectedItem("Key")) return;
    Play(&GameManager::sndTouch);
    ConsumeSelectedItem();
    SolveRoom(controller.Get(), 88);
    SetEnabled(false);
}

// ---- Room 089 ----

void Door089Lever::Describe(TypeInfo<Door089Lever>& t) {
    t.Inherit<RoomScript>().Field("wheels", &Door089Lever::wheels).Field("angels", &Door089Lever::angels)
        .Field("wheelController", &Door089Lever::wheelController).Field("value", &Door089Lever::value)
        .Method("OnDown", &Door089Lever::OnDown).Method("OnRelease", &Door089Lever::OnRelease);
}

void Door089Lever::OnDown() {
    // isUsed is one lock shared by the levers, so a second lever does nothing while the wheels
    // turn.
    if (!wheelController || wheelController->isUsed) return;
    wheelController->isUsed = true;
    if (auto* s = GetComponent<SpriteRenderer>()) s->flipY = true;
    Play(&GameManager::sndClick2);
    Ref<Door089controller> wc = wheelController;
    // Wheels and angles are paired by index. A wheel at 270 with an entry of 90 is sent to 360,
    // which counts as upright.
    for (size_t i = 0; i < wheels.size() && i < angels.size(); ++i) {
        GameObject* w = wheels[i].Get();
        if (!w) continue;
        // Each wheel frees the lock and runs the check when it stops. The turns last equally long,
        // and the check after the last one sees them all at rest.
        tween::RotateZ(w, WorldAngle(w) + static_cast<float>(angels[i]), 0.5f).OnComplete([wc] {
            if (!wc) return;
            wc->isUsed = false;
            wc->CheckWheels();
        });
    }
    // The guide moves on at once, without waiting for the wheels to stop.
    wheelController->PutValue(value);
}

// Puts the picture back even if the press was refused, which is harmless as the flip is then
// already off.
void Door089Lever::OnRelease() {
    if (auto* s = GetComponent<SpriteRenderer>()) s->flipY = false;
}

void Door089Reset::Describe(TypeInfo<Door089Reset>& t) {
    t.Inherit<RoomScript>().Field("wheels", &Door089Reset::wheels).Field("value", &Door089Reset::value)
        .Field("wheelController", &Door089Reset::wheelController).Method("Reset", &Door089Reset::Reset);
}

void Door089Reset::Reset() {
    Play(&GameManager::sndBeep2);
    for (const auto& w : wheels)
        if (w) {
            TweenManager::Get().Kill(w.Get());  // a turn still running would undo the reset
            w->transform().SetEulerAngles({0, 0, START_ANGLE});
        }
    if (wheelController) {
        // A killed turn may never reach the callback that frees the lock, so it is freed here.
        wheelController->isUsed = false;
        wheelController->CheckWheels();
        // Cleared before PutValue, so the reset's own value is read as the beginning of a new
        // sequence.
        wheelController->currentValue.clear();
        wheelController->PutValue(value);
    }
}

void Door089controller::Describe(TypeInfo<Door089controller>& t) {
    t.Inherit<RoomScript>().Field("wheels", &Door089controller::wheels).Field("levers", &Door089controller::levers)
        .Field("validValue", &Door089controller::validValue).Field("currentValue", &Door089controller::currentValue)
        .Field("isUsed", &Door089controller::isUsed)
        .Method("CheckWheels", &Door089controller::CheckWheels).Method("PressButton", &Door089controller::PressButton);
}

// Upright within a few degrees either side: a wheel a hair short of 360 counts as well.
void Door089controller::CheckWheels() {
    // Once PressButton has disabled the script, a late turn can no longer change the button's
    // collider.
    if (!enabled()) return;
    bool upright = !wheels.empty();
    // A wheel at 358 becomes -2 and is judged by its distance of 2 from upright. A missing wheel
    // fails the test.
    for (const auto& w : wheels) upright = upright && w && std::abs(FingerFollow::SignedAngle(WorldAngle(w.Get()))) < UPRIGHT_WITHIN;
    // Works both ways: a wheel turned off upright takes the button away again. An empty list never
    // enables it.
    EnableCollider(gameObject(), upright);
}

// Serves the guide alone; the door depends on the wheels, not on the levers pulled. With
// validValue "132", the entry "1" is a correct beginning and leads to state 3, the next digit.
void Door089controller::PutValue(const std::string& value) {
    if (!enabled() || validValue.empty()) return;
    currentValue += value;
    if (currentValue == validValue) {
        Tutorial(5);
        return;
    }
    // Off the sequence the wheels keep the wrong turn, so the guide asks for the reset first.
    if (currentValue.size() > validValue.size() || validValue.compare(0, currentValue.size(), currentValue) != 0) {
        currentValue.clear();
        Tutorial(RESET_STEP);
        return;
    }
    // The entry is a correct beginning but not the whole value, so it is shorter and the index is
    // in range. The digits of validValue are themselves guide states.
    Tutorial(validValue[currentValue.size()] - '0');
}

void Door089controller::PressButton() {
    // The wheels are not tested here; CheckWheels guards this step by enabling the button's
    // collider only when they are upright.
    if (!DoorClosed()) return;
    for (const auto& l : levers) EnableCollider(l.Get(), false);
    Play(&GameManager::sndClick);
    SolveRoom(controller.Get(), 89);
    SetEnabled(false);
}

// ---- Room 090 ----

void Door090Hole::Describe(TypeInfo<Door090Hole>& t) {
    t.Inherit<RoomScript>().Field("wires", &Door090Hole::wires).Method("CrashWall", &Door090Hole::CrashWall);
}

// Takes two hits on the same spot. The first needs the item and turns the renderer on; the second
// needs no item and is recognised by the renderer being on.
void Door090Hole::CrashWall() {
    if (!DoorClosed()) return;
    auto* shown = GetComponent<SpriteRenderer>();
    if (UsingSelectedItem("Hummer")) {
        Play(&GameManager::sndBlow);
        ConsumeSelectedItem();
        ShowRenderer(gameObject(), true);
        Puff(gameObject(), 18);
        Tutorial(3);
        return;
    }
    // Before the first hit the renderer is expected to be off, and a tap without the item ends
    // here.
    if (!shown || !shown->enabled()) return;
    Play(&GameManager::sndPushToInventory);
    Puff(gameObject(), 12);
    if (wires) wires->SetActive(true);
    Tutorial(4);
    EnableCollider(gameObject(), false);
    SetEnabled(false);
}

void Door090Hummer::Describe(TypeInfo<Door090Hummer>& t) { t.Method("OnRelease", &Door090Hummer::OnRelease); }

void Door090Hummer::OnRelease() {
    if (TapStoppedWhileOff(*this)) return;
    SetSprite(gameObject(), "hummer");
    SetEnabled(false);
}

void Door090Tuner::Describe(TypeInfo<Door090Tuner>& t) {
    t.Inherit<RoomScript>().Field("switcher", &Door090Tuner::switcher).Field("map", &Door090Tuner::map)
        .Field("key", &Door090Tuner::key).Field("keyboard", &Door090Tuner::keyboard)
        .Method("RotateTuner", &Door090Tuner::RotateTuner);
}

void Door090Tuner::RotateTuner() {
    // The knob works only while the keyboard's local x is below 0, so its position serves as the
    // condition.
    if (!keyboard || keyboard->transform().localPosition().x >= 0 || !map) return;
    Play(&GameManager::sndClick2);
    // With switcher at 1 this tap moves the map aside, turns the knob to -45 and leaves 2; any
    // other value brings the map back and leaves 1.
    bool aside = switcher == 1;
    // The knob is locked for the second the map takes to move, so two moves cannot run against
    // each other.
    EnableCollider(gameObject(), false);
    transform().SetEulerAngles({0, 0, aside ? -45.0f : 0.0f});
    Play(&GameManager::sndPushToInventory);
    Ref<GameObject> knob(gameObject());
    tween::LocalMove(map.Get(), aside ? Vec3{2.7f, 1.05f, 0} : Vec3{2.03f, 0.78f, 0}, 1).OnComplete([knob] {
        if (knob) EnableCollider(knob.Get(), true);
    });
    Vec3 s = map->transform().localScale();
    // Only y is stretched, to 1.3 or back to 1; x and z keep their present scale.
    tween::Scale(map.Get(), Vec3{s.x, aside ? 1.3f : 1.0f, s.z}, 1);
    // With the map aside the keypad is off: it takes taps only with the map back in its place.
    EnableCollider(key.Get(), !aside);
    Tutorial(aside ? 7 : 5);
    switcher = aside ? 2 : 1;
}

void Door090KeyboardEventsHandler::Describe(TypeInfo<Door090KeyboardEventsHandler>& t) {
    t.Inherit<RoomKeyboardEventsHandler>().Field("wires", &Door090KeyboardEventsHandler::wires);
}

void Door090KeyboardEventsHandler::ValidValueEntered() {
    // The wires are hidden before the shared reaction to a correct code.
    if (wires) wires->SetActive(false);
    SetTutorialState(Room(), 0);
    StandardReaction();
}

// The keypad buttons of rooms 87 and 90 are registered here as well, though this code gives them
// no behaviour of their own.
void RegisterRooms086To090(TypeRegistry& r) {
    r.Register<Door086RotateDisk>("Door086RotateDisk");
    r.Register<Door086RotateButton>("Door086RotateButton");
    r.Register<Door086Controller>("Door086Controller");
    r.Register<Door087SlideBasket>("Door087SlideBasket");
    r.Register<Door087PlenkaItem>("Door087PlenkaItem");
    r.Register<Door087Projector>("Door087Projector");
    r.Register<Door087KeyboardButton>("Door087KeyboardButton");
    r.Register<Door087KeyboardEventsHandler>("Door087KeyboardEventsHandler");
    r.Register<Door088HookItem>("Door088HookItem");
    r.Register<Door088SlideChains>("Door088SlideChains");
    r.Register<Door088Stick>("Door088Stick");
    r.Register<Door088Wire>("Door088Wire");
    r.Register<Door088ToolItem>("Door088ToolItem");
    r.Register<Door088Key>("Door088Key");
    r.Register<Door089Lever>("Door089Lever");
    r.Register<Door089Reset>("Door089Reset");
    r.Register<Door089controller>("Door089controller");
    r.Register<Door090Hole>("Door090Hole");
    r.Register<Door090Hummer>("Door090Hummer");
    r.Register<Door090Tuner>("Door090Tuner");
    r.Register<Door090KeyboardButton>("Door090KeyboardButton");
    r.Register<Door090KeyboardEventsHandler>("Door090KeyboardEventsHandler");
}

}  // namespace lumi
