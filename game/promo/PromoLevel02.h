#pragma once
// Bonus level 2: a 4 × 4 fruit-merge board (a swipe pushes every fruit as far as it goes; two fruits of
// one stage merge and the front one grows; the first fourth-stage fruit wins), then a watermelon broken
// with a rolling pin, and the key found inside taken to the door.
#include <array>
#include <random>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "game/behaviours/DragBehaviours.h"
#include "game/behaviours/GestureBehaviours.h"
#include "game/behaviours/MotionBehaviours.h"

namespace lumi {

class PromoLevel02Controller;
class PromoLevel02Item;
class PromoWindow;

enum class PromoLevel02ItemType { FIRST_STAGE = 0, SECOND_STAGE = 1, THIRD_STAGE = 2, FOURTH_STAGE = 3 };

class PromoLevel02Cell : public Component {
public:
    int row = 0, column = 0;
    // The cell's fruit: its first child; none when empty.
    PromoLevel02Item* GetChild() const;
    static void Describe(TypeInfo<PromoLevel02Cell>&) {}
};

class PromoLevel02Item : public Component {
public:
    PromoLevel02ItemType itemType = PromoLevel02ItemType::FIRST_STAGE;
    Ref<PromoLevel02Controller> cellsController;
    Ref<SpriteRenderer> rend;
    std::string sndMagic;

    void SetType(PromoLevel02ItemType type);
    // Grows one stage; the fourth wins the board.
    void ChangeType();
    // Back to the first stage and onto the stack.
    void ResetType();

    void OnEnable() override;
    static void Describe(TypeInfo<PromoLevel02Item>& t);
};

class PromoLevel02Controller : public Component {
public:
    static constexpr int stackCount = 20;
    static constexpr int maxLine = 4;

    std::string fruit;                // template of a fruit, copied stackCount times
    std::vector<std::string> stages;  // the fruit's sprite per stage
    Ref<GameObject> stackWrapper;     // parent of the fruits not on the board
    Ref<GameObject> board;
    Ref<GameObject> tableWatermelon;
    std::vector<PromoLevel02Item*> itemsOnStack;
    std::array<std::array<Ref<PromoLevel02Cell>, maxLine>, maxLine> cells;  // [row][column], row 0 on top
    std::array<Ref<PromoLevel02Cell>, maxLine * maxLine> cellsOnLine;
    Ref<SlideBehaviours> slideBehaviour;

    bool IsComplete() const { return isComplete; }
    void OnLeftSlide();
    void OnTopSlide();
    void OnRightSlide();
    void OnDownSlide();
    // A new fruit (second stage one time in five) on a free cell.
    void AddedItem();
    // A free cell drawn at random; none when the board is full.
    PromoLevel02Cell* GetFreeCell();
    static int ConvertMatrixToLine(int row, int col) { return col + row * maxLine; }
    PromoLevel02Cell* GetCell(int row, int column) const { return cells[row][column].Get(); }
    void Victory();
    void Complete();
    // Seeds the draws (the "Seed" setting does this at start, for repeatable boards).
    void SeedDraws(unsigned seed) { rng_.seed(seed); }

    void Start() override;
    static void Describe(TypeInfo<PromoLevel02Controller>& t);

private:
    // One swipe: every fruit, in the visiting order, pushed by (dRow, dCol) as far as it goes.
    void Slide(int dRow, int dCol, const char* name);
    bool isComplete = false;
    std::mt19937 rng_{std::random_device{}()};
};

class PromoLevel02Button : public TapBehaviour {
public:
    Ref<GameObject> board;
    std::string sndTap;

    void Start() override;
    void OnTap(Vec2 tapPosition) override;
    static void Describe(TypeInfo<PromoLevel02Button>& t);

private:
    Ref<Collider2D> btnCollider;
};

class PromoLevel02Rolling : public FreeDragBehaviours {
public:
    Ref<GameObject> key, watermelon, watermelonCrashed;
    Ref<PromoLevel02Controller> controller;
    std::string sndBreakWood;

    void Start() override;
    static void Describe(TypeInfo<PromoLevel02Rolling>& t);

private:
    void BreakWatermelon();
    Ref<Collider2D> rollerCollider;
    Vec3 startPos;
};

class PromoLevel02Key : public FreeDragBehaviours {
public:
    Ref<SpriteRenderer> openedDoors;
    Ref<PromoWindow> promoWindow;
    std::string sndUnlock;

    void Start() override;
    static void Describe(TypeInfo<PromoLevel02Key>& t);

private:
    void OnKeyUse();
    Vec3 startPos;
};

void RegisterPromoLevel02Types(TypeRegistry& r);

}  // namespace lumi
