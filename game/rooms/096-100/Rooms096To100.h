#pragma once
// Rooms 96 to 100: a code keypad, a 3 x 3 magic square, two bushes with a shovel, a bucket of sand and a
// fire, four wheels that raise and lower four weights, and the last room's hold-to-open button.
#include <vector>

#include "engine/animation/animator.h"
#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomScript.h"
#include "game/inventory/Keyboard.h"

namespace lumi {

// ---- Room 096: the keypad ----

class Door096KeyboardButton : public RoomKeyboardButton {
public:
    static void Describe(TypeInfo<Door096KeyboardButton>& t) { t.Inherit<RoomKeyboardButton>(); }
};

class Door096KeyboardEventsHandler : public RoomKeyboardEventsHandler {
public:
    static void Describe(TypeInfo<Door096KeyboardEventsHandler>& t) { t.Inherit<RoomKeyboardEventsHandler>(); }
};

// ---- Room 097: swap the nine tiles until every line adds up to 15 ----

class Door097Item;
class Door097CellsController;

class Door097Cell : public Component {
public:
    Ref<Door097Item> currentItem;
    static void Describe(TypeInfo<Door097Cell>& t);
};

class Door097Item : public FingerFollow {
public:
    Vec2 startPos;
    Ref<Door097CellsController> cellsController;
    Ref<Door097Cell> cell;
    Ref<Door097Cell> startCell;
    std::vector<Ref<Door097Item>> items;
    Ref<Door097Item> startItem;
    int id = 0;

    // Tiles lying this close (2D, local) to the dropped one swap with it.
    static constexpr float SWAP_DISTANCE = 0.3f;

    void Start() override;
    void StartPos();
    static void Describe(TypeInfo<Door097Item>& t);

protected:
    FollowRules Rules() const override;
    void OnButtonDown() override;
    void OnButtonRelease() override;

private:
    Door097Item* DroppedOn() const;
    void SetRest(Vec2 p);
};

class Door097CellsController : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    std::vector<Ref<Door097Cell>> cells;  // row order: 0-2 top, 3-5 middle, 6-8 bottom
    std::vector<Ref<Door097Item>> items;

    void CheckPos();
    // True when every row, column and both diagonals add up to 15.
    static bool IsMagic(const std::vector<int>& n);
    void CheckCombination();
    static void Describe(TypeInfo<Door097CellsController>& t);

private:
    std::vector<int> Numbers() const;
};

// ---- Room 098: push the bushes aside, dig sand into the bucket, put the fire out ----

class Door098Bush : public FingerFollow {
public:
    Ref<GameObject> obj;  // what the bush hides
    static void Describe(TypeInfo<Door098Bush>& t);

protected:
    FollowRules Rules() const override;
    void ApplyClamp() override;
    bool ReachedEnd() const override;
    void OnButtonDown() override;
    void Complete() override;

private:
    bool IsRight() const;
};

class Door098Sand : public RoomScript {
public:
    Ref<GameObject> bucket;
    Ref<GameObject> fire;
    void Sand();
    static void Describe(TypeInfo<Door098Sand>& t);
};

class Door098Fire : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> switchLevelRegion;
    Ref<GameObject> smoke;  // the puff as the fire dies
    void Fire();
    static void Describe(TypeInfo<Door098Fire>& t);
};

// ---- Room 099: four wheels, a quarter turn per tap, bring all four weights down ----

class Door099CargoController;

class Door099Cargo : public Component {
public:
    int id = 1;  // height step 1 (top) to 4 (bottom)
    static constexpr int LOWEST = 4;
    void MoveCargo(int step);
    static void Describe(TypeInfo<Door099Cargo>& t);
};

class Door099Whell : public RoomScript {
public:
    std::vector<Ref<Door099Cargo>> cargo;
    int switcher = 1;
    Ref<Door099CargoController> cargoController;

    // One row of the wheels' table: the angle it turns to, the steps of its weights (0: not moved) and
    // the position after.
    struct Step {
        float angle;
        int cargo[3];
        int next;
    };
    // The row for a wheel of this name at this position (any unknown name is "Wheel4").
    static const Step& StepFor(const std::string& wheelName, int position);

    void Start() override;
    void RotateWheel();
    static void Describe(TypeInfo<Door099Whell>& t);

private:
    void Turn();
};

class Door099CargoController : public RoomScript {
public:
    std::vector<Ref<Door099Cargo>> cargos;
    std::vector<Ref<Door099Whell>> wheels;
    Ref<GameObject> door;

    void CheckCargos();
    void Tutorial();
    static void Describe(TypeInfo<Door099CargoController>& t);
};

// ---- Room 100: hold the button three seconds, four lamps, the door halves part ----

class Door100Button : public RoomScript {
public:
    std::vector<Ref<GameObject>> lights;
    bool isUsed = false;
    bool isPlay = false, isPlay1 = false, isPlay2 = false;
    float i = 0;
    std::vector<Ref<GameObject>> door;
    Ref<Animator> beggar;
    bool isDone = false;

    static constexpr float HOLD_SECONDS = 3;

    void OnDown();
    void OnRelease();
    void Update() override;
    static void Describe(TypeInfo<Door100Button>& t);

private:
    void Light(int n, bool& played);
    void Finish();
};

}  // namespace lumi
