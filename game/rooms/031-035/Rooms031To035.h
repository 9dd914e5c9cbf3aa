#pragma once
// Rooms 31 to 35: six lamps on one wire, a tool built from a shaken-down stick to knock the boards off,
// a hay bale over a hatch and the ladder in it, a torch dipped in oil and lit, and four turning rings.
#include <vector>

#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomScript.h"

namespace lumi {

// ---- Room 031: every lamp switches a set of lamps; light all six ----

class Door031Controller;

class Door031Button : public Component {
public:
    std::vector<Ref<GameObject>> lamps;  // the lamps this one switches
    Ref<Door031Controller> controller;
    bool isActive = false;

    void ActivityLamp();
    void Start() override;
    static void Describe(TypeInfo<Door031Button>& t);

private:
    int switches = 1;
    Ref<GameManager> gameManager_;
};

class Door031Controller : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    std::vector<Ref<Door031Button>> lamps;
    Ref<GameObject> portal;
    Ref<GameObject> swithLevelRegion;

    void Tutorial();
    void OpenDoor();
    static void Describe(TypeInfo<Door031Controller>& t);
};

// ---- Room 032: shake down the stick, fit the metal part and the rope, knock off three boards ----

class Door032ShakePhone : public RoomScript {
public:
    void DropStick();
    void Update() override;
    static void Describe(TypeInfo<Door032ShakePhone>& t);

private:
    bool isUse = false;
};

class Door032Metal : public RoomScript {
public:
    Ref<GameObject> stickMetalItem;
    Ref<GameObject> rope;
    void AddedMetalStick();
    static void Describe(TypeInfo<Door032Metal>& t);
};

class Door032Rope : public RoomScript {
public:
    Ref<GameObject> stickFullItem;
    void AddedRope();
    static void Describe(TypeInfo<Door032Rope>& t);
};

class Door032controller;

class Door032Board : public RoomScript {
public:
    Ref<Door032controller> doorController;
    Ref<GameObject> dust;  // a puff of splinters where the board is struck
    void DeleteBoard();
    static void Describe(TypeInfo<Door032Board>& t);
};

class Door032controller : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    std::vector<Ref<GameObject>> board;
    void CheckBoard();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door032controller>& t);
};

// ---- Room 033: push the hay aside, open the hatch, lay the ladder from it over the hole ----

class Door033SlideHay : public FingerFollow {
public:
    Ref<GameObject> door;  // the hatch
    static void Describe(TypeInfo<Door033SlideHay>& t);

protected:
    FollowRules Rules() const override;
    void OnCompleteStart() override;
    void OnTweenEnd() override;
};

class Door033SlideDoor : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> stairs;
    Ref<GameObject> stairsItem;
    Ref<GameObject> swithLevelRegion;
    void OpenHatch();
    static void Describe(TypeInfo<Door033SlideDoor>& t);
};

class Door033Stairs : public Component {
public:
    void OnUp();
    static void Describe(TypeInfo<Door033Stairs>& t);
};

// ---- Room 034: dip the torch in the oil, light it at the lamp, set the oil on fire ----

class Door034TorchItem : public Component {
public:
    void OnUp();
    static void Describe(TypeInfo<Door034TorchItem>& t);
};

class Door034Oil : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> room2;  // the lit room, transparent until the oil burns
    Ref<GameObject> swithLevelRegion;
    Ref<GameObject> fire;
    void TouchOil();
    static void Describe(TypeInfo<Door034Oil>& t);
};

class Door034Lamp : public RoomScript {
public:
    void TouchLamp();
    static void Describe(TypeInfo<Door034Lamp>& t);
};

// ---- Room 035: four rings, an eighth of a turn a tap ----

class Door035Controller;

class Door035Ring : public RoomScript {
public:
    int position = 0;  // eighths of a turn, 0 to 7
    Ref<Door035Controller> ringController;
    void RotateRing();
    static void Describe(TypeInfo<Door035Ring>& t);
    // The angle a ring shows at a position (the last step is 320, not 315).
    static float AngleOf(int position);
};

class Door035Controller : public RoomScript {
public:
    std::vector<Ref<Door035Ring>> ring;
    void CheckRings();
    void Delay();
    static void Describe(TypeInfo<Door035Controller>& t);
};

}  // namespace lumi
