#pragma once
// Rooms 66 to 70: a helicopter refuelled that flies the player on by itself, five things packed into a
// bag, a can whose smell drives a bear away, a bridge mended with boards and a plank puzzle, and a
// stick knocked down with a stone before the rope can be pulled.
#include <vector>

#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomScript.h"

namespace lumi {

// ---- Room 066: push the can to the helicopter, pump it full, close the cabin and fly off ----

class Door066SlideFuel : public FingerFollow {
public:
    static void Describe(TypeInfo<Door066SlideFuel>& t);

protected:
    FollowRules Rules() const override;
    void OnTweenEnd() override;
};

class Door066Fuel : public RoomScript {
public:
    Ref<GameObject> petrolCap;  // the helicopter's open filler cap
    Ref<GameObject> handler;    // the pump handle

    void ClickFuel();
    static void Describe(TypeInfo<Door066Fuel>& t);
};

class Door066Handler : public RoomScript {
public:
    Ref<GameObject> door;  // the open cabin door
    float angle = 0;
    float prePos = 0;
    Vec3 mousePosition;
    bool isUsed = false;
    float timer = 2;  // seconds of actual turning still needed

    void OnDown();
    void OnRelease();
    void Update() override;
    static void Describe(TypeInfo<Door066Handler>& t);
};

class Door066Helicopter;

class Door066Door : public RoomScript {
public:
    Ref<GameObject> petrolCap;
    Ref<GameObject> fuel;
    Ref<GameObject> helicopter;
    Ref<Door066Helicopter> airCrew;

    void ClosedDoor();
    void HideFuel();
    void Engine();
    void TakeOff();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door066Door>& t);
};

class Door066Helicopter : public Component {
public:
    int switcher = 1;  // the rotor frame shown, "airscrew1" to "airscrew5"

    void StartEngine();
    void Delay();
    static void Describe(TypeInfo<Door066Helicopter>& t);
};

// ---- Room 067: open the cupboard, take the bag out, pack the five things ----

class Door067OpenDoors : public RoomScript {
public:
    Ref<GameObject> bag;      // the open bag on the floor
    Ref<GameObject> bagItem;  // the bag inside the cupboard

    void OpenDoors();
    void ShowBag();
    static void Describe(TypeInfo<Door067OpenDoors>& t);
};

class Door067SlideCover : public FingerFollow {
public:
    Ref<GameObject> bag;
    static void Describe(TypeInfo<Door067SlideCover>& t);

protected:
    FollowRules Rules() const override;
    void OnButtonDown() override;
    void OnTweenEnd() override;
};

class Door067ItemController : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    std::vector<Ref<GameObject>> item;  // the five things, in the order the guide asks for them
    Ref<GameObject> switchLevelRegion;

    void CheckItem();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door067ItemController>& t);
};

class Door067TakeItem : public FlaggedFingerFollow {
public:
    Ref<Door067ItemController> bag;
    Vec3 pos;  // where it lies, and goes back to when let go

    void Start() override;
    static void Describe(TypeInfo<Door067TakeItem>& t);

protected:
    FollowRules Rules() const override;
    bool ReachedEnd() const override;
    void Complete() override;
    void OnButtonDown() override;
    void OnButtonRelease() override;

private:
    bool started_ = false;
};

// ---- Room 068: put the can down, find the knife, open the can ----

class Door068Can : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> smoke;
    Ref<GameObject> bear;
    Ref<GameObject> knife;
    Ref<GameObject> switchLevelRegion;
    Ref<GameObject> cutEffect;  // a puff where the knife opens the can

    void ClickCan();
    void BearRoar();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door068Can>& t);
};

// ---- Room 069: five boards on the bridge, then five planks into their slots ----

class Door069Bridge : public RoomScript {
public:
    Ref<GameObject> puzzle;
    int i = 0;  // boards laid

    void ClickBridge();
    static void Describe(TypeInfo<Door069Bridge>& t);
};

class Door069CheckPuzzles : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    std::vector<Ref<GameObject>> puzzles;  // the five slots
    Ref<GameObject> switchLevelRegion;

    void Check();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door069CheckPuzzles>& t);
};

class Door069MoveItem : public FlaggedFingerFollow {
public:
    Ref<GameObject> puzzleItem;  // this plank's own slot
    Ref<Door069CheckPuzzles> checkController;
    static constexpr float SNAP = 0.1f;
    static void Describe(TypeInfo<Door069MoveItem>& t);

protected:
    FollowRules Rules() const override;
    bool ReachedEnd() const override;
    void Complete() override;
    void OnButtonDown() override;
};

// ---- Room 070: move the bush, set the stick up, knock it down with the stone, pull the rope ----

class Door070Bush : public FingerFollow {
public:
    Ref<GameObject> stickItem;
    static void Describe(TypeInfo<Door070Bush>& t);

protected:
    FollowRules Rules() const override;
    void OnCompleteStart() override;
    void OnTweenEnd() override;
};

class Door070Stick : public RoomScript {
public:
    Ref<GameObject> stone;

    void AddedStick();
    static void Describe(TypeInfo<Door070Stick>& t);
};

class Door070Rope : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> stick;  // the stick's place
    Ref<GameObject> switchLevelRegion;

    void Rope();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door070Rope>& t);
};

}  // namespace lumi
