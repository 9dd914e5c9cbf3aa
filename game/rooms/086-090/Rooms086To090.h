#pragma once
// Rooms 86 to 90: three disks of icons sorted into their groups, a film found under a basket and shown
// by a projector, a key fished out with a home-made stick, two wheels set upright by levers, and a wall
// broken open beside a tuner and a keypad.
#include <string>
#include <vector>

#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomScript.h"
#include "game/inventory/Keyboard.h"

namespace lumi {

class PickedItem;
class SpriteRenderer;
class TextLabel;

// ---- Room 086: pass the front icons round the disks until each disk holds one group ----

class Door086Controller;

class Door086RotateDisk : public RoomScript {
public:
    std::vector<Ref<GameObject>> icons;  // icons[0] sits in the disk's passing slot

    void RotateDisk();
    bool Turning() const;
    static void Describe(TypeInfo<Door086RotateDisk>& t);
};

class Door086RotateButton : public RoomScript {
public:
    std::vector<Ref<Door086RotateDisk>> diskController;
    Ref<Door086Controller> itemsController;

    void RoateItems();
    static void Describe(TypeInfo<Door086RotateButton>& t);

private:
    void ChangeItems();
};

class Door086Controller : public RoomScript {
public:
    std::vector<Ref<Door086RotateDisk>> diskController;
    std::vector<Ref<GameObject>> symbols;
    bool ground = false, water = false, wind = false;
    // The guide's moves still to make: 'P' the pass button, '0'..'2' a disk. A move off the plan puts
    // its undoing in front, so the guide always leads back to the solution.
    std::string plan;

    void Moved(char move);
    void Check();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door086Controller>& t);
};

// ---- Room 087: slide the basket aside, take the film, feed the projector, type the code it shows ----

class Door087SlideBasket : public FingerFollow {
public:
    Ref<GameObject> plenkaItem;
    static void Describe(TypeInfo<Door087SlideBasket>& t);

protected:
    FollowRules Rules() const override;
    void OnCompleteStart() override;
    void OnTweenEnd() override;
};

class Door087PlenkaItem : public Component {
public:
    Ref<GameObject> basket;
    void OnRelease();
    static void Describe(TypeInfo<Door087PlenkaItem>& t);
};

class Door087Projector : public RoomScript {
public:
    std::vector<Ref<SpriteRenderer>> light;
    Ref<TextLabel> picture;  // the code the film shows, lit with the picture
    void AddedPlenka();
    void WorkProjector();
    void Repeat() { WorkProjector(); }
    static void Describe(TypeInfo<Door087Projector>& t);

private:
    void FadeLights(float alpha, void (Door087Projector::*next)());
    void Dim();
};

class Door087KeyboardButton : public RoomKeyboardButton {
public:
    static void Describe(TypeInfo<Door087KeyboardButton>& t) { t.Inherit<RoomKeyboardButton>(); }
};

class Door087KeyboardEventsHandler : public RoomKeyboardEventsHandler {
public:
    Ref<GameObject> light;  // the projected picture goes dark once the code is in
    void ValidValueEntered() override;
    static void Describe(TypeInfo<Door087KeyboardEventsHandler>& t);
};

// ---- Room 088: hook off, chains pulled, stick made from hook and wire, key fished out, door opened ----

class Door088HookItem : public RoomScript {
public:
    void RemoveHook();
    static void Describe(TypeInfo<Door088HookItem>& t);
};

class Door088SlideChains : public FingerFollow {
public:
    Ref<GameObject> hook;
    Ref<GameObject> stick;
    static void Describe(TypeInfo<Door088SlideChains>& t);

protected:
    FollowRules Rules() const override;
    void OnButtonDown() override;
    void Complete() override;
};

class Door088Stick : public RoomScript {
public:
    Ref<GameObject> hook;       // the hook shown tied to the stick
    Ref<GameObject> wire;
    Ref<GameObject> stickItem;  // the finished stick, to pick up
    Ref<GameObject> tool;
    void AddedHook();
    static void Describe(TypeInfo<Door088Stick>& t);
};

class Door088Wire : public RoomScript {
public:
    void RemoveWire();
    static void Describe(TypeInfo<Door088Wire>& t);
};

class Door088ToolItem : public Component {
public:
    void OnRelease();
    static void Describe(TypeInfo<Door088ToolItem>& t);
};

class Door088Key : public RoomScript {
public:
    Ref<GameObject> key;
    void TakeKey();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door088Key>& t);
};

// ---- Room 089: levers turn both wheels; with both upright the press button opens the door ----

class Door089controller;

class Door089Lever : public RoomScript {
public:
    std::vector<Ref<GameObject>> wheels;
    std::vector<int> angels;  // degrees added to each wheel
    Ref<Door089controller> wheelController;
    std::string value;        // the lever's digit for the guide

    void OnDown();
    void OnRelease();
    static void Describe(TypeInfo<Door089Lever>& t);
};

class Door089Reset : public RoomScript {
public:
    std::vector<Ref<GameObject>> wheels;
    std::string value;
    Ref<Door089controller> wheelController;

    static constexpr float START_ANGLE = 45;
    void Reset();
    static void Describe(TypeInfo<Door089Reset>& t);
};

class Door089controller : public RoomScript {
public:
    std::vector<Ref<GameObject>> wheels;
    std::vector<Ref<GameObject>> levers;
    std::string validValue;
    std::string currentValue;
    bool isUsed = false;

    static constexpr float UPRIGHT_WITHIN = 5;
    static constexpr int RESET_STEP = 4;  // the guide's step at the reset button
    void CheckWheels();
    void PutValue(const std::string& value);
    void PressButton();
    static void Describe(TypeInfo<Door089controller>& t);
};

// ---- Room 090: break the wall with the hammer, turn the tuner to move the map, type the code ----

class Door090Hole : public RoomScript {
public:
    Ref<GameObject> wires;
    void CrashWall();
    static void Describe(TypeInfo<Door090Hole>& t);
};

class Door090Hummer : public Component {
public:
    void OnRelease();
    static void Describe(TypeInfo<Door090Hummer>& t);
};

class Door090Tuner : public RoomScript {
public:
    int switcher = 1;
    Ref<GameObject> map;
    Ref<GameObject> key;
    Ref<GameObject> keyboard;
    void RotateTuner();
    static void Describe(TypeInfo<Door090Tuner>& t);
};

class Door090KeyboardButton : public RoomKeyboardButton {
public:
    static void Describe(TypeInfo<Door090KeyboardButton>& t) { t.Inherit<RoomKeyboardButton>(); }
};

class Door090KeyboardEventsHandler : public RoomKeyboardEventsHandler {
public:
    Ref<GameObject> wires;
    void ValidValueEntered() override;
    static void Describe(TypeInfo<Door090KeyboardEventsHandler>& t);
};

}  // namespace lumi
