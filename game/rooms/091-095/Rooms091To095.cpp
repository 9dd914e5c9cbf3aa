/*
 * Runs the puzzles of rooms 91 to 95, where taps, swipes and items chosen from the inventory bar
 * move a room forward until SolveRoom is called with its number. Much of the progress lives in the
 * scene itself: a collider switched off marks a step as done, and a disabled script marks a
 * finished puzzle, so other scripts read those flags instead of asking their owner. Room 92 is the
 * exception, a sliding-tile board whose controller keeps the tile held by each cell apart from
 * where the tile is drawn. Steps that must wait for a movement are started by Invoke or by a
 * tween's completion callback, and their delays are matched to the length of that movement.
 */
#include "game/rooms/091-095/Rooms091To095.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/InventoryController.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {

namespace {
// A null object and an object without a collider both count as off. Callers that take "off" to
// mean "done" must therefore check for null themselves if a missing object should not pass as
// finished.
bool ColliderOn(const GameObject* o) {
    const auto* c = o ? o->GetComponent<Collider2D>() : nullptr;
    return c && c->enabled();
}
bool Active(const Ref<GameObject>& o) { return o && o->activeSelf(); }
}  // namespace

// ---- Room 091 ----

void Door091Hand::Describe(TypeInfo<Door091Hand>& t) {
    t.Inherit<RoomScript>().Field("i", &Door091Hand::i).Field("cylinders", &Door091Hand::cylinders)
        .Field("screwItems", &Door091Hand::screwItems).Field("door", &Door091Hand::door)
        .Field("tool", &Door091Hand::tool).Field("oil", &Door091Hand::oil)
        .Method("Hand", &Door091Hand::Hand).Method("CheckCells", &Door091Hand::CheckCells);
}

void Door091Hand::Start() {
    RoomScript::Start();
    // The bar's cells are looked up 1.5 seconds after the start. The string has to match the name
    // that Describe registers for the method.
    Invoke("CheckCells", 1.5f);
}

void Door091Hand::CheckCells() {
    cells = FindBarCells(gameObject());
}

// A cylinder is oiled once its collider is off, which Door091Cylinder::Cylinder does. The null
// test is needed because ColliderOn is false for null too, so an unset cylinder would otherwise
// read as oiled. Fewer than two cylinders never pass.
bool Door091Hand::BothOiled() const {
    if (cylinders.size() < 2) return false;
    for (const auto& c : cylinders)
        if (!c || ColliderOn(c.Get())) return false;
    return true;
}

// One tap handler for the whole chain, with i as the stage. Placing the hand leaves i alone, two
// screws bring it to 2, the tool brings it to 3, and after both cylinders are oiled a plain tap
// reveals the door. Each stage enables the colliders of what the next one needs: the hand enables
// the screws, the second screw the tool, the tool the oil.
void Door091Hand::Hand() {
    auto* hand = GetComponent<SpriteRenderer>();
    // The hand's renderer doubles as the flag that it has been placed; screws are refused until it
    // is visible.
    bool shown = hand && hand->enabled();
    if (UsingSelectedItem("HandItem")) {
        Play(&GameManager::sndTouch2);
        ConsumeSelectedItem();
        ShowRenderer(gameObject(), true);
        Tutorial(4);
        for (auto& screw : screwItems) EnableCollider(screw.Get(), true);
    } else if (shown && UsingSelectedItem("Screw")) {
        Play(&GameManager::sndTouch2);
        ConsumeSelectedItem();
        // While the second screw item is still active in the scene the guide gets step 5,
        // otherwise step 4. After the second screw is fitted, step 7 below follows at once.
        Tutorial(screwItems.size() > 1 && Active(screwItems[1]) ? 5 : 4);
        if (++i >= 2) {
            EnableCollider(tool.Get(), true);
            Tutorial(7);
        }
    } else if (i > 1 && UsingSelectedItem("Tool")) {
        Tutorial(8);
        // Moves i from 2 to 3, which closes this branch's successor test (i > 2) and so lets the
        // final tap through.
        ++i;
        Play(&GameManager::sndPushToInventory);
        ConsumeSelectedItem();
        EnableCollider(oil.Get(), true);
    } else if (DoorClosed() && i > 2 && BothOiled()) {
        Play(&GameManager::sndTick);
        Tutorial(11);
        if (door) door->SetActive(true);
        EnableCollider(gameObject(), false);
        SetEnabled(false);
    }
    // An item still waiting in the bar: the guide asks for it to be chosen.
    for (const auto& cell : cells) {
        // This loop runs after every tap, whichever branch was taken, so its guide step is
        // requested after the ones above. A filled cell at exactly x 0 asks for step 6, one to the
        // right for step 2, and one to the left for nothing.
        if (!cell || cell->IsCellEmpty()) continue;
        float x = cell->transform().position().x;
        if (x == 0) Tutorial(6);
        if (x > 0) Tutorial(2);
    }
}

void Door091Cylinder::Describe(TypeInfo<Door091Cylinder>& t) {
    t.Inherit<RoomScript>().Field("anotherCylinder", &Door091Cylinder::anotherCylinder)
        .Method("Cylinder", &Door091Cylinder::Cylinder);
}

// The two cylinders share one portion of oil. This one switches its own collider off before
// looking at the other's: if the other is still on, the oil stays selected for it; if it is off,
// this was the second and the oil is consumed. An unset anotherCylinder counts as off, so the oil
// is then used up at once.
void Door091Cylinder::Cylinder() {
    if (!UsingSelectedItem("Oil")) return;
    Play(&GameManager::sndMagic);
    Tutorial(10);
    EnableCollider(gameObject(), false);
    SetSprite(gameObject(), "cylinder2");
    if (ColliderOn(anotherCylinder.Get())) return;
    // The second cylinder uses the oil up.
    ConsumeSelectedItem();
    Tutorial(3);
    SetEnabled(false);
}

void Door091Lever::Describe(TypeInfo<Door091Lever>& t) {
    t.Inherit<RoomScript>().Field("indicator", &Door091Lever::indicator)
        .Method("SetOnLever", &Door091Lever::SetOnLever).Method("OpenThisDoor", &Door091Lever::OpenThisDoor);
}

void Door091Lever::SetOnLever() {
    // The collider is the one-shot guard: it goes off on the first pull, so further calls cannot
    // flip the lever back or schedule the door again.
    if (!ColliderOn(gameObject())) return;
    EnableCollider(gameObject(), false);
    if (auto* s = GetComponent<SpriteRenderer>()) s->flipY = !s->flipY;
    SetSprite(indicator.Get(), "green");
    Play(&GameManager::sndClick2);
    Tutorial(0);
    Invoke("OpenThisDoor", 1.0f);
}

void Door091Lever::OpenThisDoor() {
    SolveRoom(controller.Get(), 91, /*resetTutorial=*/false);
    SetEnabled(false);
}

// ---- Room 092 ----

void Door092Cell::Describe(TypeInfo<Door092Cell>& t) {
    t.Field("requiredElement", &Door092Cell::requiredElement).Field("currentElement", &Door092Cell::currentElement)
        .Method("Restart", &Door092Cell::Restart);
}

void Door092Item::Describe(TypeInfo<Door092Item>& t) {
    t.Field("cellController", &Door092Item::cellController)
        .Method("OnDown", &Door092Item::OnDown).Method("OnRelease", &Door092Item::OnRelease);
}

// The local position at start is the one Door092Reset puts the tile back to, so tiles must stand
// in their opening layout when this runs.
void Door092Item::Start() {
    gameManager = FindGameManager(this);
    Vec3 p = transform().localPosition();
    startPos = {p.x, p.y};
}

void Door092Item::OnDown() {
    if (gameManager) PlayOnce(gameManager->sndBeep);
    // Called for its side effect: it stores the touched tile's square in the controller, which
    // MoveItem relies on when the finger lifts. The returned number is not used here.
    if (cellController) cellController->GetCellByMatrixCoords(gameObject());
    prePos = PointerInWorld(transform().position().z);
}

// Gives the swipe's direction in degrees, counterclockwise from right. Taking the absolute dy
// keeps atan2 within 0 to 180, and downward swipes are then mirrored into the other half. For
// example (0, 1) gives 90, (-1, 0) gives 180, and (-1, -1) gives 135 first and then 360 - 135 =
// 225.
float Door092Item::SwipeAngle(Vec2 from, Vec2 to) {
    float dx = to.x - from.x, dy = to.y - from.y;
    float angle = std::atan2(std::fabs(dy), dx) * 180.0f / 3.14159265f;
    return dy < 0 ? 360 - angle : angle;
}

void Door092Item::OnRelease() {
    if (gameManager) PlayOnce(gameManager->sndBeep);
    Vec2 now = PointerInWorld(transform().position().z);
    // A movement no longer than MIN_SWIPE is treated as a tap and moves nothing.
    if (std::hypot(now.x - prePos.x, now.y - prePos.y) <= MIN_SWIPE) return;
    if (cellController) cellController->MoveItem(SwipeAngle(prePos, now));
}

void Door092CellController::Describe(TypeInfo<Door092CellController>& t) {
    t.Inherit<RoomScript>().Field("cells", &Door092CellController::cells).Field("q", &Door092CellController::q)
        .Field("switchLevelRegion", &Door092CellController::switchLevelRegion)
        .Field("item16", &Door092CellController::item16).Field("reset", &Door092CellController::reset)
        .Field("touch", &Door092CellController::touch).Field("a", &Door092CellController::a)
        .Method("CheckItems", &Door092CellController::CheckItems).Method("Reset", &Door092CellController::Reset);
}

// Finds the cell holding the tile and records it as id and as column x and row y, where id = y *
// FIELD_SIZE + x. With four squares to a row, id 9 gives y 2 and x 1. If no cell holds the tile,
// the three keep their earlier values.
int Door092CellController::GetCellByMatrixCoords(const GameObject* tile) {
    for (size_t s = 0; s < cells.size(); ++s) {
        if (!cells[s] || cells[s]->currentElement.Get() != tile) continue;
        id = static_cast<int>(s);
        y = id / FIELD_SIZE;
        x = id - FIELD_SIZE * y;
        break;
    }
    // The tile's home square: its number (the name's end) less one.
    const std::string& name = tile ? tile->name() : std::string();
    // The number is read from the eighth character of the name on, so a seven-character prefix
    // followed by 12 gives 11. A name too short to hold a number gives -1.
    return name.size() > 7 ? std::atoi(name.c_str() + 7) - 1 : -1;
}

// Splits the circle into four 90-degree sectors centred on the axes; a lower bound belongs to its
// sector, so exactly 45 is up. Rows count downward, which is why up is dy -1. The right-hand
// sector wraps through 0 and is handled by the final else.
void Door092CellController::MoveItem(float angle) {
    if (angle >= 45 && angle < 135) CheckCell(0, -1);
    else if (angle >= 135 && angle < 225) CheckCell(-1, 0);
    else if (angle >= 225 && angle < 315) CheckCell(0, 1);
    else CheckCell(1, 0);
}

void Door092CellController::CheckCell(int dx, int dy) {
    int tx = x + dx, ty = y + dy;
    // The test is on column and row, not on the resulting id, because an id would wrap. With four
    // squares to a row, moving right from square 3 would give id 4, a valid square but the first
    // of the next row; here tx is 4 and the move is dropped.
    if (tx < 0 || tx >= FIELD_SIZE || ty < 0 || ty >= FIELD_SIZE) return;
    ExchangeItems(CoordsToId(tx, ty));
}

// Slides the tile on square id into target, provided target is empty. A solved board has disabled
// this script, so its tiles no longer move.
void Door092CellController::ExchangeItems(int target) {
    if (!enabled() || target < 0 || target >= static_cast<int>(cells.size()) || id >= static_cast<int>(cells.size()))
        return;
    Door092Cell* to = cells[target].Get();
    Door092Cell* from = cells[id].Get();
    if (!to || !from || to->currentElement || !from->currentElement) return;
    // Runs after the legality checks, so refused moves are not counted as hint steps, and while id
    // still names the square the tile is leaving.
    Hint();
    Play(&GameManager::sndPushToInventory);
    GameObject* tile = from->currentElement.Get();
    Vec3 p = to->transform().position();
    // A tile swiped again while it moves starts its new move from where it is.
    TweenManager::Get().Kill(tile);
    // The solution is checked when the slide ends, half a second later, so the door does not open
    // under a moving tile. The tile keeps its own depth.
    tween::Move(tile, {p.x, p.y, tile->transform().position().z}, 0.5f).OnComplete([this] { CheckItems(); });
    // The cells change hands at once, ahead of the animation, so a swipe made during the slide
    // already works from the new square.
    to->currentElement = tile;
    from->currentElement = nullptr;
}

// Compares the contents of each cell with what it requires. The gap passes when both references
// are empty, and a board without cells is not solved.
bool Door092CellController::Solved() const {
    for (const auto& cell : cells)
        if (!cell || cell->currentElement.Get() != cell->requiredElement.Get()) return false;
    return !cells.empty();
}

void Door092CellController::CheckItems() {
    // Slides can overlap, so several completions may arrive after the last move. The first one
    // that finds the board solved disables the script, and later ones stop here.
    if (!enabled() || !Solved()) return;
    LogInfo("You Winer");
    if (item16) item16->SetActive(true);
    // Stops one short of the end: the last cell's content is left out, while the tiles in the
    // other cells stop taking input.
    for (size_t s = 0; s + 1 < cells.size(); ++s)
        if (cells[s]) EnableCollider(cells[s]->currentElement.Get(), false);
    OpenThisDoor();
}

void Door092CellController::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0, 0, 0});
}

void Door092CellController::OpenThisDoor() {
    SolveRoom(controller.Get(), 92, /*resetTutorial=*/false);
    SetEnabled(false);
}

// The guide's place tells whether it is on view: a local x of exactly 0 means shown. Without a
// room controller or guide it counts as hidden.
bool Door092CellController::TutorialShown() const {
    Animator* guide = controller ? controller->tutorialAnimator.Get() : nullptr;
    return guide && guide->transform().localPosition().x == 0;
}

// Returns a world position, or the zero vector for a square outside the board or an unset cell.
Vec3 Door092CellController::SquarePosition(int square) const {
    if (square < 0 || square >= static_cast<int>(cells.size()) || !cells[square]) return {};
    return cells[square]->transform().position();
}

// Moves the finger from one square to another in an endless loop. The running loop is killed
// first, since otherwise two tweens would drive the same finger.
void Door092CellController::PointFromTo(int from, int to) {
    if (!touch) return;
    TweenManager::Get().Kill(touch.Get());
    touch->SetActive(true);
    // The finger rides with the guide (it goes out of view with it), so it moves in the guide's space.
    GameObject* parent = touch->parent();
    auto local = [parent](Vec3 world) { return parent ? parent->transform().InverseTransformPoint(world) : world; };
    float z = touch->transform().localPosition().z;
    Vec3 start = local(SquarePosition(from)), end = local(SquarePosition(to));
    touch->transform().SetLocalPosition({start.x, start.y, z});
    tween::LocalMove(touch.Get(), {end.x, end.y, z}, 1.0f).SetLoops(-1);
}

// Follows the player along a, the list of squares whose tiles are to be moved, with q counting
// moves made while the guide is shown. Move k is right when the tile left square a[k - 1]. That
// square is now the gap, so the finger next points from a[k] into it. If a began 12, 13, moving
// the tile off 12 as the first move would make the finger show 13 to 12. After the last listed
// move the finger is hidden.
void Door092CellController::Hint() {
    if (!TutorialShown() || !touch) return;
    int k = ++q;
    int steps = static_cast<int>(a.size());
    if (k >= 1 && k < steps && id == a[k - 1]) {
        PointFromTo(a[k], id);
    } else if (k == steps && steps > 0 && id == a[steps - 1]) {
        TweenManager::Get().Kill(touch.Get());
        touch->SetActive(false);
    } else {
        // Off the hinted path: the finger shows the reset button.
        TweenManager::Get().Kill(touch.Get());
        if (reset) {
            GameObject* parent = touch->parent();
            Vec3 r = reset->transform().position();
            if (parent) r = parent->transform().InverseTransformPoint(r);
            touch->transform().SetLocalPosition({r.x, r.y, touch->transform().localPosition().z});
        }
    }
}

void Door092CellController::Reset() {
    for (auto& cell : cells)
        if (cell) cell->Restart();
    if (!TutorialShown()) return;
    // The hint starts again from its first move: the tile below the gap up into it.
    PointFromTo(12, 8);
    q = 0;
}

void Door092Reset::Describe(TypeInfo<Door092Reset>& t) {
    t.Field("cellController", &Door092Reset::cellController).Field("itemsController", &Door092Reset::itemsController)
        .Method("Reset", &Door092Reset::Reset);
}

void Door092Reset::Reset() {
    // Once solved the board stays as it is.
    if (cellController && !cellController->enabled()) return;
    if (gameManager) PlayOnce(gameManager->sndClick2);
    for (auto& tile : itemsController) {
        if (!tile) continue;
        // A slide still running would carry the tile away from its start again, so it is stopped
        // before the position is set.
        TweenManager::Get().Kill(tile.Get());
        auto* item = tile->GetComponent<Door092Item>();
        Vec2 start = item ? item->startPos : Vec2{};
        tile->transform().SetLocalPosition({start.x, start.y, 0});
    }
    // Comes after the tiles are back in place, so that the cells and the hint restart together
    // with the layout on screen.
    if (cellController) cellController->Reset();
}

// ---- Room 093 ----

void Door093KeyboardEventsHandler::Describe(TypeInfo<Door093KeyboardEventsHandler>& t) {
    t.Inherit<RoomKeyboardEventsHandler>().Field("screen", &Door093KeyboardEventsHandler::screen);
}

void Door093KeyboardEventsHandler::ValidValueEntered() {
    if (keyboardController) keyboardController->ToggleKeyboard();
    // The room is copied into the callback, so opening does not depend on this handler a second
    // later. With no screen to lift, the room is solved at once.
    RoomController* room = Room();
    auto open = [room] { SolveRoom(room, 93, /*resetTutorial=*/false); };
    if (!screen) return open();
    tween::LocalMoveY(screen.Get(), LocalYAboveView(screen.Get()), 1.0f).OnComplete(open);
}

// ---- Room 094 ----

void Door094Gear::Describe(TypeInfo<Door094Gear>& t) {
    t.Inherit<RoomScript>().Field("motorController", &Door094Gear::motorController)
        .Method("ClickGear", &Door094Gear::ClickGear).Method("Delay", &Door094Gear::Delay);
}

void Door094Gear::ClickGear() {
    if (!ColliderOn(gameObject())) return;
    Tutorial(0);
    Play(&GameManager::sndTouch);
    Play(&GameManager::sndPushToInventory);
    tween::LocalMove(gameObject(), {1.55f, -1.7f, 0}, 0.6f);
    EnableCollider(gameObject(), false);
    Invoke("Delay", 0.4f);
}

void Door094Gear::Delay() {
    auto* s = GetComponent<SpriteRenderer>();
    auto gone = [this] {
        // The gear must be inactive before the cover is told, because the cover's Tutorial looks
        // for the first gear still active and would otherwise point at this one again.
        gameObject()->SetActive(false);
        if (motorController) motorController->Tutorial();
    };
    if (!s) return gone();
    tween::Fade(s, 0, 0.2f).OnComplete(gone);
}

void Door094MotorCover::Describe(TypeInfo<Door094MotorCover>& t) {
    t.Inherit<RoomScript>().Field("gears", &Door094MotorCover::gears).Field("door", &Door094MotorCover::door)
        .Method("Tutorial", &Door094MotorCover::Tutorial).Method("CloseCover", &Door094MotorCover::CloseCover)
        .Method("StartEngine", &Door094MotorCover::StartEngine).Method("Delay", &Door094MotorCover::Delay);
}

// A gear counts as left until its fade has ended and it is deactivated, not just until it is
// tapped. Unset entries count as gone.
bool Door094MotorCover::AnyGearLeft() const {
    for (const auto& g : gears)
        if (Active(g)) return true;
    return false;
}

void Door094MotorCover::Tutorial() {
    // The guide points at the first gear in hint order still in the motor, then at the cover.
    static constexpr int STEP[] = {1, 2, 3, 4, 5};
    // Walks the steps in order and stops at the first gear still active. With the first two gone
    // and the third active it requests 1, 2 and 3 and rests on 3. A list shorter than five also
    // ends the walk, at the step of the first missing entry.
    for (size_t g = 0; g < 5; ++g) {
        RoomScript::Tutorial(STEP[g]);
        if (g >= gears.size() || Active(gears[g])) return;
    }
    RoomScript::Tutorial(6);
}

void Door094MotorCover::CloseCover() {
    if (AnyGearLeft() || !ColliderOn(gameObject())) return;
    Play(&GameManager::sndTick);
    if (auto* s = GetComponent<SpriteRenderer>()) tween::Fade(s, 1, 0.3f);
    RoomScript::Tutorial(7);
    // This is also the signal Door094Bag::Bag waits for before it lets the bag appear.
    EnableCollider(gameObject(), false);
}

void Door094MotorCover::StartEngine() {
    if (!DoorClosed() || !UsingSelectedItem("Key")) return;
    Play(&GameManager::sndStartEngine);
    ConsumeSelectedItem();
    RoomScript::Tutorial(0);
    SetEnabled(false);
    // The wait belongs to the tween system, so the disabled cover still lifts the shutter.
    tween::Delay(gameObject(), 0.3f).OnComplete([this] { Delay(); });
}

void Door094MotorCover::Delay() {
    // The callback holds the room rather than this script. The room is solved when the shutter has
    // finished rising, or immediately if there is none.
    RoomController* room = controller.Get();
    auto solve = [room] { SolveRoom(room, 94, /*resetTutorial=*/false); };
    if (!door) return solve();
    tween::LocalMoveY(door.Get(), LocalYAboveView(door.Get()), 0.8f).OnComplete(solve);
}

void Door094Bag::Describe(TypeInfo<Door094Bag>& t) {
    t.Inherit<RoomScript>().Field("key", &Door094Bag::key).Field("cover", &Door094Bag::cover)
        .Method("Bag", &Door094Bag::Bag);
}

// Takes two taps: the first, accepted once the cover's collider is off, makes the bag visible; the
// second takes the key. The bag's own renderer tells the two apart.
void Door094Bag::Bag() {
    auto* bag = GetComponent<SpriteRenderer>();
    if (!bag || !ColliderOn(gameObject())) return;
    if (!bag->enabled()) {
        // The bag hangs behind the open cover until it is closed.
        if (ColliderOn(cover.Get())) return;
        Play(&GameManager::sndMagic);
        ShowRenderer(gameObject(), true);
        return;
    }
    Play(&GameManager::sndTouch);
    EnableCollider(gameObject(), false);
    ShowRenderer(key.Get(), true);
    // The key is clicked from code, so the tap on the bag also stands for a tap on the key.
    if (auto* item = key ? key->GetComponent<PickedItem>() : nullptr) item->Click();
}

// ---- Room 095 ----

void Door095Buttons::Describe(TypeInfo<Door095Buttons>& t) {
    t.Field("kols", &Door095Buttons::kols).Field("controller", &Door095Buttons::controller)
        .Field("roomController", &Door095Buttons::roomController).Field("i", &Door095Buttons::i)
        .Field("isActive", &Door095Buttons::isActive)
        .Method("Kol", &Door095Buttons::Kol).Method("Delay", &Door095Buttons::Delay);
}

// Sends each linked stake to its opposite end and flips this button's state. The guide and the
// door check follow after 0.6 seconds, once the 0.5 second move is over, so they read settled
// positions.
void Door095Buttons::Kol() {
    SetTutorialState(roomController.Get(), 0);
    if (gameManager) {
        PlayOnce(gameManager->sndClick2);
        PlayOnce(gameManager->sndPushToInventory);
    }
    for (auto& kol : kols) {
        if (!kol) continue;
        // A stake still moving finishes its move first, so a quick second tap reverses it.
        TweenManager::Get().Kill(kol.Get(), /*complete=*/true);
        float ly = kol->transform().localPosition().y;
        tween::LocalMoveY(kol.Get(), ly >= UP ? DOWN : UP, 0.5f);
    }
    // With i at 1, a tap makes it 2 and isActive true, and the next tap undoes both. The flag
    // records the button's taps, not where its stakes stand.
    i = i == 1 ? 2 : 1;
    isActive = i == 2;
    Invoke("Delay", 0.6f);
}

void Door095Buttons::Delay() {
    if (controller) controller->Tutorial();
}

void Door095Controller::Describe(TypeInfo<Door095Controller>& t) {
    t.Inherit<RoomScript>().Field("kols", &Door095Controller::kols)
        .Field("swithLevelRegion", &Door095Controller::swithLevelRegion)
        .Method("Tutorial", &Door095Controller::Tutorial).Method("OpenDoor", &Door095Controller::OpenDoor);
}

// Reaching step 6 needs entries 0, 1 and 3 active and entries 2 and 4 inactive. With 0, 1 and 2
// active the walk stops at step 3, asking for entry 2 to be switched back. The door check at the
// end runs whatever the guide shows, so the player may solve the room in another order.
void Door095Controller::Tutorial() {
    auto active = [this](size_t k) { return k < kols.size() && kols[k] && kols[k]->isActive; };
    // Each step shows once the one before it is done: the stakes in hint order, each tapped once.
    if (!active(0)) {
        RoomScript::Tutorial(1);
    } else {
        RoomScript::Tutorial(2);
        if (active(1)) {
            RoomScript::Tutorial(3);
            if (!active(2)) {
                RoomScript::Tutorial(4);
                if (active(3)) {
                    RoomScript::Tutorial(5);
                    if (!active(4)) RoomScript::Tutorial(6);
                }
            }
        }
    }
    OpenDoor();
}

void Door095Controller::OpenDoorway() {
    if (swithLevelRegion) swithLevelRegion->transform().SetLocalPosition({0, 0, -2});
}

// Opens once the first six entries are set and lie below a local y of -2; exactly -2 is not
// enough. Kol leads here after every tap, so the door state is tested to keep a solved room from
// being solved again.
void Door095Controller::OpenDoor() {
    if (kols.size() < 6) return;
    for (size_t k = 0; k < 6; ++k)
        if (!kols[k] || kols[k]->transform().localPosition().y >= -2) return;
    if (!gameManager || gameManager->GetDoorState() != GameManager::STATE_DOOR_CLOSED) return;
    SolveRoom(controller.Get(), 95);
}

void RegisterRooms091To095(TypeRegistry& r) {
    r.Register<Door091Hand>("Door091Hand");
    r.Register<Door091Cylinder>("Door091Cylinder");
    r.Register<Door091Lever>("Door091Lever");
    r.Register<Door092Cell>("Door092Cell");
    r.Register<Door092Item>("Door092Item");
    r.Register<Door092CellController>("Door092CellController");
    r.Register<Door092Reset>("Door092Reset");
    r.Register<Door093KeyboardButton>("Door093KeyboardButton");
    r.Register<Door093KeyboardEventsHandler>("Door093KeyboardEventsHandler");
    r.Register<Door094Gear>("Door094Gear");
    r.Register<Door094MotorCover>("Door094MotorCover");
    r.Register<Door094Bag>("Door094Bag");
    r.Register<Door095Buttons>("Door095Buttons");
    r.Register<Door095Controller>("Door095Controller");
}

}  // namespace lumi
