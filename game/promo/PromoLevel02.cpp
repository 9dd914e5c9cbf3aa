/*
 * Runs the second bonus level: a sliding-fruit board, then a rolling pin and a key. A swipe goes
 * through Slide, which moves fruits by changing their parent cell and merges equal neighbours; the
 * cell a fruit hangs under is the record of where it is. Fruits are made once in Start and travel
 * between the stack and the board: AddedItem takes one off the stack, ResetType returns it.
 * Reaching FOURTH_STAGE ends the board, after which the pin can break the watermelon, the key
 * appears, and using it on the door brings up the install offer.
 */
#include "game/promo/PromoLevel02.h"

#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/settings/prefs.h"
#include "engine/templates/template.h"
#include "engine/tween/tween.h"
#include "game/promo/Promo.h"

namespace lumi {

using Stage = PromoLevel02ItemType;

// ---- Cells and fruits ----

PromoLevel02Item* PromoLevel02Cell::GetChild() const {
    // Only the first child is looked at, so a cell must hold no more than one fruit. An empty cell
    // gives null, which the board reads as free.
    return gameObject()->childCount() > 0 ? gameObject()->GetChild(0)->GetComponent<PromoLevel02Item>() : nullptr;
}

void PromoLevel02Item::Describe(TypeInfo<PromoLevel02Item>& t) {
    RegisterEnum<Stage>({{"FIRST_STAGE", Stage::FIRST_STAGE}, {"SECOND_STAGE", Stage::SECOND_STAGE},
                         {"THIRD_STAGE", Stage::THIRD_STAGE}, {"FOURTH_STAGE", Stage::FOURTH_STAGE}});
    t.Field("itemType", &PromoLevel02Item::itemType).Field("sndMagic", &PromoLevel02Item::sndMagic);
}

void PromoLevel02Item::OnEnable() { rend = GetComponent<SpriteRenderer>(); }

// The type's number is the index into `stages`. If there is no sprite for it, the type still
// changes and the old picture stays.
void PromoLevel02Item::SetType(Stage type) {
    itemType = type;
    int i = static_cast<int>(type);
    if (rend && cellsController && i < static_cast<int>(cellsController->stages.size()))
        rend->SetSprite(cellsController->stages[i]);
}

// Goes up one stage by adding one, so the enum's values must follow each other. At the last stage
// it ends the board: Victory sets the flag Slide checks, and the collider and controller are
// disabled.
void PromoLevel02Item::ChangeType() {
    SetType(static_cast<Stage>(static_cast<int>(itemType) + 1));
    if (itemType != Stage::FOURTH_STAGE || !cellsController) return;
    PromoLevel02Controller* c = cellsController.Get();
    c->Victory();
    PlayPromoClip(sndMagic);
    if (auto* col = c->GetComponent<Collider2D>()) col->SetEnabled(false);
    c->SetEnabled(false);
}

// Takes a merged fruit off the board: hanging it under stackWrapper frees its cell, and the stack
// entry lets AddedItem use it again. The type goes back to the first stage here because AddedItem
// sets a type only for second-stage fruits.
void PromoLevel02Item::ResetType() {
    SetType(Stage::FIRST_STAGE);
    if (!cellsController) return;
    gameObject()->SetParent(cellsController->stackWrapper.Get(), false);
    transform().SetLocalPosition({0, 0, 0});
    cellsController->itemsOnStack.push_back(this);
}

// ---- Board ----

void PromoLevel02Controller::Describe(TypeInfo<PromoLevel02Controller>& t) {
    t.Field("fruit", &PromoLevel02Controller::fruit).Field("stages", &PromoLevel02Controller::stages)
        .Field("stackWrapper", &PromoLevel02Controller::stackWrapper).Field("board", &PromoLevel02Controller::board)
        .Field("tableWatermelon", &PromoLevel02Controller::tableWatermelon)
        .Method("OnLeftSlide", &PromoLevel02Controller::OnLeftSlide).Method("OnTopSlide", &PromoLevel02Controller::OnTopSlide)
        .Method("OnRightSlide", &PromoLevel02Controller::OnRightSlide)
        .Method("OnDownSlide", &PromoLevel02Controller::OnDownSlide).Method("Complete", &PromoLevel02Controller::Complete);
}

void PromoLevel02Controller::Start() {
    // Must stay ahead of the AddedItem calls below, which make the first draws.
    if (Prefs::HasKey("Seed")) SeedDraws(static_cast<unsigned>(Prefs::GetInt("Seed")));
    slideBehaviour = GetComponent<SlideBehaviours>();
    if (SlideBehaviours* s = slideBehaviour.Get()) {
        // The handlers hold a reference and test it, so a swipe after the controller is gone does
        // nothing.
        Ref<PromoLevel02Controller> self(this);
        s->onLeftSlide += [self] { if (self) self->OnLeftSlide(); };
        s->onTopSlide += [self] { if (self) self->OnTopSlide(); };
        s->onRightSlide += [self] { if (self) self->OnRightSlide(); };
        s->onDownSlide += [self] { if (self) self->OnDownSlide(); };
    }
    // The order of the children is the layout of the board, row by row: with four cells to a line,
    // child 6 is row 1, column 2. A child without a cell component leaves a gap, which stops
    // fruits as an edge does.
    for (int i = 0; i < maxLine * maxLine && i < static_cast<int>(gameObject()->childCount()); ++i) {
        auto* cell = gameObject()->GetChild(i)->GetComponent<PromoLevel02Cell>();
        if (!cell) continue;
        cell->row = i / maxLine;
        cell->column = i % maxLine;
        cells[cell->row][cell->column] = cell;
        cellsOnLine[i] = cell;
    }
    // The whole supply of fruits is made here; later ones come only from merges that return them
    // to the stack.
    itemsOnStack.reserve(stackCount);
    for (int i = 0; i < stackCount; ++i) {
        GameObject* copy = TemplateLibrary::Get().Instantiate(fruit, *gameObject()->scene(), stackWrapper.Get());
        auto* item = copy ? copy->GetComponent<PromoLevel02Item>() : nullptr;
        if (!item) break;  // the template said why
        copy->transform().SetLocalPosition({0, 0, 0});
        copy->SetActive(true);
        item->cellsController = this;
        itemsOnStack.push_back(item);
    }
    AddedItem();
    AddedItem();
}

// Puts one fruit from the stack into a random free cell; with an empty stack or a full board
// nothing is added.
void PromoLevel02Controller::AddedItem() {
    int r = std::uniform_int_distribution<int>(0, 9)(rng_);
    PromoLevel02Cell* cell = GetFreeCell();
    if (itemsOnStack.empty() || !cell) return;
    PromoLevel02Item* item = itemsOnStack.back();
    itemsOnStack.pop_back();
    // The draw runs from 0 to 9 inclusive, so 8 and 9 give a second-stage fruit: two in ten.
    if (r > 7) item->SetType(Stage::SECOND_STAGE);
    item->gameObject()->SetParent(cell->gameObject(), false);
    item->transform().SetLocalPosition({0, 0, 0});
}

// Drawn among the free cells only: a draw over all sixteen may pick an occupied cell and stack two
// fruits in it.
PromoLevel02Cell* PromoLevel02Controller::GetFreeCell() {
    std::vector<PromoLevel02Cell*> free;
    for (auto& c : cellsOnLine)
        if (c && !c->GetChild()) free.push_back(c.Get());
    // Needed before the draw: with no free cell, size() - 1 would wrap round to a huge number.
    if (free.empty()) return nullptr;
    return free[std::uniform_int_distribution<size_t>(0, free.size() - 1)(rng_)];
}

// Rows count downwards and columns to the right, so left is column -1 and up is row -1. Exactly
// one of the two steps is non-zero, which Slide relies on.
void PromoLevel02Controller::OnLeftSlide() { Slide(0, -1, "LeftSlide"); }
void PromoLevel02Controller::OnTopSlide() { Slide(-1, 0, "TopSlide"); }
void PromoLevel02Controller::OnRightSlide() { Slide(0, 1, "RightSlide"); }
void PromoLevel02Controller::OnDownSlide() { Slide(1, 0, "DownSlide"); }

// Walks each fruit step by step towards the edge until something stops it. Swiping left, a row of
// stages 1 1 2 and a gap becomes 2 2 and two gaps: the second fruit merges into the first, and the
// third moves up one cell but may not merge with the fruit that has just grown.
void PromoLevel02Controller::Slide(int dRow, int dCol, const char* name) {
    if (isComplete) return;
    bool moved = false;
    // A fruit grown in this swipe does not merge again in it, or one swipe could fold a row into one.
    std::set<const PromoLevel02Item*> grown;
    // Lines across the swipe, and along each line the fruits nearest the edge first.
    for (int line = 0; line < maxLine; ++line) {
        for (int k = 0; k < maxLine; ++k) {
            // Counts from the edge the fruits move towards: on a four-cell line, left and up take
            // 0, 1, 2, 3, right and down take 3, 2, 1, 0. Fruits in front thus clear their cells
            // before those behind them move.
            int along = (dRow + dCol) < 0 ? k : maxLine - 1 - k;
            // For an up or down swipe `line` is the column and `along` the row; for left or right
            // it is the other way round.
            int row = dRow != 0 ? along : line, col = dRow != 0 ? line : along;
            PromoLevel02Cell* cell = GetCell(row, col);
            PromoLevel02Item* f = cell ? cell->GetChild() : nullptr;
            if (!f) continue;
            int steps = 0;
            // The edge, a gap in the board or another fruit ends the walk; with four cells to a
            // line that is after three steps at most.
            for (; steps < 5; ++steps) {
                int r = cell->row + dRow, c = cell->column + dCol;
                if (r < 0 || r >= maxLine || c < 0 || c >= maxLine) break;
                PromoLevel02Cell* next = GetCell(r, c);
                if (!next) break;
                if (PromoLevel02Item* g = next->GetChild()) {
                    // The fruit nearer the edge grows in place and the moving one goes back to the
                    // stack. A fruit of another stage, or one already grown in this swipe, only
                    // blocks the way.
                    if (g->itemType == f->itemType && !grown.count(g) && !grown.count(f)) {
                        grown.insert(g);
                        g->ChangeType();
                        f->ResetType();
                    }
                    break;
                }
                // The new parent is what moves the fruit: its old cell now reads as free for the
                // fruits behind it.
                f->gameObject()->SetParent(next->gameObject(), false);
                f->transform().SetLocalPosition({0, 0, 0});
                cell = next;
                moved = true;
            }
            if (steps == 5) {
                LogInfo(std::string(name) + " - Infinity");
                moved = true;
            }
            // The merge just made may have won the level; the remaining fruits then stay where
            // they are and no new one is added.
            if (isComplete) return;
        }
    }
    if (moved) AddedItem();
}

void PromoLevel02Controller::Victory() {
    isComplete = true;
    Invoke("Complete", 1.5f);
}

void PromoLevel02Controller::Complete() {
    if (board) board->SetActive(false);
    if (tableWatermelon) tableWatermelon->SetActive(true);
}

// ---- Start button ----

void PromoLevel02Button::Describe(TypeInfo<PromoLevel02Button>& t) {
    t.Inherit<TapBehaviour>().Field("board", &PromoLevel02Button::board).Field("sndTap", &PromoLevel02Button::sndTap);
}

void PromoLevel02Button::Start() { btnCollider = GetComponent<Collider2D>(); }

// Works once: after bringing up the board it turns off its own collider and itself.
void PromoLevel02Button::OnTap(Vec2) {
    PlayPromoClip(sndTap);
    if (board) board->SetActive(true);
    if (btnCollider) btnCollider->SetEnabled(false);
    SetEnabled(false);
}

// ---- Rolling pin and key ----

namespace {
// Depth is left out because Lift changes z on carried objects, which would otherwise add to the
// distance.
float PlaneDistance(const GameObject* a, const GameObject* b) {
    Vec3 p = a->transform().position(), q = b->transform().position();
    return std::hypot(p.x - q.x, p.y - q.y);
}

// Drawn in front while carried.
void Lift(GameObject* o) {
    Vec3 p = o->transform().position();
    o->transform().SetPosition({p.x, p.y, -0.1f});
}
}  // namespace

void PromoLevel02Rolling::Describe(TypeInfo<PromoLevel02Rolling>& t) {
    t.Inherit<FreeDragBehaviours>().Field("key", &PromoLevel02Rolling::key).Field("watermelon", &PromoLevel02Rolling::watermelon)
        .Field("watermelonCrashed", &PromoLevel02Rolling::watermelonCrashed)
        .Field("controller", &PromoLevel02Rolling::controller).Field("sndBreakWood", &PromoLevel02Rolling::sndBreakWood);
}

void PromoLevel02Rolling::Start() {
    rollerCollider = GetComponent<Collider2D>();
    // Taken before any drag, as the place a missed drop glides back to.
    startPos = transform().position();
    Ref<PromoLevel02Rolling> self(this);
    onBeginDrag += [self] { if (self) Lift(self->gameObject()); };
    onEndDrag += [self] {
        if (!self) return;
        // A missing watermelon counts as a miss. Even a drop right on it sends the pin back until
        // the controller reports the board complete.
        bool onMelon = self->watermelon && PlaneDistance(self->gameObject(), self->watermelon.Get()) < 0.5f;
        if (onMelon && self->controller && self->controller->IsComplete()) {
            self->BreakWatermelon();
        } else {
            tween::Move(self->gameObject(), self->startPos, 0.3f);
        }
    };
}

void PromoLevel02Rolling::BreakWatermelon() {
    if (rollerCollider) rollerCollider->SetEnabled(false);
    isComplete = true;  // no second drag while it rolls
    tween::Move(gameObject(), {-1.24f, 0.83f, -0.03f}, 0.3f);
    Ref<PromoLevel02Rolling> self(this);
    // Two turns, one after the other: to -155 degrees while the pin moves into place, then back to
    // -105, 0.6 seconds in all. Each callback tests `self` again, since the player may leave the
    // level in between.
    tween::RotateZ(gameObject(), -155, 0.3f).OnComplete([self] {
        if (!self) return;
        tween::RotateZ(self->gameObject(), -105, 0.3f).OnComplete([self] {
            if (!self) return;
            PlayPromoClip(self->sndBreakWood);
            // The key is switched on in the same step that swaps the whole watermelon for the
            // broken one. The pin hides its own object last, when nothing more is needed from it.
            for (auto* o : {self->key.Get(), self->watermelonCrashed.Get()})
                if (o) o->SetActive(true);
            if (self->watermelon) self->watermelon->SetActive(false);
            self->gameObject()->SetActive(false);
            self->SetEnabled(false);
        });
    });
}

void PromoLevel02Key::Describe(TypeInfo<PromoLevel02Key>& t) {
    t.Inherit<FreeDragBehaviours>().Field("openedDoors", &PromoLevel02Key::openedDoors)
        .Field("promoWindow", &PromoLevel02Key::promoWindow).Field("sndUnlock", &PromoLevel02Key::sndUnlock);
}

void PromoLevel02Key::Start() {
    startPos = transform().position();
    Ref<PromoLevel02Key> self(this);
    onBeginDrag += [self] { if (self) Lift(self->gameObject()); };
    onEndDrag += [self] {
        if (!self) return;
        // Works like the rolling pin's drop, with a wider reach of 0.9 around the door and no
        // other condition.
        if (self->openedDoors && PlaneDistance(self->gameObject(), self->openedDoors->gameObject()) < 0.9f) {
            self->OnKeyUse();
        } else {
            tween::Move(self->gameObject(), self->startPos, 0.3f);
        }
    };
}

void PromoLevel02Key::OnKeyUse() {
    PlayPromoClip(sndUnlock);
    if (SpriteRenderer* door = openedDoors.Get()) {
        // The door's object is activated before the fade, so that the fade can be seen.
        door->gameObject()->SetActive(true);
        // Captured apart from the key, which hides itself below while the fade is still running.
        Ref<PromoWindow> window = promoWindow;
        tween::Fade(door, 1, 0.5f).OnComplete([window] {
            if (window) window->ShowWindow();
        });
    }
    gameObject()->SetActive(false);
}

void RegisterPromoLevel02Types(TypeRegistry& r) {
    r.Register<PromoLevel02Cell>("PromoLevel02Cell");
    r.Register<PromoLevel02Item>("PromoLevel02Item");
    r.Register<PromoLevel02Controller>("PromoLevel02Controller");
    r.Register<PromoLevel02Button>("PromoLevel02Button");
    r.Register<PromoLevel02Rolling>("PromoLevel02Rolling");
    r.Register<PromoLevel02Key>("PromoLevel02Key");
}

}  // namespace lumi
