#pragma once
// Rooms 71 to 75: four gears and a crank that lowers a ladder, a handle rolled into its slot by tilting
// the phone, screws, a key and a pedal mechanism, a hook, a ball and a chain wound down and up, and
// five tools hung on their outlines.
#include <vector>

#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomScript.h"

namespace lumi {

class InventoryCell;

// ---- Room 071: four gears on their pegs, then the crank lowers the ladder ----

class Door071ItemGear : public Component {
public:
    bool isRight = false;
    Ref<GameObject> gear;  // the gear that belongs on this peg

    // The gear lies on the peg: their 2D distance is below 0.1.
    static bool LiesOn(const GameObject* gear, const GameObject* peg);
    void Update() override;
    static void Describe(TypeInfo<Door071ItemGear>& t);
};

class Door071Handler : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    float angle = 0;
    float prePos = 0;
    Vec3 mousePosition;
    bool isUsed = false;
    Ref<GameObject> orange;
    Ref<GameObject> stair;
    Ref<GameObject> switchLevelRegion;
    Ref<Door071ItemGear> blue, yellow, green, red;
    std::vector<Ref<GameObject>> gears;
    std::vector<Ref<InventoryCell>> cells;

    void Start() override;
    void CheckCells();
    void OnDown();
    void OnRelease();
    void Update() override;
    void Tutorial();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door071Handler>& t);

private:
    // The tutorial step for gear i, or -1 to look at the next gear (the steps 1-6 of the choice).
    int StepForGear(const GameObject* gear) const;
};

class Door071Items : public RoomScript {
public:
    Ref<Door071Handler> handlerController;
    Ref<GameObject> items;

    void AddedGear();
    void Delay();
    static void Describe(TypeInfo<Door071Items>& t);
};

// ---- Room 072: tilt the phone, the handle rolls into its slot ----

class Door072DragRigidBody2D : public Component {
public:
    Ref<Rigidbody2D> rigidBody;
    bool isActive = false;
    // The room's walls and floor: their bodies are made once the room stands at full size in front,
    // since a body keeps the size its object had when it was made (a parked room is shrunk).
    std::vector<Ref<Rigidbody2D>> walls;

    void Start() override;
    void Update() override;
    static void Describe(TypeInfo<Door072DragRigidBody2D>& t);
};

class Door072HandleController : public RoomScript, public DoorwayStep {
public:
    Ref<GameObject> handle;
    Ref<GameObject> board;  // the shelf across the doorway, knocked down to the floor as the door opens
    static constexpr float BOARD_ON_THE_FLOOR = -1.45f;  // local y: lying below the doorway's sill
    bool isActive = false;

    void Update() override;
    void OpenThisDoor();
    void OpenDoorway() override;
    static void Describe(TypeInfo<Door072HandleController>& t);
};

// ---- Room 073: two screws in, both tightened with the key, then the parts on the nacelle ----

class Door073ScrewController;

class Door073Screw : public RoomScript {
public:
    std::vector<Ref<GameObject>> nextCollider;
    Ref<Door073ScrewController> screwController;
    int anim = 0;

    void Screw();
    static void Describe(TypeInfo<Door073Screw>& t);
};

class Door073ScrewController : public RoomScript {
public:
    Ref<GameObject> screw1, screw2;
    Ref<GameObject> pedalMechanismItem;
    Ref<GameObject> keyItem;

    void CheckScrew();
    static void Describe(TypeInfo<Door073ScrewController>& t);
};

class Door073Items : public FlaggedFingerFollow {
public:
    Vec3 pos;
    Ref<GameObject> obj;
    Ref<GameObject> nextCollider;
    int anim = 0;

    void Start() override;
    static void Describe(TypeInfo<Door073Items>& t);

protected:
    FollowRules Rules() const override;
    bool ReachedEnd() const override;
    void Complete() override;
    void OnButtonDown() override;
    void OnButtonRelease() override;
};

class Door073Nacelle : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> switchLevelRegion;

    void Click();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door073Nacelle>& t);
};

// ---- Room 074: the hook, the screw for the crank, the ball through the box, the chain down and up ----

class Door074Hook : public RoomScript {
public:
    Ref<GameObject> screw;

    void AddedHook();
    static void Describe(TypeInfo<Door074Hook>& t);
};

class Door074BallInHandle : public RoomScript {
public:
    void AddedBall();
    static void Describe(TypeInfo<Door074BallInHandle>& t);
};

class Door074Handle : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    float angle = 0;
    float prePos = 0;
    Vec3 mousePosition;
    bool isUsed = false;
    Ref<GameObject> ballItem;
    Ref<GameObject> ball;
    Ref<GameObject> ballInBox;
    Ref<GameObject> chain;
    Ref<GameObject> capOnChain;
    Ref<GameObject> cap;
    Ref<GameObject> switchLevelRegion;
    bool isUsedbottom = false;

    void OnDown();
    void OnClick();
    void OnRelease();
    void Update() override;
    void OpenThisDoor();
    static void Describe(TypeInfo<Door074Handle>& t);

private:
    bool BallInCrank() const;
};

// The cup slides in along x; it starts switched off and is switched on once the ball lies in it, as it
// follows the finger only then.
class Door074BallInBox : public FingerFollow {
public:
    Ref<GameObject> box;
    Ref<GameObject> button;

    void AddedBall();
    static void Describe(TypeInfo<Door074BallInBox>& t);

protected:
    FollowRules Rules() const override;
    void OnButtonDown() override;
    void Complete() override;
};

class Door074Button : public FingerFollow {
public:
    Ref<GameObject> ballInBox;

    static void Describe(TypeInfo<Door074Button>& t);

protected:
    FollowRules Rules() const override;
    void ApplyClamp() override;
    void OnCompleteStart() override;
    void OnTweenEnd() override;
};

// ---- Room 075: five tools, each on the outline of its own name ----

class Door075InstrumentController;

class Door075Instrument : public RoomScript {
public:
    Ref<Door075InstrumentController> insctumentController;

    void AddedInstrument();
    static void Describe(TypeInfo<Door075Instrument>& t);
};

class Door075InstrumentController : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    std::vector<Ref<GameObject>> instruments;  // the five spots, in hint order
    Ref<GameObject> oldman;
    Ref<GameObject> switchLevelRegion;

    void CheckInstrument();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door075InstrumentController>& t);
};

class Door075HummerItem : public Component {
public:
    void OnRelease();
    static void Describe(TypeInfo<Door075HummerItem>& t);
};

}  // namespace lumi
