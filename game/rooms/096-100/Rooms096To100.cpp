/*
 * Turns drags, taps and holds in rooms 97 to 100 into puzzle state, tests that state, and starts
 * the opening when it fits. Dragged tiles and bushes build on FingerFollow's hooks, while the
 * other puzzles answer taps through methods exposed in Describe. In rooms 97 to 99 the last step
 * goes to SolveRoom with the room's number; room 100 parts its door halves and triggers an
 * animator itself. Puzzle state changes at once and tweens catch up, so tests read stored ids and
 * cells, not positions on screen. Tween callbacks hold Ref copies of what they need instead of the
 * component that started them.
 */
#include "game/rooms/096-100/Rooms096To100.h"

#include <array>
#include <cmath>

#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {

namespace {
// The tiles and bushes derive from FingerFollow, not RoomScript, so they play clips through this
// instead of RoomScript's Play. With no manager the call is silent.
void PlayClip(const GameManager* gm, std::string GameManager::*clip) {
    if (gm) PlayOnce((*gm).*clip);
}
// Drops z, so a carried tile raised to z -1 is still compared flat with the ones lying on the
// board.
Vec2 LocalXY(const GameObject* o) {
    Vec3 p = o->transform().localPosition();
    return {p.x, p.y};
}
}  // namespace

// ---- Room 097 ----

void Door097Cell::Describe(TypeInfo<Door097Cell>& t) { t.Field("currentItem", &Door097Cell::currentItem); }

// startPos, startCell and startItem are left out because StartPos fills them at run time.
void Door097Item::Describe(TypeInfo<Door097Item>& t) {
    t.Inherit<FingerFollow>().Field("cellsController", &Door097Item::cellsController).Field("cell", &Door097Item::cell)
        .Field("items", &Door097Item::items).Field("id", &Door097Item::id);
}

// The tile keeps to the board.
FollowRules Door097Item::Rules() const { return FollowRules::Plane({.min = {-1.3f, -1.2f}, .max = {1.3f, 1.3f}}); }

void Door097Item::Start() {
    FingerFollow::Start();
    StartPos();
}

// Takes wherever the tile lies now as its home, so it must run while the tile is at rest. CheckPos
// repeats it after each swap, which makes the swapped places the new homes.
void Door097Item::StartPos() {
    startPos = LocalXY(gameObject());
    startItem = this;
    startCell = cell;
}

// Setting z to 0 also undoes the lift given in OnButtonDown.
void Door097Item::SetRest(Vec2 p) { transform().SetLocalPosition({p.x, p.y, 0}); }

void Door097Item::OnButtonDown() {
    PlayClip(gameManager.Get(), &GameManager::sndClick);
    Vec3 p = transform().localPosition();
    transform().SetLocalPosition({p.x, p.y, -1});  // in front of the other tiles while it is carried
}

// Returns the first tile in list order within SWAP_DISTANCE, not the nearest one. The controller's
// list is preferred; the tile's own list serves when there is no controller.
Door097Item* Door097Item::DroppedOn() const {
    Vec2 here = LocalXY(gameObject());
    const auto& all = cellsController ? cellsController->items : items;
    for (const Ref<Door097Item>& other : all) {
        // A tile recognises itself by object name, so the tiles need distinct names: two sharing
        // one would not swap with each other.
        if (!other || other->gameObject()->name() == gameObject()->name()) continue;
        Vec2 there = LocalXY(other->gameObject());
        if (std::hypot(there.x - here.x, there.y - here.y) <= SWAP_DISTANCE) return other.Get();
    }
    return nullptr;
}

// Dropped on nothing, the tile goes home. Otherwise the two exchange places, then cells, and
// CheckPos records the result. From the start, dropping 7 (cell 0) on 2 (cell 1) leaves 2 in cell
// 0 and 7 in cell 1, so the row reads 2, 7, 6.
void Door097Item::OnButtonRelease() {
    PlayClip(gameManager.Get(), &GameManager::sndClick);
    Door097Item* other = DroppedOn();
    if (!other) {
        SetRest(startPos);
        return;
    }
    SetRest(other->startPos);
    other->SetRest(startPos);
    // Both cells are updated while each tile's cell still names its old square; reassigning cell
    // first would write the tiles back into the wrong squares.
    if (cell) cell->currentItem = other;
    if (other->cell) other->cell->currentItem = this;
    Ref<Door097Cell> mine = startCell;
    cell = other->startCell;
    other->cell = mine;
    if (cellsController) cellsController->CheckPos();
    // CheckPos has by now moved startPos of the listed tiles to their new places, so this keeps
    // the tile where the swap put it.
    SetRest(startPos);
}

void Door097CellsController::Describe(TypeInfo<Door097CellsController>& t) {
    t.Inherit<RoomScript>().Field("cells", &Door097CellsController::cells).Field("items", &Door097CellsController::items);
}

// Homes are renewed before the test, so the next drag starts from the new layout whether or not
// the square is solved.
void Door097CellsController::CheckPos() {
    for (const Ref<Door097Item>& item : items)
        if (item) item->StartPos();
    CheckCombination();
}

// A missing cell or tile gives 0 instead of being skipped, which keeps the later numbers at their
// right index.
std::vector<int> Door097CellsController::Numbers() const {
    std::vector<int> n;
    for (const Ref<Door097Cell>& c : cells) n.push_back(c && c->currentItem ? c->currentItem->id : 0);
    return n;
}

// Tests sums alone, so any magic arrangement passes, not just the guide's. Following the guide
// gives 2 7 6 / 9 5 1 / 4 3 8: the right column is 6 + 1 + 8 and a diagonal 2 + 5 + 8, both 15.
// The size test also protects the fixed indices below.
bool Door097CellsController::IsMagic(const std::vector<int>& n) {
    if (n.size() != 9) return false;
    static constexpr std::array<std::array<int, 3>, 8> LINES = {{
        {0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6}, {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {6, 4, 2},
    }};
    for (const auto& l : LINES)
        if (n[l[0]] + n[l[1]] + n[l[2]] != 15) return false;
    return true;
}

void Door097CellsController::CheckCombination() {
    std::vector<int> n = Numbers();
    if (!IsMagic(n)) {
        // The guide's two swaps from the start: 7 with 2 along the top, then 8 with 1 down the right;
        // any other arrangement points at the bubble with the rule and the example on the wall.
        static const std::vector<int> AFTER_FIRST = {2, 7, 6, 9, 5, 8, 4, 3, 1};
        static const std::vector<int> START = {7, 2, 6, 9, 5, 8, 4, 3, 1};
        Tutorial(n == START ? 1 : n == AFTER_FIRST ? 2 : 3);
        return;
    }
    SolveRoom(controller.Get(), 97);
}

// Colliders go off before the one-second fade, so a vanishing tile can't be picked up. Number
// labels sit on child objects and need their own fade.
void Door097CellsController::OpenDoorway() {
    for (const Ref<Door097Item>& item : items) {
        if (!item) continue;
        EnableCollider(item->gameObject(), false);
        if (auto* shown = item->GetComponent<SpriteRenderer>()) tween::Fade(shown, 0, 1);
        for (GameObject* child : item->gameObject()->Children())
            if (auto* label = child->GetComponent<TextLabel>()) tween::Fade(label, 0, 1);
    }
    // The board they lay on goes with them: the door is behind it.
    GameObject* board = !items.empty() && items[0] ? items[0]->gameObject()->parent() : nullptr;
    // The board is found as the first tile's parent; with no first tile there is nothing more to
    // fade.
    if (auto* shown = board ? board->GetComponent<SpriteRenderer>() : nullptr) tween::Fade(shown, 0, 1);
}

// ---- Room 098 ----

void Door098Bush::Describe(TypeInfo<Door098Bush>& t) { t.Inherit<FingerFollow>().Field("obj", &Door098Bush::obj); }

// The side is read from the current x, with 0 counting as left. The clamps of 1.3 and -1.8 lie on
// opposite sides of zero, which keeps the two bushes apart.
bool Door098Bush::IsRight() const { return transform().localPosition().x > 0; }

// World x follows the finger; the side's own clamp and end are below.
FollowRules Door098Bush::Rules() const {
    FollowRules r;
    r.axis = FollowAxis::X;
    r.clamp = false;
    return r;
}

// Limits the inward side alone: a right bush at 1.0 is put back to 1.3, while outward movement
// stays free so that it can reach its end.
void Door098Bush::ApplyClamp() {
    Vec3 p = transform().localPosition();
    if (IsRight() && p.x < 1.3f) transform().SetLocalPosition({1.3f, p.y, p.z});
    if (!IsRight() && p.x > -1.8f) transform().SetLocalPosition({-1.8f, p.y, p.z});
}

// The left bush completes anywhere between -2.5 and its clamp at -1.8, that is at once: it only has to
// be taken. The right one has to be pushed past 2.3.
bool Door098Bush::ReachedEnd() const {
    float x = transform().localPosition().x;
    return x > 0 ? x > 2.3f : x > -2.5f;
}

// Once the door is no longer closed, or without a manager, the grab is released at once so the
// bush isn't dragged.
void Door098Bush::OnButtonDown() {
    if (!gameManager || gameManager->GetDoorState() != GameManager::STATE_DOOR_CLOSED) {
        ButtonRelease();
        return;
    }
    PlayClip(gameManager.Get(), &GameManager::sndClick);
}

void Door098Bush::Complete() {
    bool right = IsRight();
    SetTutorialState(controller.Get(), 0);
    PlayClip(gameManager.Get(), &GameManager::sndPushToInventory);
    Ref<RoomController> room = controller;
    Ref<GameObject> hidden = obj;
    // The hidden object becomes tappable when the half-second slide ends, so it can't be taken
    // while the bush still covers it.
    tween::LocalMoveX(gameObject(), right ? 2.8f : -3.3f, 0.5f).OnComplete([room, hidden, right] {
        SetTutorialState(room.Get(), right ? 2 : 3);
        EnableCollider(hidden.Get(), true);
    });
    // Switched off without waiting for the slide, so the finger can't take hold of the bush again
    // while the tween moves it.
    EnableCollider(gameObject(), false);
    SetEnabled(false);
}

void Door098Sand::Describe(TypeInfo<Door098Sand>& t) {
    t.Inherit<RoomScript>().Field("bucket", &Door098Sand::bucket).Field("fire", &Door098Sand::fire)
        .Method("Sand", &Door098Sand::Sand);
}

// Needs the shovel selected and uses it up. The bucket and the fire become tappable together, but
// Fire still asks for the bucket as the selected item.
void Door098Sand::Sand() {
    if (!DoorClosed() || !UsingSelectedItem("Shovel")) return;
    Play(&GameManager::sndTouch);
    ConsumeSelectedItem();
    Tutorial(6);
    SetSprite(bucket.Get(), "vedro_pesok");
    EnableCollider(bucket.Get(), true);
    EnableCollider(fire.Get(), true);
    SetEnabled(false);
}

void Door098Fire::Describe(TypeInfo<Door098Fire>& t) {
    t.Inherit<RoomScript>().Field("switchLevelRegion", &Door098Fire::switchLevelRegion).Field("smoke", &Door098Fire::smoke)
        .Method("Fire", &Door098Fire::Fire);
}

void Door098Fire::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0, 0, 0});
}

// Input is shut off at once while SolveRoom waits for the flames to fade. Without a sprite there
// is no fade to wait for, so the room is solved directly.
void Door098Fire::Fire() {
    if (!DoorClosed() || !UsingSelectedItem("Bucket")) return;
    Play(&GameManager::sndTouch);
    ConsumeSelectedItem();
    Tutorial(0);
    Puff(smoke.Get(), 24);
    EnableCollider(gameObject(), false);
    Ref<RoomController> room = controller;
    auto out = [room] { SolveRoom(room.Get(), 98); };
    if (auto* flames = GetComponent<SpriteRenderer>()) {
        tween::Fade(flames, 0, 1).OnComplete(out);
    } else {
        out();
    }
    SetEnabled(false);
}

// ---- Room 099 ----

void Door099Cargo::Describe(TypeInfo<Door099Cargo>& t) {
    t.Field("id", &Door099Cargo::id).Method("MoveCargo", &Door099Cargo::MoveCargo);
}

// Steps outside 1 to 4 leave the weight alone. Step 3 slides it to y 2.1 and sets id to 3
// immediately, so id tells where the weight is heading, not where it is drawn.
void Door099Cargo::MoveCargo(int step) {
    static constexpr float HEIGHTS[] = {2.5f, 2.32f, 2.1f, 1.77f};
    if (step < 1 || step > LOWEST) return;
    tween::LocalMoveY(gameObject(), HEIGHTS[step - 1], 0.5f);
    id = step;
}

// Wheel1 at position 1 turns to 270, sends its weights to steps 1, 2 and 3, and goes on to
// position 2; position 4 leads back to 1. A position out of range uses the fourth row. The table
// is static, so the returned reference stays valid.
const Door099Whell::Step& Door099Whell::StepFor(const std::string& wheelName, int position) {
    // Rows by position 1-4; a 0 weight step leaves that weight where it is.
    static constexpr Step WHEELS[4][4] = {
        {{270, {1, 2, 3}, 2}, {180, {4, 3, 1}, 3}, {90, {1, 4, 4}, 4}, {0, {3, 3, 3}, 1}},
        {{270, {1, 2, 0}, 2}, {180, {3, 3, 0}, 3}, {90, {2, 4, 0}, 4}, {0, {4, 3, 0}, 1}},
        {{270, {1, 0, 0}, 2}, {180, {4, 0, 0}, 3}, {90, {2, 0, 0}, 4}, {0, {3, 0, 0}, 1}},
        {{270, {3, 2, 0}, 2}, {180, {2, 1, 0}, 3}, {90, {1, 2, 0}, 4}, {0, {3, 1, 0}, 1}},
    };
    int wheel = wheelName == "Wheel1" ? 0 : wheelName == "Wheel2" ? 1 : wheelName == "Wheel3" ? 2 : 3;
    int row = position >= 1 && position <= 4 ? position - 1 : 3;
    return WHEELS[wheel][row];
}

void Door099Whell::Describe(TypeInfo<Door099Whell>& t) {
    t.Inherit<RoomScript>().Field("cargo", &Door099Whell::cargo).Field("switcher", &Door099Whell::switcher)
        .Field("cargoController", &Door099Whell::cargoController).Method("RotateWheel", &Door099Whell::RotateWheel);
}

// Makes one turn without sound, which lays out the weights and brings up the first hint. A wheel
// set to position 1 is therefore at 2 before the first tap.
void Door099Whell::Start() {
    RoomScript::Start();
    Turn();
}

// The collider stays off until Turn's tween ends, so taps on one wheel can't overlap. Other wheels
// can still be turned meanwhile.
void Door099Whell::RotateWheel() {
    EnableCollider(gameObject(), false);
    Play(&GameManager::sndClick2);
    Turn();
}

// Weights and position change now, but CheckCargos runs half a second later, when the wheel stops.
// It then sees whatever other wheels have changed in the meantime.
void Door099Whell::Turn() {
    const Step& s = StepFor(gameObject()->name(), switcher);
    Ref<GameObject> self(gameObject());
    Ref<Door099CargoController> check = cargoController;
    tween::RotateZ(gameObject(), s.angle, 0.5f).OnComplete([self, check] {
        EnableCollider(self.Get(), true);
        if (check) check->CheckCargos();
    });
    for (size_t k = 0; k < cargo.size() && k < 3; ++k)
        if (cargo[k] && s.cargo[k] != 0) cargo[k]->MoveCargo(s.cargo[k]);
    switcher = s.next;
}

void Door099CargoController::Describe(TypeInfo<Door099CargoController>& t) {
    t.Inherit<RoomScript>().Field("cargos", &Door099CargoController::cargos).Field("wheels", &Door099CargoController::wheels)
        .Field("door", &Door099CargoController::door).Method("CheckCargos", &Door099CargoController::CheckCargos);
}

// Hides RoomScript's Tutorial, hence the qualified calls. Hint 2 stays until the second wheel is
// back at position 1: from 2 that takes three taps, through 3 and 4. Then hint 1 shows, replaced
// by 3 once the first wheel is at 4 and the fourth weight is down.
void Door099CargoController::Tutorial() {
    if (wheels.size() < 2 || !wheels[0] || !wheels[1]) return;
    if (wheels[1]->switcher != 1) {
        RoomScript::Tutorial(2);
        return;
    }
    RoomScript::Tutorial(1);
    if (wheels[0]->switcher == 4 && cargos.size() > 3 && cargos[3] && cargos[3]->id == Door099Cargo::LOWEST)
        RoomScript::Tutorial(3);
}

// The wheels turn on after the door opens; all weights down again slides the gate again, which is
// already up, and the solved sequence only rewrites what it stored.
void Door099CargoController::CheckCargos() {
    // Runs before the test so that the solved case can clear the hint it has just set.
    Tutorial();
    for (const Ref<Door099Cargo>& c : cargos)
        if (!c || c->id != Door099Cargo::LOWEST) return;
    RoomScript::Tutorial(0);
    Play(&GameManager::sndPushToInventory);
    Ref<RoomController> room = controller;
    auto open = [room] { SolveRoom(room.Get(), 99); };
    if (door) {
        tween::LocalMoveY(door.Get(), LocalYAboveView(door.Get()), 1).OnComplete(open);
    } else {
        open();
    }
}

// ---- Room 100 ----

void Door100Button::Describe(TypeInfo<Door100Button>& t) {
    t.Inherit<RoomScript>().Field("lights", &Door100Button::lights).Field("isUsed", &Door100Button::isUsed)
        .Field("i", &Door100Button::i).Field("door", &Door100Button::door).Field("beggar", &Door100Button::beggar)
        .Method("OnDown", &Door100Button::OnDown).Method("OnRelease", &Door100Button::OnRelease);
}

void Door100Button::OnDown() {
    if (isDone) return;
    Play(&GameManager::sndBeep2);
    isUsed = true;
}

// Update calls this every frame past a threshold; the caller's flag limits the beep to once per
// hold. A lamp number beyond the list still beeps.
void Door100Button::Light(int n, bool& played) {
    if (!played) {
        played = true;
        Play(&GameManager::sndBeep2);
    }
    if (n < static_cast<int>(lights.size()) && lights[n]) lights[n]->SetActive(true);
}

// The first lamp needs no beep because OnDown has given one. The thresholds are separate tests, so
// a slow frame jumping from 0.9 to 2.1 seconds lights lamps 1 and 2 together.
void Door100Button::Update() {
    if (!isUsed) return;
    i += Time::deltaTime;
    if (lights.size() > 0 && lights[0]) lights[0]->SetActive(true);
    if (i >= 1) Light(1, isPlay);
    if (i >= 2) Light(2, isPlay1);
    if (i >= HOLD_SECONDS) Finish();
}

// Clearing isUsed stops the count in Update, and isDone makes OnRelease return early, so lifting
// the finger afterwards doesn't put the lamps out.
void Door100Button::Finish() {
    bool played = false;
    Light(3, played);
    isUsed = false;
    isDone = true;
    Tutorial(0);
    EnableCollider(gameObject(), false);
    Play(&GameManager::sndPushToInventory);
    static constexpr float APART[] = {-2, 2};
    for (size_t k = 0; k < door.size() && k < 2; ++k)
        if (door[k]) tween::LocalMoveX(door[k].Get(), APART[k], 1);
    if (beggar) beggar->SetTrigger("Show");
}

// Holds don't add up: letting go at 2.9 seconds sets the count back to 0 and darkens the lamps.
// The beep flags are cleared too, so the next hold sounds again.
void Door100Button::OnRelease() {
    if (isDone) return;
    isUsed = false;
    if (i >= HOLD_SECONDS) return;
    Play(&GameManager::sndDz);
    i = 0;
    for (const Ref<GameObject>& l : lights)
        if (l) l->SetActive(false);
    isPlay = isPlay1 = isPlay2 = false;
}

// Room 96 appears here alone, since its two types sit wholly in the header and take their
// behaviour from the shared keypad classes.
void RegisterRooms096To100(TypeRegistry& r) {
    r.Register<Door096KeyboardButton>("Door096KeyboardButton");
    r.Register<Door096KeyboardEventsHandler>("Door096KeyboardEventsHandler");
    r.Register<Door097Cell>("Door097Cell");
    r.Register<Door097Item>("Door097Item");
    r.Register<Door097CellsController>("Door097CellsController");
    r.Register<Door098Bush>("Door098Bush");
    r.Register<Door098Sand>("Door098Sand");
    r.Register<Door098Fire>("Door098Fire");
    r.Register<Door099Cargo>("Door099Cargo");
    r.Register<Door099Whell>("Door099Whell");
    r.Register<Door099CargoController>("Door099CargoController");
    r.Register<Door100Button>("Door100Button");
}

}  // namespace lumi
