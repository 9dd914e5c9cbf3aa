/*
 * Puzzle logic for five rooms, built from components that react to taps, drags, timers and
 * finished tweens. Rooms 77 and 78 follow one pattern: a tap slides a board in, each placed,
 * turned or swapped piece triggers a check of the whole board, and a solved board slides away. In
 * rooms 79 and 80 the state tested is two latched door halves and the opacity of the lamps. Rooms
 * 77 to 80 finish in SolveRoom with the room's number. Flags and switched-off colliders keep a
 * second tap from starting a move that is still running.
 */
#include "game/rooms/076-080/Rooms076To080.h"

#include <cmath>

#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {

// ---- Room 076 ----

void Door076Display::Describe(TypeInfo<Door076Display>& t) {
    t.Field("numbers", &Door076Display::numbers).Field("i", &Door076Display::i)
        .Method("ClickDisp", &Door076Display::ClickDisp).Method("HideAllNumbers", &Door076Display::HideAllNumbers)
        .Method("Number2", &Door076Display::Number2).Method("Number3", &Door076Display::Number3)
        .Method("Number4", &Door076Display::Number4);
}

// Starts a chain of timed calls: a digit shows for 1 second, HideAllNumbers clears it, and half a
// second later the next NumberN runs. i holds the digit due next, so it goes 2, 3, 4, 5 and the
// whole run lasts 4 x 1 + 3 x 0.5 = 5.5 seconds.
void Door076Display::ClickDisp() {
    // The display takes no tap while it flashes: one run of the four digits at a time.
    EnableCollider(gameObject(), false);
    if (gameManager) PlayOnce(gameManager->sndBeep2);
    if (!numbers.empty() && numbers[0]) numbers[0]->SetActive(true);
    i = 2;
    Invoke("HideAllNumbers", 1);
}

void Door076Display::HideAllNumbers() {
    for (auto& n : numbers)
        if (n) n->SetActive(false);
    // i reaches 5 once the fourth digit has been shown; only then is the display reset and
    // tappable again.
    if (i > 4) {
        i = 1;
        EnableCollider(gameObject(), true);
        return;
    }
    // The method name is built from i, which is 2 to 4 here, so it must match the names Number2,
    // Number3 and Number4 given in Describe.
    Invoke("Number" + std::to_string(i), 0.5f);
}

// n counts from 1 while numbers counts from 0: for n = 3 the digit at index 1 goes off and the one
// at index 2 comes on.
void Door076Display::ShowNumber(int n) {
    if (gameManager) PlayOnce(gameManager->sndBeep2);
    if (static_cast<int>(numbers.size()) < n) return;
    if (numbers[n - 2]) numbers[n - 2]->SetActive(false);
    if (numbers[n - 1]) numbers[n - 1]->SetActive(true);
    ++i;
    Invoke("HideAllNumbers", 1);
}

void Door076KeyboardEventsHandler::Describe(TypeInfo<Door076KeyboardEventsHandler>& t) {
    t.Inherit<RoomKeyboardEventsHandler>().Field("disp", &Door076KeyboardEventsHandler::disp);
}

void Door076KeyboardEventsHandler::ValidValueEntered() {
    if (disp) disp->SetActive(false);
    StandardReaction();
}

// ---- Room 077 ----

namespace {
// Measures in world space and leaves depth out, so a piece lifted toward the camera can still
// count as being on its slot.
float Distance2D(const GameObject* a, const GameObject* b) {
    Vec3 p = a->transform().position(), q = b->transform().position();
    return std::hypot(p.x - q.x, p.y - q.y);
}

// Places the pointing finger over a spot (a local position), keeping its own depth in front of the pieces.
void PlaceFinger(GameObject* touch, Vec3 at) {
    // A drag hint loops without end, so it has to be killed before the finger is placed or it
    // would keep pulling the finger away.
    TweenManager::Get().Kill(touch);
    touch->transform().SetLocalPosition({at.x, at.y, touch->transform().localPosition().z});
}

// A pointing finger that shows a drag: from `from` to `to` (local positions), over and over.
void PointDrag(GameObject* touch, Vec3 from, Vec3 to) {
    if (!touch) return;
    PlaceFinger(touch, from);
    tween::LocalMove(touch, {to.x, to.y, touch->transform().localPosition().z}, 1).SetLoops(-1);
}
}  // namespace

void Door077Map::Describe(TypeInfo<Door077Map>& t) {
    t.Inherit<RoomScript>().Field("puzzle", &Door077Map::puzzle)
        .Field("switchLevelRegion", &Door077Map::switchLevelRegion).Field("isUsed", &Door077Map::isUsed)
        .Field("puzzleController", &Door077Map::puzzleController)
        .Method("ShowMap", &Door077Map::ShowMap).Method("HideMap", &Door077Map::HideMap)
        .Method("Console", &Door077Map::Console).Method("OpenThisDoor", &Door077Map::OpenThisDoor);
}

// isUsed stays set from the tap until CloseOverlay has parked the board again. HideMap never
// clears it, so once the puzzle is solved a tap no longer brings the board down.
void Door077Map::ShowMap() {
    if (isUsed) return;
    isUsed = true;
    EnableCollider(gameObject(), false);
    Tutorial(0);
    if (!puzzle) return;
    // The callback runs a second later, so it holds a Ref and tests it before touching the
    // component.
    Ref<Door077Map> self(this);
    tween::LocalMoveY(puzzle.Get(), -0.5f, 1).OnComplete([self] {
        if (!self) return;
        // Set only when the board has arrived, so CloseOverlay does nothing while it is still
        // sliding in.
        self->boardUp = true;
        if (self->puzzleController) self->puzzleController->Check();
    });
}

// boardUp is cleared at once, so a second call during the slide is ignored. isUsed and the
// collider wait for the end of the slide, otherwise ShowMap could start an opposing tween on the
// same board.
void Door077Map::CloseOverlay() {
    if (!boardUp || !puzzle) return;
    boardUp = false;
    if (puzzleController) puzzleController->StopPointing();
    Tutorial(1);
    Ref<Door077Map> self(this);
    tween::LocalMoveY(puzzle.Get(), PARKED_Y, 1).OnComplete([self] {
        if (!self) return;
        self->isUsed = false;
        EnableCollider(self->gameObject(), true);
    });
}

// Reached from Check when the last slot is filled. The item's Click waits until the board is
// parked; with no board set it happens straight away. Clearing boardUp first keeps the back key
// from starting its own put-away.
void Door077Map::HideMap() {
    boardUp = false;
    Ref<PickedItem> item(GetComponent<PickedItem>());
    if (item) item->SetEnabled(true);
    SetSprite(gameObject(), "map2");
    Ref<GameObject> board(gameObject());
    auto flyIn = [board, item] {
        EnableCollider(board.Get(), true);
        if (item) item->Click();
    };
    if (puzzle) tween::LocalMoveY(puzzle.Get(), PARKED_Y, 1).OnComplete(flyIn);
    else flyIn();
}

// DoorClosed is tested before the item, so the map is not consumed once the door is open.
void Door077Map::Console() {
    if (!DoorClosed() || !UsingSelectedItem("MapItem")) return;
    ConsumeSelectedItem();
    Play(&GameManager::sndBeep2);
    OpenThisDoor();
    SetEnabled(false);
}

void Door077Map::OpenDoorway() {
    // Over the doorway this room draws (beside it, at x 1.3, the arrow pointed at bare wall).
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0, 0.3f, 0.05f});
}

void Door077Map::OpenThisDoor() {
    SolveRoom(controller.Get(), 77);
    SetEnabled(false);
}

void Door077PuzzleController::Describe(TypeInfo<Door077PuzzleController>& t) {
    t.Inherit<RoomScript>().Field("puzzles", &Door077PuzzleController::puzzles)
        .Field("items", &Door077PuzzleController::items)
        .Field("mapController", &Door077PuzzleController::mapController)
        .Field("touch", &Door077PuzzleController::touch).Method("Check", &Door077PuzzleController::Check);
}

// k must be a valid index into puzzles, as it is in Check's loop; only items has its length tested
// here. Piece, slot and finger are treated as sharing one local space.
void Door077PuzzleController::Point(int k) {
    if (k >= static_cast<int>(items.size()) || !items[k] || !puzzles[k]) return;
    PointDrag(touch.Get(), items[k]->transform().localPosition(), puzzles[k]->transform().localPosition());
}

// Progress is not counted anywhere: a slot is filled when its SpriteRenderer is enabled. The
// finger goes to the first unfilled slot, so with slots 0 and 2 done it points at slot 1. A
// missing slot or renderer counts as unfilled and holds the puzzle open, while an empty list
// counts as finished.
void Door077PuzzleController::Check() {
    auto shown = [](const Ref<GameObject>& slot) {
        auto* s = slot ? slot->GetComponent<SpriteRenderer>() : nullptr;
        return s && s->enabled();
    };
    for (size_t k = 0; k < puzzles.size(); ++k) {
        if (shown(puzzles[k])) continue;
        // The board's own finger leads piece by piece; the room's guide waits meanwhile.
        if (k == 0 && controller && controller->tutorialAnimator) controller->tutorialAnimator->SetEnabled(false);
        // StopPointing may have switched the finger off when the board was last put away, so it is
        // switched on again here.
        if (touch) touch->SetActive(true);
        Point(static_cast<int>(k));
        return;
    }
    StopPointing();
    Tutorial(0);
    if (mapController) mapController->HideMap();
}

void Door077PuzzleController::StopPointing() {
    if (touch) {
        TweenManager::Get().Kill(touch.Get());
        touch->SetActive(false);
    }
    if (controller && controller->tutorialAnimator) controller->tutorialAnimator->SetEnabled(true);
}

void Door077PuzzleItem::Describe(TypeInfo<Door077PuzzleItem>& t) {
    t.Inherit<FingerFollow>().Field("puzzleItem", &Door077PuzzleItem::puzzleItem)
        .Field("puzzleController", &Door077PuzzleItem::puzzleController).Field("pos", &Door077PuzzleItem::pos);
}

void Door077PuzzleItem::Start() {
    FingerFollow::Start();
    // The starting depth is kept so that a released piece can return to it; x and y of pos are not
    // used again here.
    pos = transform().localPosition();
}

FollowRules Door077PuzzleItem::Rules() const {
    return FollowRules::Plane({.min = {-2.5f, -2.2f}, .max = {2.3f, 3.2f}});
}

bool Door077PuzzleItem::ReachedEnd() const {
    return puzzleItem && Distance2D(gameObject(), puzzleItem.Get()) < SNAP_DISTANCE;
}

// The loose piece vanishes and the slot's own picture takes its place. The slot must be shown
// before Check runs, because Check reads that renderer to decide what is left, and for the last
// piece goes on to HideMap.
void Door077PuzzleItem::Complete() {
    ButtonRelease();
    if (gameManager) PlayOnce(gameManager->sndClick);
    ShowRenderer(puzzleItem.Get(), true);
    gameObject()->SetActive(false);
    if (puzzleController) puzzleController->Check();
    SetEnabled(false);
}

void Door077PuzzleItem::OnButtonDown() {
    if (gameManager) PlayOnce(gameManager->sndClick);
    Vec3 p = transform().localPosition();
    transform().SetLocalPosition({p.x, p.y, LIFTED_Z});
}

// Let go, the piece stays where it was dropped; only its depth returns.
void Door077PuzzleItem::OnButtonRelease() {
    Vec3 p = transform().localPosition();
    transform().SetLocalPosition({p.x, p.y, pos.z});
}

void Door077Tutorial::Describe(TypeInfo<Door077Tutorial>& t) {
    t.Field("itemController", &Door077Tutorial::itemController)
        .Field("puzzleController", &Door077Tutorial::puzzleController).Method("Tutorial", &Door077Tutorial::Tutorial);
}

// ---- Room 078 ----

void Pipe::Describe(TypeInfo<Pipe>& t) {
    t.Field("connections", &Pipe::connections).Field("isRightPos", &Pipe::isRightPos).Method("Rotate", &Pipe::Rotate);
}

// Each side takes the value of the side before it, going clockwise: {1, 0, 0, 1}, open north and
// west, becomes {1, 1, 0, 0}, open north and east. The connections change at once, though the
// picture needs half a second to follow, so a check straight after this already sees the turned
// pipe.
void Pipe::Rotate() {
    std::vector<int> old = connections;
    // Pads a shorter list with closed sides so that the four reads below stay in range.
    old.resize(4, 0);
    connections = {old[Cell::CONNECTION_WEST], old[Cell::CONNECTION_NORTH], old[Cell::CONNECTION_EAST],
                   old[Cell::CONNECTION_SOUTH]};
    // The target angle is worked out from the current one, so a turn begun halfway through another
    // would end off the quarter steps.
    EnableCollider(gameObject(), false);
    Ref<GameObject> piece(gameObject());
    tween::RotateZ(gameObject(), transform().localEulerAngles().z - 90, 0.5f).OnComplete([piece] {
        EnableCollider(piece.Get(), true);
    });
}

void Cell::Describe(TypeInfo<Cell>& t) {
    t.Field("connections", &Cell::connections).Field("pipe", &Cell::pipe).Field("controller", &Cell::controller)
        .Field("rightConnections", &Cell::rightConnections);
}

// The square keeps its own copy of the pipe's sides, so this must run after each turn or swap and
// before the field is checked. Without a pipe, the last copy stays.
void Cell::ReadConnections() {
    if (pipe) connections = pipe->GetConnections();
}

// A side outside the list counts as closed, and so does a value other than 1.
bool Cell::IsConnectionOpened(int side) const {
    return side >= 0 && side < static_cast<int>(connections.size()) && connections[side] == 1;
}

void Cell::SetPipe(Pipe* p) {
    pipe = Ref<Pipe>(p);
    ReadConnections();
}

// The order matters: turn the pipe, copy its new sides, then check. Checking earlier would judge
// the field by the old sides.
void Cell::RotatePipe() {
    if (pipe) pipe->Rotate();
    ReadConnections();
    if (controller) controller->CheckCombination();
}

void Cell::ChangePipe() {
    ReadConnections();
    if (controller) controller->CheckCombination();
}

void FieldController::Describe(TypeInfo<FieldController>& t) {
    t.Field("cells", &FieldController::cells).Field("pipe", &FieldController::pipe)
        .Field("capController", &FieldController::capController)
        .Field("tutorialController", &FieldController::tutorialController)
        .Method("Tutorial", &FieldController::Tutorial);
}

void FieldController::Start() {
    // The squares read their pieces first, whichever component happens to start first.
    for (auto& c : cells)
        if (c) c->ReadConnections();
    CheckCombination();
}

// Row 3, column 2 gives 2 + 3 * 4 = 14. Only the final index is tested, so column 4 of row 0 would
// return the square at row 1, column 0; callers have to keep the column in range.
Cell* FieldController::GetCellByMatrixCoords(int row, int column) const {
    size_t i = static_cast<size_t>(column + row * FIELD_SIZE);
    return i < cells.size() ? cells[i].Get() : nullptr;
}

// The outer openings are tested first because the search does not look at them: it succeeds on
// reaching row 3, column 2 without asking whether that square is open to the south. Both outlets,
// at row 0, columns 0 and 3, then need their own route.
bool FieldController::CheckCombination() {
    auto open = [this](int row, int column, int side) {
        Cell* c = GetCellByMatrixCoords(row, column);
        return c && c->IsConnectionOpened(side);
    };
    if (!open(3, 2, Cell::CONNECTION_SOUTH) || !open(0, 0, Cell::CONNECTION_NORTH) ||
        !open(0, 3, Cell::CONNECTION_NORTH))
        return false;
    if (!IsPipeConnected(0, 0, Cell::CONNECTION_NORTH) || !IsPipeConnected(0, 3, Cell::CONNECTION_NORTH))
        return false;
    if (capController) capController->HideField();
    if (tutorialController && tutorialController->touch) tutorialController->touch->SetActive(false);
    return true;
}

bool FieldController::IsPipeConnected(int row, int column, int enterDirection) const {
    // Each outlet starts with a fresh path, so the two routes may share squares.
    std::vector<bool> onPath(FIELD_SIZE * FIELD_SIZE, false);
    return Connected(row, column, enterDirection, onPath);
}

// Depth-first search with backtracking. From a square it tries the open sides except the one it
// came in by, and steps over only if the neighbour is open on the facing side. From row 2, column
// 2 with south open, it needs north open at row 3, column 2, and there the search ends with true.
bool FieldController::Connected(int row, int column, int enterDirection, std::vector<bool>& onPath) const {
    if (row == 3 && column == 2) return true;
    Cell* here = GetCellByMatrixCoords(row, column);
    if (!here) return false;
    size_t index = static_cast<size_t>(column + row * FIELD_SIZE);
    onPath[index] = true;
    struct Side { int side, dRow, dColumn, facing; };
    static constexpr Side SIDES[] = {{Cell::CONNECTION_NORTH, -1, 0, Cell::CONNECTION_SOUTH},
                                     {Cell::CONNECTION_EAST, 0, 1, Cell::CONNECTION_WEST},
                                     {Cell::CONNECTION_SOUTH, 1, 0, Cell::CONNECTION_NORTH},
                                     {Cell::CONNECTION_WEST, 0, -1, Cell::CONNECTION_EAST}};
    bool found = false;
    for (const Side& s : SIDES) {
        int r = row + s.dRow, c = column + s.dColumn;
        if (s.side == enterDirection || !here->IsConnectionOpened(s.side)) continue;
        // The bounds must be tested before onPath is indexed, since a column off the edge would
        // land on a square of another row.
        if (r < 0 || r >= FIELD_SIZE || c < 0 || c >= FIELD_SIZE || onPath[static_cast<size_t>(c + r * FIELD_SIZE)]) continue;
        Cell* next = GetCellByMatrixCoords(r, c);
        if (next && next->IsConnectionOpened(s.facing) && Connected(r, c, s.facing, onPath)) {
            found = true;
            break;
        }
    }
    // The mark covers only the path being followed; clearing it lets another branch come through
    // this square.
    onPath[index] = false;
    return found;
}

// The pieces record their new resting places and squares, then the squares copy the sides of the
// pipes they now hold.
void FieldController::CheckPos() {
    for (auto& p : pipe) {
        auto* move = p ? p->GetComponent<Door078MovePipe>() : nullptr;
        if (move) move->CheckPos();
    }
    for (auto& c : cells)
        if (c) c->CheckPipe();
}

void FieldController::Tutorial() {
    if (tutorialController) tutorialController->Tutorial();
}

void Door078MovePipe::Describe(TypeInfo<Door078MovePipe>& t) {
    t.Inherit<FingerFollow>().Field("pipes", &Door078MovePipe::pipes).Field("cell", &Door078MovePipe::cell)
        .Field("fieldController", &Door078MovePipe::fieldController);
}

void Door078MovePipe::Start() {
    FingerFollow::Start();
    CheckPos();
}

// Records where the piece rests, depth included, and which square it belongs to. Drags and swaps
// work from this record, so it must be taken when the piece lies in place, not while it is held.
void Door078MovePipe::CheckPos() {
    prePipePos = transform().localPosition();
    preCell = cell;
    prePipe = Ref<Pipe>(GetComponent<Pipe>());
}

FollowRules Door078MovePipe::Rules() const { return FollowRules::Plane({}); }

void Door078MovePipe::OnButtonDown() {
    if (gameManager) PlayOnce(gameManager->sndClick);
    Vec3 p = transform().localPosition();
    transform().SetLocalPosition({p.x, p.y, LIFTED_Z});
}

// A release within 0.3 of the resting place turns the pipe. A longer move swaps with the first
// piece in the list that lies within 0.3, and a drop near none of them simply goes back.
void Door078MovePipe::OnButtonRelease() {
    Vec3 p = transform().localPosition();
    if (std::hypot(p.x - prePipePos.x, p.y - prePipePos.y) < TAP_DISTANCE) {
        if (cell) cell->RotatePipe();
    } else {
        Vec3 w = transform().position();
        for (auto& o : pipes) {
            if (!o) continue;
            Vec3 q = o->transform().position();
            auto* other = o->GetComponent<Door078MovePipe>();
            if (other && std::hypot(w.x - q.x, w.y - q.y) <= SWAP_DISTANCE) {
                SwapWith(*other);
                break;
            }
        }
    }
    // After a swap within a field, CheckPos has already set prePipePos to the new place, so this
    // line settles the piece there. After a tap or a missed drop it returns the piece to its old
    // place and depth.
    transform().SetLocalPosition(prePipePos);
    if (fieldController) fieldController->Tutorial();
}

// Uses the recorded places because this piece is still under the finger. With A in square 0 and B
// in square 5, square 0 gets B's pipe, square 5 gets A's, and then the pieces exchange their
// square references. The pipes must be written first, while cell and other.cell still name the old
// squares.
void Door078MovePipe::SwapWith(Door078MovePipe& other) {
    transform().SetLocalPosition(other.prePipePos);
    other.transform().SetLocalPosition(prePipePos);
    if (cell) cell->pipe = other.prePipe;
    if (other.cell) other.cell->pipe = prePipe;
    cell = other.preCell;
    other.cell = preCell;
    if (!fieldController) return;
    // Must come before the check: until it has run, the squares still hold copies of the sides
    // from before the swap.
    fieldController->CheckPos();
    fieldController->CheckCombination();
}

void Door078Tutorial::Describe(TypeInfo<Door078Tutorial>& t) {
    t.Field("cells", &Door078Tutorial::cells).Field("pipes", &Door078Tutorial::pipes).Field("touch", &Door078Tutorial::touch)
        .Method("Tutorial", &Door078Tutorial::Tutorial);
}

// Marks whichever pipe now lies on a solution square, even if it belongs elsewhere. Tutorial
// therefore reads isRightPos only after finding the piece in its own square. The comparison is
// exact, all sides in order.
void Door078Tutorial::CheckRotation() {
    for (size_t i = 0; i < cells.size() && i < 8; ++i) {
        Cell* c = cells[i].Get();
        if (!c || c->rightConnections.empty() || !c->pipe) continue;
        c->pipe->isRightPos = c->pipe->connections == c->rightConnections;
    }
}

// Hints at the first thing still wrong along the path: a drag for a piece in the wrong square, or
// a finger resting on a piece that needs turning. When nothing is wrong the finger is left as it
// is.
void Door078Tutorial::Tutorial() {
    CheckRotation();
    for (size_t i = 0; i < pipes.size() && i < cells.size() && i < 8; ++i) {
        Pipe* p = pipes[i].Get();
        auto* move = p ? p->GetComponent<Door078MovePipe>() : nullptr;
        if (!move || !cells[i]) continue;
        Vec3 from = p->transform().localPosition();
        if (move->cell.Get() != cells[i].Get()) {
            PointDrag(touch.Get(), from, cells[i]->transform().localPosition());
            return;
        }
        if (!p->isRightPos) {
            if (touch) PlaceFinger(touch.Get(), from);
            return;
        }
    }
}

void Door078Cap::Describe(TypeInfo<Door078Cap>& t) {
    t.Inherit<RoomScript>().Field("field", &Door078Cap::field).Field("switchLevelRegion", &Door078Cap::switchLevelRegion)
        .Field("isShow", &Door078Cap::isShow).Field("isOpen", &Door078Cap::isOpen)
        .Method("ShowField", &Door078Cap::ShowField).Method("HideField", &Door078Cap::HideField)
        .Method("OpenThisDoor", &Door078Cap::OpenThisDoor);
}

Ref<Door078Tutorial> Door078Cap::Guide() const {
    auto* f = field ? field->GetComponent<FieldController>() : nullptr;
    return f ? f->tutorialController : Ref<Door078Tutorial>();
}

// The first tap only opens the cap, a later one brings the field. isOpen is never cleared here, so
// after CloseOverlay one tap is enough.
void Door078Cap::ShowField() {
    if (!isOpen) {
        isOpen = true;
        SetSprite(gameObject(), "cap");
        Play(&GameManager::sndTouch);
        Tutorial(2);
        return;
    }
    if (isShow || !field) return;
    Play(&GameManager::sndPushToInventory);
    EnableCollider(gameObject(), false);
    Ref<Door078Tutorial> guide = Guide();
    if (guide && guide->touch) guide->touch->SetActive(false);
    // The field's own finger takes over from the room's guide.
    Tutorial(0);
    Ref<Door078Cap> self(this);
    tween::LocalMoveY(field.Get(), 0, 1).OnComplete([self, guide] {
        // Set on arrival, so neither CloseOverlay nor HideField can act while the field is still
        // coming down.
        if (self) self->isShow = true;
        if (!guide) return;
        if (guide->touch) guide->touch->SetActive(true);
        guide->Tutorial();
    });
}

void Door078Cap::CloseOverlay() {
    if (!isShow || !field) return;
    isShow = false;
    Play(&GameManager::sndPushToInventory);
    Ref<Door078Tutorial> guide = Guide();
    if (guide && guide->touch) guide->touch->SetActive(false);
    Tutorial(2);
    Ref<Door078Cap> self(this);
    tween::LocalMoveY(field.Get(), PARKED_Y, 1).OnComplete([self] {
        if (self) EnableCollider(self->gameObject(), true);
    });
}

// Does nothing unless the field is on show, although CheckCombination calls it for each connected
// field it finds. Unlike CloseOverlay it leaves the cap's collider off, and the door waits until
// the field is out of sight.
void Door078Cap::HideField() {
    if (!isShow || !field) return;
    isShow = false;  // one solve: a later swap cannot start a second put-away
    Play(&GameManager::sndPushToInventory);
    Ref<Door078Cap> self(this);
    tween::LocalMoveY(field.Get(), PARKED_Y, 1).OnComplete([self] {
        if (!self) return;
        SetSprite(self->gameObject(), "cap1");
        self->OpenThisDoor();
    });
}

void Door078Cap::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0, 0, 0});
}

void Door078Cap::OpenThisDoor() {
    SolveRoom(controller.Get(), 78);
    SetEnabled(false);
}

// ---- Room 079 ----

void Door079Wheel::Describe(TypeInfo<Door079Wheel>& t) {
    t.Inherit<RoomScript>().Field("leftDoor", &Door079Wheel::leftDoor).Field("rightDoor", &Door079Wheel::rightDoor)
        .Field("lever", &Door079Wheel::lever).Field("isEndLeft", &Door079Wheel::isEndLeft)
        .Field("isEndRight", &Door079Wheel::isEndRight)
        .Method("OnDown", &Door079Wheel::OnDown).Method("OnRelease", &Door079Wheel::OnRelease)
        .Method("OpenThisDoor", &Door079Wheel::OpenThisDoor);
}

void Door079Wheel::OnDown() {
    isUsed = true;
    Play(&GameManager::sndTouch2);
}

void Door079Wheel::Update() {
    if (!isUsed) return;
    // Read before PointAtPointer, so that Slide can compare the wheel's angle before and after
    // this frame's turn.
    prePos = transform().localEulerAngles().z;
    PointAtPointer(gameObject(), 90, mousePosition, angle);
    // Without a lever the wheel drives the left half.
    bool left = !lever || lever->transform().localScale().x > 0;
    if (left) Slide(leftDoor.Get(), LEFT_HALF, isEndLeft);
    else Slide(rightDoor.Get(), RIGHT_HALF, isEndRight);
}

void Door079Wheel::Slide(GameObject* half, const HalfDef& def, bool& isEnd) {
    if (isEnd || !half) return;
    Transform& t = half->transform();
    Vec3 p = t.localPosition();
    bool opensDown = def.openAt < def.closedAt;
    // Held at the closed end; past the open end it latches there.
    if (opensDown ? p.x > def.closedAt : p.x < def.closedAt) {
        p.x = def.closedAt;
    } else if (opensDown ? p.x < def.openAt : p.x > def.openAt) {
        // Ends the hold, so the wheel has to be pressed again before it can drive the other half.
        isUsed = false;
        Play(&GameManager::sndTouch);
        // isEnd refers to isEndLeft or isEndRight, so it must be set before the test below for
        // both halves.
        isEnd = true;
        Tutorial(3);
        t.SetLocalPosition({def.openAt, p.y, p.z});
        if (isEndLeft && isEndRight) OpenThisDoor();
        return;
    }
    float now = transform().localEulerAngles().z;
    if (now > prePos) p.x -= Time::deltaTime;
    else if (now < prePos) p.x += Time::deltaTime;
    // Never past the closed end, even for the frame's own step.
    if (opensDown ? p.x > def.closedAt : p.x < def.closedAt) p.x = def.closedAt;
    t.SetLocalPosition(p);
}

void Door079Wheel::OpenThisDoor() {
    EnableCollider(lever.Get(), false);
    EnableCollider(gameObject(), false);
    SolveRoom(controller.Get(), 79);
    SetEnabled(false);
}

void Door079lever::Describe(TypeInfo<Door079lever>& t) {
    t.Inherit<RoomScript>().Field("wheelController", &Door079lever::wheelController).Method("Lever", &Door079lever::Lever);
}

void Door079lever::Lever() {
    Play(&GameManager::sndClick2);
    // Read before the flip: a positive scale means the left half was chosen and the right one is
    // next. From scale 1 the lever goes to -1 and the hint is 2, or 3 if the right half is already
    // open.
    bool toRight = transform().localScale().x > 0;
    Vec3 s = transform().localScale();
    transform().SetLocalScale({toRight ? -1.0f : 1.0f, 1, s.z});
    bool done = wheelController && (toRight ? wheelController->isEndRight : wheelController->isEndLeft);
    Tutorial(done ? 3 : (toRight ? 2 : 1));
}

// ---- Room 080 ----

void Door080Buttons::Describe(TypeInfo<Door080Buttons>& t) {
    t.Field("lamps", &Door080Buttons::lamps).Field("controller", &Door080Buttons::controller)
        .Field("i", &Door080Buttons::i).Field("isActive", &Door080Buttons::isActive).Method("Lamp", &Door080Buttons::Lamp);
}

// Lamps flip between clear and opaque, so a lamp listed by two buttons goes out again when the
// second is pressed. i and isActive move together: 1 with off, 2 with on. Both are updated before
// OpenDoor, whose hint reads isActive.
void Door080Buttons::Lamp() {
    if (gameManager) PlayOnce(gameManager->sndClick2);
    for (auto& lamp : lamps) {
        auto* s = lamp ? lamp->GetComponent<SpriteRenderer>() : nullptr;
        if (s) s->color = {1, 1, 1, s->color.a < 1 ? 1.0f : 0.0f};
    }
    isActive = i == 1;
    i = isActive ? 2 : 1;
    SetSprite(gameObject(), isActive ? "button_on" : "button");
    if (controller) controller->OpenDoor();
}

void Door080Controller::Describe(TypeInfo<Door080Controller>& t) {
    t.Inherit<RoomScript>().Field("lamps", &Door080Controller::lamps).Field("buttons", &Door080Controller::buttons)
        .Field("bg2", &Door080Controller::bg2).Field("swithLevelRegion", &Door080Controller::swithLevelRegion)
        .Method("OpenDoor", &Door080Controller::OpenDoor).Method("Tutorial", &Door080Controller::Tutorial);
}

// A missing lamp or renderer counts as unlit and so keeps the door shut.
bool Door080Controller::Lit(const GameObject* lamp) {
    auto* s = lamp ? lamp->GetComponent<SpriteRenderer>() : nullptr;
    return s && s->color.a >= 1;
}

void Door080Controller::OpenDoorway() {
    if (swithLevelRegion) swithLevelRegion->transform().SetLocalPosition({0.3f, -0.3f, 0});
}

void Door080Controller::OpenDoor() {
    Tutorial();
    for (auto& lamp : lamps)
        if (!Lit(lamp.Get())) return;
    if (bg2) bg2->color = {1, 1, 1, 0.8f};
    // The buttons can call this again after the solve, so an open door must not be solved twice.
    if (!DoorClosed()) return;
    SolveRoom(controller.Get(), 80, false);
}

// Looks at the buttons, not the lamps, and a missing button counts as off. The hint names the
// first of buttons 0 to 2 that is off, as 1 to 3, or 4 when all three are on. With those three on
// and button 3 off, the hint is cleared and the buttons are hidden; with all four on, hint 4
// stays.
void Door080Controller::Tutorial() {
    auto on = [this](size_t k) { return k < buttons.size() && buttons[k] && buttons[k]->isActive; };
    int state = !on(0) ? 1 : on(1) ? (on(2) ? 4 : 3) : 2;
    // RoomScript has to be named, because this class's own Tutorial without arguments hides the
    // inherited one.
    RoomScript::Tutorial(state);
    if (!on(0) || !on(1) || !on(2) || on(3)) return;
    RoomScript::Tutorial(0);
    for (auto& b : buttons)
        if (b) b->gameObject()->SetActive(false);
}

void RegisterRooms076To080(TypeRegistry& r) {
    r.Register<Door076Display>("Door076Display");
    r.Register<Door076KeyboardButton>("Door076KeyboardButton");
    r.Register<Door076KeyboardEventsHandler>("Door076KeyboardEventsHandler");
    r.Register<Door077Map>("Door077Map");
    r.Register<Door077PuzzleController>("Door077PuzzleController");
    r.Register<Door077PuzzleItem>("Door077PuzzleItem");
    r.Register<Door077Tutorial>("Door077Tutorial");
    r.Register<Pipe>("Pipe");
    r.Register<Cell>("Cell");
    r.Register<FieldController>("FieldController");
    r.Register<Door078MovePipe>("Door078MovePipe");
    r.Register<Door078Tutorial>("Door078Tutorial");
    r.Register<Door078Cap>("Door078Cap");
    r.Register<Door079Wheel>("Door079Wheel");
    r.Register<Door079lever>("Door079lever");
    r.Register<Door080Buttons>("Door080Buttons");
    r.Register<Door080Controller>("Door080Controller");
}

}  // namespace lumi
