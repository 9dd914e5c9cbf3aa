#pragma once
// Rooms 61 to 65: a stool, a lever bar and a ceiling ladder; a power switch, a lamp and a cable; a
// water dispenser and a thirsty man with a map; a glass case, an axe, a tool box and chains; a mop that
// frees a hanging ladder.
#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomOverlay.h"
#include "game/core/RoomScript.h"

namespace lumi {

// ---- Room 061: stand on the stool, fetch the bar, lever the hatch open, pull the ladder down ----

class Door061StoolItem : public Component {
public:
    void OnUp();
    static void Describe(TypeInfo<Door061StoolItem>& t);
};

class Door061Stool : public RoomScript {
public:
    Ref<GameObject> scrapItem;  // the lever bar up on the shelf, out of reach until the stool stands
    void AddedStool();
    static void Describe(TypeInfo<Door061Stool>& t);
};

class Door061Scrap : public FingerFollow {
public:
    Ref<GameObject> scrap;  // the bar shown in the lock
    Ref<GameObject> chain;
    Ref<GameObject> ceilingDoor;
    Ref<GameObject> stairItem;  // the folded ladder behind the hatch

    void AddedScrap();
    static void Describe(TypeInfo<Door061Scrap>& t);

protected:
    FollowRules Rules() const override;
    void ApplyClamp() override;
    bool ReachedEnd() const override;
    void OnButtonDown() override;
    void Complete() override;

private:
    // The lock's local z angle read as a dial, in [0, 360).
    float Dial() const;
    void HatchOpened();
};

class Door061Stair : public FingerFollow, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> stair;  // the unfolded ladder
    Ref<GameObject> switchLevelRegion;

    void OpenThisDoor();
    static void Describe(TypeInfo<Door061Stair>& t);

protected:
    FollowRules Rules() const override;
    void OnButtonDown() override;
    void Complete() override;
};

// ---- Room 062: power off, box aside, lamp cut out, cable drawn to the socket, power on ----

class Door062SlideBox : public FingerFollow {
public:
    Ref<GameObject> knife;
    static void Describe(TypeInfo<Door062SlideBox>& t);

protected:
    FollowRules Rules() const override;
    void OnCompleteStart() override;
    void OnTweenEnd() override;
};

class Door062Switcher : public RoomScript {
public:
    Ref<GameObject> light;  // the lamp's glow
    Ref<GameObject> sparkle;
    Ref<GameObject> lamp;
    Ref<GameObject> red;  // the socket's indicator
    Ref<GameObject> box;
    Ref<GameObject> knife;
    Ref<GameObject> cable;
    int i = 1;             // 1: the next tap switches off, 2: on
    bool isActive = true;  // the power is on

    // The lamp's sprite ids: the bare wire and the cable plugged in.
    static constexpr int BARE_WIRE = 5, CONNECTED = 6;

    void Switch();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door062Switcher>& t);

private:
    void SwitchOff();
    void SwitchOn();
};

class Door062Lamp : public RoomScript {
public:
    Ref<Door062Switcher> switcher;
    Ref<GameObject> cabel;
    Ref<GameObject> light;
    Ref<GameObject> cutPuff;  // bits flying as the knife cuts
    void ClickLamp();
    static void Describe(TypeInfo<Door062Lamp>& t);
};

class Door062Cabel : public RoomScript {
public:
    Ref<GameObject> wire1;  // stretched from the lamp to the finger
    Ref<GameObject> dot;    // the wire's end
    Ref<GameObject> red;    // the socket
    Ref<Door062Switcher> switcher;
    float angle = 0;
    Vec3 mousePosition;
    bool isUsed = false;

    void OnDown();
    void OnRelease();
    void Update() override;
    static void Describe(TypeInfo<Door062Cabel>& t);
};

// ---- Room 063: rock the dispenser for water, fill the glass, give it to the man, read his map ----

class Door063WaterMachine : public RoomScript {
public:
    Ref<GameObject> water;
    bool isUsed = false;  // pressed, waiting for a swipe
    Vec2 prePos;          // where the press began (world)
    int i = 0;            // rocks so far

    void OnDown();
    void OnRelease();
    void Update() override;
    static void Describe(TypeInfo<Door063WaterMachine>& t);

private:
    void Rocked();
};

class Door063Glass : public RoomScript {
public:
    void PressGlass();
    static void Describe(TypeInfo<Door063Glass>& t);
};

class Door063Men : public RoomScript {
public:
    Ref<GameObject> map;     // the map in his hand
    Ref<GameObject> dialog;  // what he asks for
    void TakeWater();
    static void Describe(TypeInfo<Door063Men>& t);
};

class Door063Map : public RoomScript, public RoomOverlay {
public:
    bool IsOverlayOpen() const override { return IsUp(); }
    void CloseOverlay() override { HideMap(); }
    Ref<GameObject> mapItem;
    void ShowMap();
    void HideMap();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door063Map>& t);

private:
    // Up close and done zooming: it takes its tap then (and the back key) to go back.
    bool IsUp() const;
};

// ---- Room 064: break the case with the bat, chop the tool box open with the axe, cut the chains ----

class Door064Glass : public RoomScript {
public:
    Ref<GameObject> axeItem;
    Ref<GameObject> shards;  // the glass bursting
    void CrashGlass();
    static void Describe(TypeInfo<Door064Glass>& t);
};

class Door064Box : public RoomScript {
public:
    Ref<GameObject> boxCover;
    Ref<GameObject> tools;
    Ref<GameObject> splinters;  // the blow of the axe
    void OpenBox();
    static void Describe(TypeInfo<Door064Box>& t);
};

class Door064Chains : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> switchLevelRegion;
    void RemoveChaines();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door064Chains>& t);
};

// ---- Room 065: take the mop out, knock the chain off the hanging ladder, push the ladder into place ----

class Door065MopCollider : public RoomScript {
public:
    Ref<GameObject> mop;  // the mop in hand
    void ShowMop();
    static void Describe(TypeInfo<Door065MopCollider>& t);
};

// Dragged anywhere within its box; the chain and the ladder watch its head. isActiveTop: the chain is
// off; isActiveBottom: the ladder is in place.
class Door065Mop : public FlaggedFingerFollow {
public:
    static void Describe(TypeInfo<Door065Mop>& t);

protected:
    FollowRules Rules() const override;
    void OnButtonDown() override;
};

class Door065Chain : public RoomScript {
public:
    Ref<GameObject> mopPoint;
    Ref<Door065Mop> mop;
    Ref<GameObject> stair;   // the hanging ladder
    Ref<GameObject> stair1;  // the ladder once down
    bool isUsed = false;

    void Update() override;
    static void Describe(TypeInfo<Door065Chain>& t);
};

class Door065Stair : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> mopPoint;
    Ref<Door065Mop> mop;
    Ref<GameObject> stair;  // the ladder in its final place
    Ref<GameObject> switchLevelRegion;
    bool isUsed = false;

    void Update() override;
    void OpenThisDoor();
    static void Describe(TypeInfo<Door065Stair>& t);
};

}  // namespace lumi
