#pragma once
// Rooms 76 to 80: a display that flashes a code for the keypad, a map puzzle for a console, a field of
// pipe pieces to connect, a crank wheel for two door halves, and lamps lit by four buttons.
#include "engine/render/sprite_renderer.h"
#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomOverlay.h"
#include "game/core/RoomScript.h"
#include "game/inventory/Keyboard.h"

namespace lumi {

// ---- Room 076: the display flashes four digits one after the other; the keypad takes them ----

class Door076Display : public Component {
public:
    std::vector<Ref<GameObject>> numbers;  // the four digits, shown one at a time
    GameManagerRef gameManager;
    int i = 1;

    void Start() override { gameManager = FindGameManager(this); }
    // Put away (the code was typed), the display stops flashing and beeping at once.
    void OnDisable() override { CancelInvoke(); }
    void ClickDisp();
    void HideAllNumbers();
    void Number2() { ShowNumber(2); }
    void Number3() { ShowNumber(3); }
    void Number4() { ShowNumber(4); }
    static void Describe(TypeInfo<Door076Display>& t);

private:
    void ShowNumber(int n);
};

class Door076KeyboardButton : public RoomKeyboardButton {
public:
    static void Describe(TypeInfo<Door076KeyboardButton>& t) { t.Inherit<RoomKeyboardButton>(); }
};

class Door076KeyboardEventsHandler : public RoomKeyboardEventsHandler {
public:
    Ref<GameObject> disp;
    void ValidValueEntered() override;
    static void Describe(TypeInfo<Door076KeyboardEventsHandler>& t);
};

// ---- Room 077: twelve map pieces dragged onto the board, the finished map used on the console ----

class Door077PuzzleController;

class Door077Map : public RoomScript, public DoorwayStep, public RoomOverlay {
public:
    void OpenDoorway() override;
    // The board down and not yet laid whole: the back key puts it away, the pieces as they lie, and a
    // tap on the map brings it back.
    bool IsOverlayOpen() const override { return boardUp; }
    void CloseOverlay() override;
    Ref<GameObject> puzzle;  // the puzzle board, waiting above the room
    Ref<GameObject> switchLevelRegion;
    bool isUsed = false;
    Ref<Door077PuzzleController> puzzleController;

    // Where the board waits, above the room: high enough that none of it shows under the top bar,
    // nor in the doorway while this room waits behind the previous one.
    static constexpr float PARKED_Y = 10;

    void ShowMap();
    void HideMap();
    void Console();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door077Map>& t);

private:
    bool boardUp = false;
};

class Door077PuzzleController : public RoomScript {
public:
    std::vector<Ref<GameObject>> puzzles;  // the twelve slots, in hint order
    std::vector<Ref<GameObject>> items;    // the twelve pieces, same order
    Ref<Door077Map> mapController;
    Ref<GameObject> touch;  // the pointing finger on the board

    void Check();
    // The board's finger stops and the room's guide takes over again.
    void StopPointing();
    static void Describe(TypeInfo<Door077PuzzleController>& t);

private:
    void Point(int k);
};

class Door077PuzzleItem : public FingerFollow {
public:
    Ref<GameObject> puzzleItem;  // its slot
    Ref<Door077PuzzleController> puzzleController;
    Vec3 pos;

    static constexpr float SNAP_DISTANCE = 0.1f;
    // Held, a piece comes just in front of the others. Only just: the world camera sees in
    // perspective, so a piece lifted far would no longer lie where it shows over its slot.
    static constexpr float LIFTED_Z = -0.25f;

    void Start() override;
    static void Describe(TypeInfo<Door077PuzzleItem>& t);

protected:
    FollowRules Rules() const override;
    bool ReachedEnd() const override;
    void Complete() override;
    void OnButtonDown() override;
    void OnButtonRelease() override;
};

class Door077Tutorial : public Component {
public:
    Ref<GameObject> itemController;
    Ref<Door077PuzzleController> puzzleController;
    void Tutorial() {}
    static void Describe(TypeInfo<Door077Tutorial>& t);
};

// ---- Room 078: a 4 x 4 field of pipe pieces; water must run from the inlet to both outlets ----

class FieldController;
class Door078Cap;
class Door078Tutorial;

class Pipe : public Component {
public:
    std::vector<int> connections = std::vector<int>(4, 0);  // north, east, south, west; 1 is an opening
    bool isRightPos = false;

    std::vector<int>& GetConnections() { return connections; }
    // A quarter turn clockwise: an opening at north moves to east. No second turn while one runs.
    void Rotate();
    static void Describe(TypeInfo<Pipe>& t);
};

class Cell : public Component {
public:
    static constexpr int CONNECTION_NORTH = 0;
    static constexpr int CONNECTION_EAST = 1;
    static constexpr int CONNECTION_SOUTH = 2;
    static constexpr int CONNECTION_WEST = 3;

    std::vector<int> connections = std::vector<int>(4, 0);
    Ref<Pipe> pipe;
    Ref<FieldController> controller;
    std::vector<int> rightConnections;  // empty, or what the solution's pipe here must show

    void Start() override { ReadConnections(); }
    void ReadConnections();
    bool IsConnectionOpened(int side) const;
    void SetPipe(Pipe* p);
    void CheckPipe() { ReadConnections(); }
    void RotatePipe();
    void ChangePipe();
    static void Describe(TypeInfo<Cell>& t);
};

class FieldController : public Component {
public:
    static constexpr int FIELD_SIZE = 4;
    std::vector<Ref<Cell>> cells;  // row order, row 0 (the outlets' row) first
    std::vector<Ref<Pipe>> pipe;
    Ref<Door078Cap> capController;
    Ref<Door078Tutorial> tutorialController;

    void Start() override;
    Cell* GetCellByMatrixCoords(int row, int column) const;
    // True when water from the inlet reaches both outlets; then the field is put away.
    bool CheckCombination();
    bool IsPipeConnected(int row, int column, int enterDirection) const;
    void CheckPos();
    void Tutorial();
    static void Describe(TypeInfo<FieldController>& t);

private:
    // The search toward the inlet never re-enters a square on its own path, so loops of pipes end.
    bool Connected(int row, int column, int enterDirection, std::vector<bool>& onPath) const;
};

class Door078MovePipe : public FingerFollow {
public:
    std::vector<Ref<GameObject>> pipes;  // the other fifteen pieces
    Ref<Cell> cell;
    Vec3 prePipePos;
    Ref<FieldController> fieldController;
    Ref<Cell> preCell;
    Ref<Pipe> prePipe;

    static constexpr float TAP_DISTANCE = 0.3f;   // moved less than this, a release is a tap
    static constexpr float SWAP_DISTANCE = 0.3f;  // dropped this close to another piece, the two swap
    // Held just in front of the others (not far: in perspective a far lift would drop off target).
    static constexpr float LIFTED_Z = -0.5f;

    void Start() override;
    void CheckPos();
    static void Describe(TypeInfo<Door078MovePipe>& t);

protected:
    FollowRules Rules() const override;
    void OnButtonDown() override;
    void OnButtonRelease() override;

private:
    void SwapWith(Door078MovePipe& other);
};

class Door078Tutorial : public Component {
public:
    std::vector<Ref<Cell>> cells;  // 0-7: the solution path's squares
    std::vector<Ref<Pipe>> pipes;  // 0-7: the pieces that belong there, same order
    Ref<GameObject> touch;

    void CheckRotation();
    void Tutorial();
    static void Describe(TypeInfo<Door078Tutorial>& t);
};

class Door078Cap : public RoomScript, public DoorwayStep, public RoomOverlay {
public:
    void OpenDoorway() override;
    // The field shown and not yet connected: the back key puts it away, the pieces as they lie, and
    // a tap on the cap brings it back.
    bool IsOverlayOpen() const override { return isShow; }
    void CloseOverlay() override;
    Ref<GameObject> field;
    Ref<GameObject> switchLevelRegion;
    bool isShow = false;
    bool isOpen = false;

    // Where the field waits, above the room, wholly out of sight (it is taller than the top margin).
    static constexpr float PARKED_Y = 10;

    void ShowField();
    void HideField();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door078Cap>& t);

private:
    Ref<Door078Tutorial> Guide() const;
};

// ---- Room 079: a crank wheel slides the door half the lever has chosen ----

class Door079Wheel : public RoomScript {
public:
    Ref<GameObject> leftDoor;
    Ref<GameObject> rightDoor;
    Ref<GameObject> lever;  // its x scale tells the half: above 0 the left one
    float angle = 0;
    float prePos = 0;
    Vec3 mousePosition;
    bool isUsed = false;
    bool isEndLeft = false;
    bool isEndRight = false;

    void OnDown();
    void OnRelease() { isUsed = false; }
    void Update() override;
    void OpenThisDoor();
    static void Describe(TypeInfo<Door079Wheel>& t);

private:
    // How one half travels: local x between its closed and open ends, and which way opens it.
    struct HalfDef {
        float closedAt;
        float openAt;
    };
    static constexpr HalfDef LEFT_HALF{.closedAt = -1.0f, .openAt = -2.2f};
    static constexpr HalfDef RIGHT_HALF{.closedAt = 0.25f, .openAt = 1.7f};
    void Slide(GameObject* half, const HalfDef& def, bool& isEnd);
};

class Door079lever : public RoomScript {
public:
    Ref<Door079Wheel> wheelController;
    void Lever();
    static void Describe(TypeInfo<Door079lever>& t);
};

// ---- Room 080: four buttons, each toggling its own lamps; all five lit opens the door ----

class Door080Controller;

class Door080Buttons : public Component {
public:
    std::vector<Ref<GameObject>> lamps;
    Ref<Door080Controller> controller;  // the room's lamp check
    GameManagerRef gameManager;
    int i = 1;
    bool isActive = false;

    void Start() override { gameManager = FindGameManager(this); }
    void Lamp();
    static void Describe(TypeInfo<Door080Buttons>& t);
};

class Door080Controller : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    std::vector<Ref<GameObject>> lamps;
    std::vector<Ref<Door080Buttons>> buttons;  // in hint order
    Ref<SpriteRenderer> bg2;
    Ref<GameObject> swithLevelRegion;

    static bool Lit(const GameObject* lamp);
    void OpenDoor();
    void Tutorial();
    static void Describe(TypeInfo<Door080Controller>& t);
};

}  // namespace lumi
