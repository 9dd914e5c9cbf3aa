#pragma once
// Rooms 56 to 60: refuelling through a filler cap, a car wheel changed on a jack, a car window broken
// and its door forced, a code keypad, and two bolts cut with a gas torch.
#include "engine/render/sprite_renderer.h"
#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomScript.h"
#include "game/inventory/Keyboard.h"

namespace lumi {

class PickedItem;

// ---- Room 056: open the flap, take the cap, bring the nozzle, screw the cap back, close the flap ----

class Door056Cover : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> cork;             // the cap shown screwed in
    Ref<SpriteRenderer> light;        // the pump's lamp: red until the tank is full
    Ref<GameObject> switchLevelRegion;
    bool isOpen = false;

    void Cover();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door056Cover>& t);
};

class Door056Cork : public RoomScript {
public:
    Ref<GameObject> nozzle;
    bool isUsed = false;

    void TakeCork();
    static void Describe(TypeInfo<Door056Cork>& t);
};

class Door056Nozzle : public FingerFollow {
public:
    Ref<GameObject> cork;   // marks the filler opening
    Ref<SpriteRenderer> light;
    Ref<GameObject> cover;
    Ref<PickedItem> corkItem;
    static void Describe(TypeInfo<Door056Nozzle>& t);

    void Start() override;

protected:
    FollowRules Rules() const override;
    bool ReachedEnd() const override;
    void OnButtonDown() override;
    void Complete() override;

private:
    void Refuelled();
    Vec3 home_;  // on the pump, where it hangs up again once the tank is full
};

// ---- Room 057: place the jack, lift the car, swap the wheel, tighten it, lower the car ----

class Door057Jack : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> carWrapper;
    Ref<GameObject> keyItem;  // the wheel wrench, out of reach until the car is up
    Ref<GameObject> switchLevelRegion;
    bool isLift = false;

    void PressJack();
    void LiftCar();
    void DownCar();
    void OpenThisDoor();
    bool Placed() const;
    static void Describe(TypeInfo<Door057Jack>& t);
};

class Door057Wheel : public RoomScript {
public:
    Ref<Door057Jack> jack;
    Ref<GameObject> wheelItem;  // the spare wheel
    Ref<GameObject> cover;      // the bare hub
    bool wheelIsOff = false;

    static constexpr int WHEEL_SPRITE_ID = 3;  // "wheel" in the wheel's sprite collection

    void PressWhell();
    static void Describe(TypeInfo<Door057Wheel>& t);
};

// ---- Room 058: break the car window, force the car door ----

class Door058Glass : public RoomScript {
public:
    Ref<GameObject> shards;  // the burst of glass when it breaks
    void CrashGlass();
    static void Describe(TypeInfo<Door058Glass>& t);
};

class Door058OpenCarDoor : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> bottomCarDoor;
    Ref<GameObject> switchLevelRegion;
    Ref<GameObject> dust;  // the puff as the door gives
    void OpenCarDoor();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door058OpenCarDoor>& t);
};

// ---- Room 059: the keypad ----

class Door059KeyboardButton : public RoomKeyboardButton {
public:
    static void Describe(TypeInfo<Door059KeyboardButton>& t) { t.Inherit<RoomKeyboardButton>(); }
};

class Door059KeyboardEventsHandler : public RoomKeyboardEventsHandler {
public:
    static void Describe(TypeInfo<Door059KeyboardEventsHandler>& t) { t.Inherit<RoomKeyboardEventsHandler>(); }
};

// ---- Room 060: three separate touches of the flame on each bolt ----

class Door060BoltController;

class Door060Gas : public FlaggedFingerFollow {
public:
    Ref<GameObject> flame;
    Ref<GameObject> bolt1;  // top
    Ref<GameObject> bolt2;  // bottom
    Ref<Door060BoltController> boltController;
    Ref<GameObject> sparks;  // sprays where the flame meets a bolt
    int topBolt = 0;
    int bottomBolt = 0;

    static constexpr float TOUCH_DISTANCE = 0.5f;
    static constexpr int TOUCHES_TO_CUT = 3;

    static void Describe(TypeInfo<Door060Gas>& t);

protected:
    FollowRules Rules() const override;
    void ApplyClamp() override;
    void OnButtonDown() override;
    void OnButtonRelease() override;

private:
    // One bolt this frame: a new touch counts, leaving it re-arms the touch.
    void Heat(GameObject* bolt, int& touches, bool& touching);
};

class Door060BoltController : public Component {
public:
    Ref<GameObject> topBolt;
    Ref<GameObject> bottomBolt;
    Ref<Door060Gas> gas;
    Ref<RoomController> controller;

    void CheckBolts();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door060BoltController>& t);
};

}  // namespace lumi
