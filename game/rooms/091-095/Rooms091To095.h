#pragma once
// Rooms 91 to 95: a robot hand screwed on and its cylinders oiled before the lever, fifteen sliding
// tiles, a keypad behind a screen, five gears out of a motor started with the key from the bag, and
// six stakes that lower and raise each other.
#include <vector>

#include "game/core/RoomScript.h"
#include "game/inventory/Keyboard.h"

namespace lumi {

class InventoryCell;

// ---- Room 091: the hand fitted and screwed on, the tool frees the oil, both cylinders oiled ----

class Door091Hand : public RoomScript {
public:
    int i = 0;  // screws and tool used
    std::vector<Ref<GameObject>> cylinders;
    std::vector<Ref<GameObject>> screwItems;
    Ref<GameObject> door;  // the panel before the lever
    Ref<GameObject> tool;
    Ref<GameObject> oil;
    std::vector<Ref<InventoryCell>> cells;

    void Start() override;
    void CheckCells();
    void Hand();
    static void Describe(TypeInfo<Door091Hand>& t);

private:
    bool BothOiled() const;
};

class Door091Cylinder : public RoomScript {
public:
    Ref<GameObject> anotherCylinder;

    void Cylinder();
    static void Describe(TypeInfo<Door091Cylinder>& t);
};

class Door091Lever : public RoomScript {
public:
    Ref<GameObject> indicator;

    void SetOnLever();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door091Lever>& t);
};

// ---- Room 092: fifteen tiles slid into the gap until each is on its square ----

class Door092Cell : public Component {
public:
    Ref<GameObject> requiredElement;  // none for the last square
    Ref<GameObject> currentElement;   // none for the gap
    Ref<GameObject> startElement;

    void Start() override { startElement = currentElement; }
    void Restart() { currentElement = startElement; }
    static void Describe(TypeInfo<Door092Cell>& t);
};

class Door092CellController;

class Door092Item : public Component {
public:
    Ref<Door092CellController> cellController;
    Vec2 prePos;
    Vec2 startPos;
    GameManagerRef gameManager;

    // Shorter swipes are taps and move nothing.
    static constexpr float MIN_SWIPE = 0.2f;

    void Start() override;
    void OnDown();
    void OnRelease();
    // The swipe's direction in degrees, counter-clockwise from right (0 up to 360).
    static float SwipeAngle(Vec2 from, Vec2 to);
    static void Describe(TypeInfo<Door092Item>& t);
};

class Door092CellController : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    static constexpr int FIELD_SIZE = 4;
    std::vector<Ref<Door092Cell>> cells;  // row order: id = x + 4 * y, row 0 at the top
    int x = 0, y = 0, id = 0;
    int q = 0;  // hint step
    Ref<GameObject> switchLevelRegion;
    Ref<GameObject> item16;
    Ref<GameObject> reset;
    Ref<GameObject> touch;  // the pointing finger of the hint
    std::vector<int> a;     // the square of the tile moved at each step of the hinted solution

    // The pressed tile's square becomes the one moved; returns the tile's home square.
    int GetCellByMatrixCoords(const GameObject* tile);
    void MoveItem(float angle);
    void CheckCell(int dx, int dy);
    void ExchangeItems(int target);
    void CheckItems();
    void Reset();
    void OpenThisDoor();
    bool Solved() const;
    static int CoordsToId(int cx, int cy) { return cx + FIELD_SIZE * cy; }
    static void Describe(TypeInfo<Door092CellController>& t);

private:
    void Hint();
    bool TutorialShown() const;
    // The finger glides from square `from` to square `to` again and again.
    void PointFromTo(int from, int to);
    Vec3 SquarePosition(int square) const;
};

class Door092Reset : public Component {
public:
    Ref<Door092CellController> cellController;
    std::vector<Ref<GameObject>> itemsController;  // the fifteen tiles
    GameManagerRef gameManager;

    void Start() override { gameManager = FindGameManager(this); }
    void Reset();
    static void Describe(TypeInfo<Door092Reset>& t);
};

// ---- Room 093: the code slides the screen away from the door ----

class Door093KeyboardButton : public RoomKeyboardButton {
public:
    static void Describe(TypeInfo<Door093KeyboardButton>& t) { t.Inherit<RoomKeyboardButton>(); }
};

class Door093KeyboardEventsHandler : public RoomKeyboardEventsHandler {
public:
    Ref<GameObject> screen;

    void ValidValueEntered() override;
    static void Describe(TypeInfo<Door093KeyboardEventsHandler>& t);
};

// ---- Room 094: five gears out, the cover closed, the key from the bag starts the motor ----

class Door094MotorCover;

class Door094Gear : public RoomScript {
public:
    Ref<Door094MotorCover> motorController;

    void ClickGear();
    void Delay();
    static void Describe(TypeInfo<Door094Gear>& t);
};

class Door094MotorCover : public RoomScript {
public:
    std::vector<Ref<GameObject>> gears;  // hint order
    Ref<GameObject> door;

    void Tutorial();
    void CloseCover();
    void StartEngine();
    void Delay();
    static void Describe(TypeInfo<Door094MotorCover>& t);

private:
    bool AnyGearLeft() const;
};

class Door094Bag : public RoomScript {
public:
    Ref<GameObject> key;
    Ref<GameObject> cover;

    void Bag();
    static void Describe(TypeInfo<Door094Bag>& t);
};

// ---- Room 095: six stakes, each tap lowers or raises its set; all six down opens the door ----

class Door095Controller;

class Door095Buttons : public Component {
public:
    std::vector<Ref<GameObject>> kols;  // the stakes this one moves
    Ref<Door095Controller> controller;
    GameManagerRef gameManager;
    Ref<RoomController> roomController;
    int i = 1;
    bool isActive = false;

    static constexpr float UP = -1.0f;
    static constexpr float DOWN = -2.5f;

    void Start() override { gameManager = FindGameManager(this); }
    void Kol();
    void Delay();
    static void Describe(TypeInfo<Door095Buttons>& t);
};

class Door095Controller : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    std::vector<Ref<Door095Buttons>> kols;  // hint order
    Ref<GameObject> swithLevelRegion;

    void Tutorial();
    void OpenDoor();
    static void Describe(TypeInfo<Door095Controller>& t);
};

void RegisterRooms091To095(TypeRegistry& r);

}  // namespace lumi
