/*
 * Runs the puzzles of rooms 71 to 75 as small components that hand progress to one another through
 * Refs and through the enabled flags of colliders, sprites and scripts. Input comes in through the
 * methods bound in Describe or is polled in Update, and an item is used up only after the door
 * state and the selected item have been checked. Progress is shown by passing step numbers to the
 * tutorial. Each room ends in an OpenThisDoor, which calls SolveRoom with the room number and then
 * disables its own script, while the matching OpenDoorway holds the scene change that clears the
 * way out.
 */
#include "game/rooms/071-075/Rooms071To075.h"

#include <cmath>

#include "engine/core/scene.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/InventoryController.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {

namespace {
// Depth is left out on purpose: AddedGear lays a gear 0.5 in front of its peg, and with z counted
// LiesOn could not get below its 0.1 limit.
float Distance2D(const GameObject* a, const GameObject* b) {
    Vec3 p = a->transform().position(), q = b->transform().position();
    return std::hypot(p.x - q.x, p.y - q.y);
}
}  // namespace

// ---- Room 071 ----

bool Door071ItemGear::LiesOn(const GameObject* gear, const GameObject* peg) {
    return gear && peg && Distance2D(gear, peg) < 0.1f;
}

void Door071ItemGear::Describe(TypeInfo<Door071ItemGear>& t) {
    t.Field("isRight", &Door071ItemGear::isRight).Field("gear", &Door071ItemGear::gear);
}

// The answer is worked out afresh each frame until it is true, so no gear has to report its
// arrival. With no gear assigned LiesOn stays false and the peg is never filled.
void Door071ItemGear::Update() {
    isRight = LiesOn(gear.Get(), gameObject());
    if (!isRight) return;
    // Latched: the peg keeps turning with the chain even if its gear is taken away again.
    EnableCollider(gameObject(), false);
    SetEnabled(false);
}

void Door071Handler::Describe(TypeInfo<Door071Handler>& t) {
    // The cells list is left out because CheckCells fills it at run time. CheckCells is also
    // started by its name in Start, so the string there and the one here must change together.
    t.Inherit<RoomScript>().Field("orange", &Door071Handler::orange).Field("stair", &Door071Handler::stair)
        .Field("switchLevelRegion", &Door071Handler::switchLevelRegion)
        .Field("blue", &Door071Handler::blue).Field("yellow", &Door071Handler::yellow)
        .Field("green", &Door071Handler::green).Field("red", &Door071Handler::red)
        .Field("gears", &Door071Handler::gears)
        .Method("OnDown", &Door071Handler::OnDown).Method("OnRelease", &Door071Handler::OnRelease)
        .Method("CheckCells", &Door071Handler::CheckCells).Method("Tutorial", &Door071Handler::Tutorial)
        .Method("OpenThisDoor", &Door071Handler::OpenThisDoor);
}

void Door071Handler::Start() {
    RoomScript::Start();
    Invoke("CheckCells", 1.5f);
}

// Runs 1.5 seconds after Start. Until then cells is empty and Tutorial simply finds no gear
// waiting in the bar.
void Door071Handler::CheckCells() {
    cells = FindBarCells(gameObject());
}

void Door071Handler::OnDown() {
    isUsed = true;
    Play(&GameManager::sndTouch2);
}

void Door071Handler::OnRelease() { isUsed = false; }

// Works only while the crank is held. It turns the crank, passes the angle along the pegs, and
// lowers the ladder if the chain is complete and the crank turned the right way in this frame.
void Door071Handler::Update() {
    if (!isUsed) return;
    // Read before PointAtPointer changes the angle, so that the comparison further down sees this
    // frame's turn.
    prePos = transform().localEulerAngles().z;
    // The crank's arm points up-left of its angle: pointing it at the finger is ±angle + 110.
    PointAtPointer(gameObject(), 110, mousePosition, angle);
    float z = transform().eulerAngles().z;
    // The chain turns peg by peg from the crank: a peg without its gear stops the rest.
    const Ref<Door071ItemGear>* chain[] = {&blue, &yellow, &green, &red};
    // Neighbouring gears turn opposite ways, so the sign flips at each peg. With the crank at 30
    // degrees blue gets -30, yellow 30, green -30 and red 30, and orange carries on the pattern
    // with -30.
    float sign = -1;
    for (const Ref<Door071ItemGear>* peg : chain) {
        // Leaving the whole method here also skips the orange gear and the ladder, so the ladder
        // cannot move until all four pegs are right.
        if (!*peg || !(*peg)->isRight) return;
        GameObject* p = (*peg)->gameObject();
        p->transform().SetEulerAngles({0, 0, sign * z});
        // The gear lying on its peg turns with it.
        if (GameObject* g = (*peg)->gear.Get(); Door071ItemGear::LiesOn(g, p)) g->transform().SetEulerAngles({0, 0, sign * z});
        sign = -sign;
    }
    if (orange) orange->transform().SetEulerAngles({0, 0, -z});
    if (!stair) return;
    // Only a growing angle lowers the ladder; turning back does not raise it. The step is the
    // frame time, so the speed is one unit a second however fast the crank is spun.
    if (transform().localEulerAngles().z > prePos) {
        Vec3 s = stair->transform().localPosition();
        stair->transform().SetLocalPosition({s.x, s.y - Time::deltaTime, -2});
    }
    // The room is solved at y -0.56 or below. A ladder at 0.5, for example, needs a little over
    // one second of turning in the lowering direction.
    if (stair->transform().localPosition().y > -0.56f) return;
    isUsed = false;
    RoomScript::Tutorial(0);
    Play(&GameManager::sndTick);
    EnableCollider(gameObject(), false);
    OpenThisDoor();
}

// Returns a step only when this gear lies on an unsolved peg where it does not belong. In the
// other cases it returns -1, and for a gear on no unsolved peg it has already shown the general
// hint itself, which a wrong gear found later in the list then replaces.
int Door071Handler::StepForGear(const GameObject* gear) const {
    const std::string& name = gear->name();
    // A wrong gear on an unsolved peg: the guide asks for that gear back (4 blue, 6 yellow, 8 green, 10 red).
    auto back = [&name]() {
        if (name == "BlueGear") return 4;
        if (name == "YellowGear") return 6;
        if (name == "GreenGear") return 8;
        return name == "RedGear" ? 10 : -1;
    };
    // Solved pegs are passed over. If the gear belongs on the unsolved peg it lies on, that peg
    // has just not run its Update yet, so no hint is given.
    const Ref<Door071ItemGear> pegs[] = {blue, yellow, green, red};
    for (const auto& peg : pegs)
        if (peg && !peg->isRight && Door071ItemGear::LiesOn(gear, peg->gameObject()))
            return peg->gear.Get() == gear ? -1 : back();
    // On no unsolved peg: point at the next peg to fill, or at the crank once all four are right.
    int step = 2;
    // The steps build on each other, so the hint stops at the first gap in the order blue, yellow,
    // green, red. With blue and green right but yellow empty, step becomes 5 and stays there, as
    // the green test needs 7.
    if (blue && blue->isRight) {
        step = 5;
        if (yellow && yellow->isRight) step = 7;
        if (step == 7 && green && green->isRight) step = 9;
        if (step == 9 && red && red->isRight) step = 1;
    }
    RoomScript::Tutorial(step);
    return -1;
}

// The first misplaced gear in list order decides the hint. The bar is looked at afterwards, so a
// gear still waiting there overrides that hint.
void Door071Handler::Tutorial() {
    for (const auto& gear : gears) {
        if (!gear) continue;
        int step = StepForGear(gear.Get());
        if (step < 0) continue;
        RoomScript::Tutorial(step);
        break;
    }
    // A gear still waiting in the bar's middle or right cell.
    for (const auto& cell : cells) {
        if (!cell || cell->IsCellEmpty()) continue;
        // The cell is told by its world x: exactly 0 gives step 11, above 0 gives step 12, and a
        // cell to the left changes nothing.
        float x = cell->transform().position().x;
        if (x == 0) RoomScript::Tutorial(11);
        if (x > 0) RoomScript::Tutorial(12);
    }
}

void Door071Handler::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0, 0, -4});
}

void Door071Handler::OpenThisDoor() {
    SolveRoom(controller.Get(), 71, /*resetTutorial=*/false);
    SetEnabled(false);
}

void Door071Items::Describe(TypeInfo<Door071Items>& t) {
    t.Inherit<RoomScript>().Field("handlerController", &Door071Items::handlerController)
        .Field("items", &Door071Items::items)
        .Method("AddedGear", &Door071Items::AddedGear).Method("Delay", &Door071Items::Delay);
}

// Moves the selected item out of the inventory and onto this peg, whether or not it is the right
// gear. Item and cell are both fetched before anything is changed, so a tap with nothing selected
// leaves the scene as it was.
void Door071Items::AddedGear() {
    if (!DoorClosed() || !gameManager || !gameManager->inventoryController) return;
    InventoryController* inventory = gameManager->inventoryController.Get();
    PickedItem* item = inventory->GetActiveItem();
    InventoryCell* cell = inventory->GetActiveCell();
    if (!item || !cell) return;
    GameObject* gear = item->gameObject();
    gear->SetParent(items.Get());
    cell->ExtractItem(false);
    gear->transform().SetLocalScale({1, 1, 1});
    // Just in front of the peg, so a tap on the spot reaches the gear lying there first.
    Vec3 spot = transform().position();
    gear->transform().SetPosition({spot.x, spot.y, spot.z - 0.5f});
    // The selected state is set just for the Click call, which also comes before currentCell is
    // cleared. The state that lasts is STATE_ON_SCENE, set further down.
    item->currentState = PickedItem::STATE_IN_INVENTORY_SELECTED;
    item->Click();
    item->currentCell = nullptr;
    RoomScript::Tutorial(0);
    Play(&GameManager::sndTouch);
    item->currentState = PickedItem::STATE_ON_SCENE;
    // The hint waits a moment because isRight is set in the peg's own Update. Asked for at once,
    // it would still be based on the pegs as they were before this gear.
    Invoke("Delay", 0.1f);
}

void Door071Items::Delay() {
    if (handlerController) handlerController->Tutorial();
}

// ---- Room 072 ----

void Door072DragRigidBody2D::Describe(TypeInfo<Door072DragRigidBody2D>& t) {
    t.Field("isActive", &Door072DragRigidBody2D::isActive).Field("walls", &Door072DragRigidBody2D::walls);
}

void Door072DragRigidBody2D::Start() { rigidBody = GetComponent<Rigidbody2D>(); }

void Door072DragRigidBody2D::Update() {
    // Inert while the room waits behind the door: it wakes only once it is the room being played.
    if (!isActive) {
        GameManager* gm = GameManager::Instance;
        // Not during the zoom in either: the room is still growing to its size.
        if (!gm || gm->GetActiveRoomId() != 72 || gm->gameState != GameManager::STATE_READY) return;
        isActive = true;
        // The walls come on before the handle's body turns dynamic, so the handle has something to
        // rest against when it starts to move.
        for (auto& wall : walls)
            if (wall) wall->SetEnabled(true);
        if (rigidBody) rigidBody->SetBodyType(BodyType::Dynamic);
    }
    Vec3 a = Input::Get().acceleration();
    // The tilt is read each frame and pushes the handle with twice its x and y. This goes on until
    // Door072HandleController disables the script.
    if (rigidBody) rigidBody->AddForce({2 * a.x, 2 * a.y});
}

void Door072HandleController::Describe(TypeInfo<Door072HandleController>& t) {
    t.Inherit<RoomScript>().Field("handle", &Door072HandleController::handle).Field("board", &Door072HandleController::board)
        .Field("isActive", &Door072HandleController::isActive)
        .Method("OpenThisDoor", &Door072HandleController::OpenThisDoor);
}

// Waits for the handle to come within 0.2 of this slot, then fixes it in place. Both positions are
// local, so the distance is meaningful only while the two objects share a parent space.
void Door072HandleController::Update() {
    if (!handle) return;
    Vec3 p = transform().localPosition(), h = handle->transform().localPosition();
    if (std::hypot(p.x - h.x, p.y - h.y) >= 0.2f) return;
    // The tilt script, the collider and the moving body are all switched off before the handle is
    // placed, so that no force or contact shifts it out of the slot again.
    if (auto* drag = handle->GetComponent<Door072DragRigidBody2D>()) drag->SetEnabled(false);
    EnableCollider(handle.Get(), false);
    if (auto* body = handle->GetComponent<Rigidbody2D>()) body->SetBodyType(BodyType::Static);
    handle->transform().SetLocalPosition({0, 0, -1});
    // With isActive already set, the handle is still put in place but the room is not solved a
    // second time.
    if (isActive) return;
    isActive = true;
    OpenThisDoor();
}

void Door072HandleController::OpenThisDoor() {
    SolveRoom(controller.Get(), 72, /*resetTutorial=*/false);
    SetEnabled(false);
}

// The socket is the door's lock and the knob in it the door's handle: they go with the door, as the
// door fades, and the shelf across the doorway drops to the floor below it, so the doorway is clear.
void Door072HandleController::OpenDoorway() {
    if (board) tween::LocalMoveY(board.Get(), BOARD_ON_THE_FLOOR, 0.4f).SetEase(Ease::InQuad);
    for (GameObject* part : {gameObject(), handle.Get()}) {
        auto* sprite = part ? part->GetComponent<SpriteRenderer>() : nullptr;
        if (!sprite) continue;
        Ref<GameObject> gone(part);
        // The fade lasts a second and the object may be gone by its end, so the callback holds a
        // Ref and tests it instead of keeping the bare pointer.
        tween::Fade(sprite, 0, 1).OnComplete([gone] {
            if (gone) gone->SetActive(false);
        });
    }
}

// ---- Room 073 ----

void Door073Screw::Describe(TypeInfo<Door073Screw>& t) {
    t.Inherit<RoomScript>().Field("nextCollider", &Door073Screw::nextCollider)
        .Field("screwController", &Door073Screw::screwController).Field("anim", &Door073Screw::anim)
        .Method("Screw", &Door073Screw::Screw);
}

// One hole takes two taps with different items. While its sprite is hidden it accepts the screw;
// once the sprite shows, it accepts the key. The first stage returns early, so a single tap cannot
// do both.
void Door073Screw::Screw() {
    // The binding reaches a tightened (disabled) hole too.
    if (!DoorClosed()) return;
    auto* screw = GetComponent<SpriteRenderer>();
    if (!screw) return;
    if (!screw->enabled() && UsingSelectedItem("ScrewItem")) {
        Play(&GameManager::sndTouch);
        ConsumeSelectedItem();
        screw->SetEnabled(true);
        // At most the first two entries are switched on; further ones in the list are ignored.
        for (size_t i = 0; i < nextCollider.size() && i < 2; ++i) EnableCollider(nextCollider[i].Get(), true);
        Tutorial(anim);
        return;
    }
    PickedItem* key = screw->enabled() ? UsingSelectedItem("KeyItem") : nullptr;
    if (!key) return;
    Play(&GameManager::sndTouch);
    // Must come before CheckScrew, which takes a disabled collider as the sign that a screw is
    // tight.
    EnableCollider(gameObject(), false);
    // The key is only deselected, not consumed, because the other screw needs it too.
    key->Deselect();
    // A quarter turn shows the screw going tight.
    tween::RotateZ(gameObject(), -90, 0.3f);
    if (screwController) screwController->CheckScrew();
    SetEnabled(false);
}

void Door073ScrewController::Describe(TypeInfo<Door073ScrewController>& t) {
    t.Inherit<RoomScript>().Field("screw1", &Door073ScrewController::screw1).Field("screw2", &Door073ScrewController::screw2)
        .Field("pedalMechanismItem", &Door073ScrewController::pedalMechanismItem)
        .Field("keyItem", &Door073ScrewController::keyItem).Method("CheckScrew", &Door073ScrewController::CheckScrew);
}

void Door073ScrewController::CheckScrew() {
    // A hole that is unset or has no collider counts as loose, so the pedal mechanism stays locked
    // in that case.
    auto tight = [](const Ref<GameObject>& hole) {
        auto* c = hole ? hole->GetComponent<Collider2D>() : nullptr;
        return c && !c->enabled();
    };
    PickedItem* key = keyItem ? keyItem->GetComponent<PickedItem>() : nullptr;
    Tutorial(4);
    // The key is asked for again, now for the screw still loose.
    if (key) key->stateOnSelect = tight(screw1) ? 7 : 5;
    // After the first screw the method ends here with step 4 showing. If that was screw1, the key
    // now leads to step 7, otherwise to step 5. After the second screw, step 9 replaces step 4.
    if (!tight(screw1) || !tight(screw2)) return;
    if (gameManager && gameManager->inventoryController) gameManager->inventoryController->CleanUp();
    Tutorial(9);
    EnableCollider(pedalMechanismItem.Get(), true);
}

void Door073Items::Describe(TypeInfo<Door073Items>& t) {
    t.Inherit<FlaggedFingerFollow>().Field("obj", &Door073Items::obj).Field("nextCollider", &Door073Items::nextCollider)
        .Field("anim", &Door073Items::anim);
}

// The resting place is kept, depth included, so that a part let go too early can return to it.
void Door073Items::Start() {
    FlaggedFingerFollow::Start();
    pos = transform().localPosition();
}

FollowRules Door073Items::Rules() const {
    return FollowRules::Plane({.min = {-2.1f, -2.4f}, .max = {2.1f, 2.4f}});
}

// Measured in world space without depth, since OnButtonDown moves the dragged part to another z.
// Without a target the part never arrives.
bool Door073Items::ReachedEnd() const { return obj && Distance2D(gameObject(), obj.Get()) < 0.5f; }

// The dragged part is not moved onto its target. It is hidden, and the sprite already waiting at
// the target is shown in its place, after which the next part can be taken.
void Door073Items::Complete() {
    ButtonRelease();
    if (gameManager) PlayOnce(gameManager->sndClick);
    gameObject()->SetActive(false);
    ShowRenderer(obj.Get(), true);
    EnableCollider(nextCollider.Get(), true);
    SetTutorialState(controller.Get(), anim);
}

void Door073Items::OnButtonDown() {
    if (gameManager) PlayOnce(gameManager->sndClick);
    Vec3 p = transform().localPosition();
    // Brought to z -4 while held; x and y stay as they are. OnButtonRelease undoes this by
    // restoring the saved position.
    transform().SetLocalPosition({p.x, p.y, -4});
}

void Door073Items::OnButtonRelease() { transform().SetLocalPosition(pos); }

void Door073Nacelle::Describe(TypeInfo<Door073Nacelle>& t) {
    t.Inherit<RoomScript>().Field("switchLevelRegion", &Door073Nacelle::switchLevelRegion)
        .Method("Click", &Door073Nacelle::Click).Method("OpenThisDoor", &Door073Nacelle::OpenThisDoor);
}

void Door073Nacelle::Click() {
    Tutorial(0);
    OpenThisDoor();
}

void Door073Nacelle::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0.06f, 0.45f, -4});
}

void Door073Nacelle::OpenThisDoor() {
    SolveRoom(controller.Get(), 73, /*resetTutorial=*/false);
    SetEnabled(false);
}

// ---- Room 074 ----

void Door074Hook::Describe(TypeInfo<Door074Hook>& t) {
    t.Inherit<RoomScript>().Field("screw", &Door074Hook::screw).Method("AddedHook", &Door074Hook::AddedHook);
}

// The hook's sprite is shown here and the screw's collider is switched on, so the screw can be
// reached only after the hook is in place.
void Door074Hook::AddedHook() {
    if (!DoorClosed() || !UsingSelectedItem("HookItem")) return;
    Play(&GameManager::sndTouch);
    ConsumeSelectedItem();
    Tutorial(4);
    ShowRenderer(gameObject(), true);
    EnableCollider(screw.Get(), true);
    SetEnabled(false);
}

void Door074BallInHandle::Describe(TypeInfo<Door074BallInHandle>& t) {
    t.Inherit<RoomScript>().Method("AddedBall", &Door074BallInHandle::AddedBall);
}

void Door074BallInHandle::AddedBall() {
    if (!DoorClosed() || !UsingSelectedItem("BallInBox")) return;
    ConsumeSelectedItem();
    Play(&GameManager::sndTouch);
    Tutorial(10);
    ShowRenderer(gameObject(), true);
    SetEnabled(false);
}

void Door074Handle::Describe(TypeInfo<Door074Handle>& t) {
    t.Inherit<RoomScript>().Field("ballItem", &Door074Handle::ballItem).Field("ball", &Door074Handle::ball)
        .Field("ballInBox", &Door074Handle::ballInBox).Field("chain", &Door074Handle::chain)
        .Field("capOnChain", &Door074Handle::capOnChain).Field("cap", &Door074Handle::cap)
        .Field("switchLevelRegion", &Door074Handle::switchLevelRegion).Field("isUsedbottom", &Door074Handle::isUsedbottom)
        .Method("OnDown", &Door074Handle::OnDown).Method("OnClick", &Door074Handle::OnClick)
        .Method("OnRelease", &Door074Handle::OnRelease).Method("OpenThisDoor", &Door074Handle::OpenThisDoor);
}

// Both flags are needed: the sprite is shown once AddedBall has run, and the collider is switched
// off again when the chain has come back up.
bool Door074Handle::BallInCrank() const {
    auto* c = ball ? ball->GetComponent<Collider2D>() : nullptr;
    auto* s = ball ? ball->GetComponent<SpriteRenderer>() : nullptr;
    return c && c->enabled() && s && s->enabled();
}

void Door074Handle::OnDown() {
    if (!DoorClosed()) return;
    // The ball untouched on its holder, or sitting in the crank; while it is in the bar the crank is stuck.
    bool ballUntouched = ballItem && ballItem->transform().localScale().y == 1;
    if (!ballUntouched && !BallInCrank()) return;
    // With the screw selected, the press fits it and returns without starting a turn. It also
    // makes the ball item usable and opens the box for it, so the ball's route begins here.
    if (UsingSelectedItem("Screw")) {
        Play(&GameManager::sndTouch);
        ConsumeSelectedItem();
        if (auto* item = ballItem ? ballItem->GetComponent<PickedItem>() : nullptr) item->SetEnabled(true);
        EnableCollider(ballInBox.Get(), true);
        // The guide moves on to the ball the crank has let go of.
        Tutorial(12);
        return;
    }
    isUsed = true;
    Play(&GameManager::sndTouch2);
}

// A tap on the crank is passed to the ball's slot. AddedBall checks the door and the selected item
// itself, so other taps change nothing.
void Door074Handle::OnClick() {
    if (auto* slot = ball ? ball->GetComponent<Door074BallInHandle>() : nullptr) slot->AddedBall();
}

void Door074Handle::OnRelease() { isUsed = false; }

// The crank follows the finger even when it is empty, but the chain moves only while the ball's
// sprite shows. The chain has to reach the bottom to take the cap, then the top to solve the room.
void Door074Handle::Update() {
    if (!isUsed) return;
    prePos = transform().localEulerAngles().z;
    // The crank's arm hangs down at rest: pointing it at the finger is ±angle + 90.
    PointAtPointer(gameObject(), 90, mousePosition, angle);
    auto* ballShown = ball ? ball->GetComponent<SpriteRenderer>() : nullptr;
    if (!chain || !ballShown || !ballShown->enabled()) return;
    Transform& c = chain->transform();
    float z = transform().localEulerAngles().z;
    Vec3 p = c.localPosition();
    // A growing angle lowers the chain and a shrinking one raises it, one unit a second either
    // way. An unchanged angle leaves it still, which the arrival tests below depend on.
    if (z > prePos) c.SetLocalPosition({p.x, p.y - Time::deltaTime, 0});
    if (z < prePos) c.SetLocalPosition({p.x, p.y + Time::deltaTime, 0});
    p = c.localPosition();
    // At a bound the chain is held there; it counts as arrived in a held frame that leaves it resting.
    if (p.y > 4.3f) {
        c.SetLocalPosition({p.x, 4.3f, 0});
    } else if (p.y < 0.95f) {
        // Suppose y is 0.96 and the frame takes 0.02 seconds: y becomes 0.94 and is set back to
        // 0.95. If the crank is held still in the next frame, y reads exactly 0.95 and the bottom
        // counts as reached.
        c.SetLocalPosition({p.x, 0.95f, 0});
    } else if (p.y <= 0.95f && !isUsedbottom) {
        // Latched so that the cap is picked up only once, though the chain may rest at the bottom
        // for many frames.
        isUsedbottom = true;
        Tutorial(11);
        if (cap) cap->SetActive(false);
        if (capOnChain) capOnChain->SetActive(true);
        Play(&GameManager::sndTick);
    } else if (p.y >= 4.3f && capOnChain && capOnChain->activeSelf()) {
        // Being at the top is not enough: capOnChain must be active, and the code above activates
        // it only at the bottom.
        Tutorial(0);
        isUsed = false;
        EnableCollider(ball.Get(), false);
        OpenThisDoor();
    }
}

void Door074Handle::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0.06f, -1.8f, 0});
}

void Door074Handle::OpenThisDoor() {
    SolveRoom(controller.Get(), 74, /*resetTutorial=*/false);
    SetEnabled(false);
}

void Door074BallInBox::Describe(TypeInfo<Door074BallInBox>& t) {
    t.Inherit<FingerFollow>().Field("box", &Door074BallInBox::box).Field("button", &Door074BallInBox::button)
        .Method("AddedBall", &Door074BallInBox::AddedBall);
}

// Bound as a method, so it can run while the script itself is still switched off. The cup's own
// sprite tells whether the ball is already in, and a second ball is refused.
void Door074BallInBox::AddedBall() {
    GameManager* gm = FindGameManager(this);
    auto* cup = GetComponent<SpriteRenderer>();
    if (!gm || gm->GetDoorState() != GameManager::STATE_DOOR_CLOSED || !cup || cup->enabled()) return;
    if (!UsingSelectedItem("BallItem")) return;
    ConsumeSelectedItem();
    PlayOnce(gm->sndClick2);
    SetTutorialState(controller.Get(), 7);
    cup->SetEnabled(true);
    SetEnabled(true);
}

FollowRules Door074BallInBox::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = -0.69f, .clampPosition = {-0.69f, 0, 0},
                               .endAt = -0.25f, .restAt = 0.17f, .restTime = 0.3f});
}

void Door074BallInBox::OnButtonDown() {
    if (gameManager) PlayOnce(gameManager->sndClick);
}

// Ends the drag and slides the cup to its resting x of 0.17. The box moves and the button appears
// only when that slide is over.
void Door074BallInBox::Complete() {
    Ref<Door074BallInBox> self(this);
    tween::LocalMoveX(gameObject(), 0.17f, 0.3f).OnComplete([self] {
        if (!self) return;
        SetTutorialState(self->controller.Get(), 8);
        if (self->gameManager) PlayOnce(self->gameManager->sndClick);
        if (self->box) self->box->transform().SetLocalPosition({1.95f, -1.55f, 0});
        if (self->button) self->button->SetActive(true);
    });
    // Done at once and not in the callback, so the finger cannot pull the cup about while the
    // tween moves it.
    SetEnabled(false);
}

void Door074Button::Describe(TypeInfo<Door074Button>& t) {
    t.Inherit<FingerFollow>().Field("ballInBox", &Door074Button::ballInBox);
}

FollowRules Door074Button::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = -0.83f, .clampPosition = {-0.82f, 0, 0},
                               .endAt = -0.4f, .restAt = 0.2f});
}

// Only x is corrected, and y and z are kept. At x -0.9, for example, the button goes to -0.82,
// which is inside the -0.83 limit, so the next frame does not correct it again.
void Door074Button::ApplyClamp() {
    Vec3 p = transform().localPosition();
    // Pushed back past its start it is put a hair inside it.
    if (p.x < -0.83f) transform().SetLocalPosition({-0.82f, p.y, p.z});
}

// The drag is ended and the collider switched off, so the button works only once. The ball's item
// is enabled here because OnTweenEnd clicks it.
void Door074Button::OnCompleteStart() {
    ButtonRelease();
    EnableCollider(gameObject(), false);
    if (auto* item = ballInBox ? ballInBox->GetComponent<PickedItem>() : nullptr) item->SetEnabled(true);
}

void Door074Button::OnTweenEnd() {
    if (auto* item = ballInBox ? ballInBox->GetComponent<PickedItem>() : nullptr) item->Click();
    SetTutorialState(controller.Get(), 2);
    if (gameManager) PlayOnce(gameManager->sndBeep);
}

// ---- Room 075 ----

void Door075Instrument::Describe(TypeInfo<Door075Instrument>& t) {
    t.Inherit<RoomScript>().Field("insctumentController", &Door075Instrument::insctumentController)
        .Method("AddedInstrument", &Door075Instrument::AddedInstrument);
}

// The object's name doubles as the item id, so renaming a spot in the scene changes which tool it
// accepts.
void Door075Instrument::AddedInstrument() {
    // The spot is named as the tool that belongs there.
    if (!DoorClosed() || !UsingSelectedItem(gameObject()->name())) return;
    Play(&GameManager::sndTouch);
    ConsumeSelectedItem();
    ShowRenderer(gameObject(), true);
    EnableCollider(gameObject(), false);
    // Called after the sprite is shown, because the controller counts a tool as hung when its
    // sprite is enabled.
    if (insctumentController) insctumentController->CheckInstrument();
    SetEnabled(false);
}

void Door075InstrumentController::Describe(TypeInfo<Door075InstrumentController>& t) {
    t.Inherit<RoomScript>().Field("instruments", &Door075InstrumentController::instruments)
        .Field("oldman", &Door075InstrumentController::oldman)
        .Field("switchLevelRegion", &Door075InstrumentController::switchLevelRegion)
        .Method("CheckInstrument", &Door075InstrumentController::CheckInstrument)
        .Method("OpenThisDoor", &Door075InstrumentController::OpenThisDoor);
}

// Goes through all five spots after each tool is hung and solves the room when none is missing.
// OpenThisDoor disables the script, so the guard above the loop lets the room be solved only once.
void Door075InstrumentController::CheckInstrument() {
    if (!enabled()) return;
    auto shown = [this](size_t i) {
        auto* s = i < instruments.size() && instruments[i] ? instruments[i]->GetComponent<SpriteRenderer>() : nullptr;
        return s && s->enabled();
    };
    // The guide points at the first tool in hint order still missing from its outline.
    static constexpr int STEP[] = {1, 4, 6, 8, 10};
    for (size_t i = 0; i < 5; ++i) {
        // The step is set before the test, so the last one set belongs to the missing tool. With
        // the first two hung and the third missing, the steps run 1, 4, 6 and stop at 6. A list
        // shorter than five never gets past its end.
        Tutorial(STEP[i]);
        if (!shown(i)) return;
    }
    Tutorial(0);
    if (oldman) oldman->SetActive(false);
    OpenThisDoor();
}

void Door075InstrumentController::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({-0.9f, -0.28f, -1});
}

void Door075InstrumentController::OpenThisDoor() {
    SolveRoom(controller.Get(), 75, /*resetTutorial=*/false);
    SetEnabled(false);
}

void Door075HummerItem::Describe(TypeInfo<Door075HummerItem>& t) { t.Method("OnRelease", &Door075HummerItem::OnRelease); }

// The sprite is swapped on the first release that gets through, and the script then switches
// itself off.
void Door075HummerItem::OnRelease() {
    if (TapStoppedWhileOff(*this)) return;
    SetSprite(gameObject(), "hammer_2");
    SetEnabled(false);
}

// Each component is registered under its exact class name, so a class added to these rooms needs a
// line here as well.
void RegisterRooms071To075(TypeRegistry& r) {
    r.Register<Door071ItemGear>("Door071ItemGear");
    r.Register<Door071Handler>("Door071Handler");
    r.Register<Door071Items>("Door071Items");
    r.Register<Door072DragRigidBody2D>("Door072DragRigidBody2D");
    r.Register<Door072HandleController>("Door072HandleController");
    r.Register<Door073Screw>("Door073Screw");
    r.Register<Door073ScrewController>("Door073ScrewController");
    r.Register<Door073Items>("Door073Items");
    r.Register<Door073Nacelle>("Door073Nacelle");
    r.Register<Door074Hook>("Door074Hook");
    r.Register<Door074BallInHandle>("Door074BallInHandle");
    r.Register<Door074Handle>("Door074Handle");
    r.Register<Door074BallInBox>("Door074BallInBox");
    r.Register<Door074Button>("Door074Button");
    r.Register<Door075Instrument>("Door075Instrument");
    r.Register<Door075InstrumentController>("Door075InstrumentController");
    r.Register<Door075HummerItem>("Door075HummerItem");
}

}  // namespace lumi
