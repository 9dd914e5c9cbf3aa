#pragma once
// Rooms 11 to 15: a crank under a floor plate and a crowbar, a rope and its cargo, a lever that shows
// the valve code and four valves, a power panel mended from parts, and the first code keypad.
#include "engine/render/sprite_renderer.h"
#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomScript.h"
#include "game/inventory/Keyboard.h"

namespace lumi {

// ---- Room 011: slide the plate, mount the crank, turn it, pry the door with the crowbar ----

class Door011SlideMetal : public FingerFollow {
public:
    static void Describe(TypeInfo<Door011SlideMetal>& t);

protected:
    FollowRules Rules() const override;
    void OnTweenEnd() override;
};

class Door011TakeHandlerItem : public Component {
public:
    void OnUp();
    static void Describe(TypeInfo<Door011TakeHandlerItem>& t);
};

class Door011Handler : public RoomScript {
public:
    Ref<GameObject> scrap;
    void TouchHandler();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door011Handler>& t);
};

// ---- Room 012: cut the rope, the cargo drops ----

class Door012Rope : public RoomScript {
public:
    Ref<GameObject> cargo;
    void Cut();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door012Rope>& t);
};

// ---- Room 013: turning the lever shows the code; four valves take it ----

class Door013Handler : public RoomScript {
public:
    float angle = 0;
    Vec3 mousePosition;
    bool isUsed = false;
    float prePos = 0;  // the local z angle of the previous frame
    Ref<SpriteRenderer> door2;
    Ref<SpriteRenderer> bg2;

    void OnDown();
    void OnRelease();
    void Update() override;
    static void Describe(TypeInfo<Door013Handler>& t);
};

class Door013Controller;

class Door013Valve : public RoomScript {
public:
    int value = 0;  // taps so far, modulo 6
    Ref<Door013Controller> doorController;

    void RotateValve();
    static void Describe(TypeInfo<Door013Valve>& t);
};

class Door013Controller : public Component {
public:
    std::vector<Ref<Door013Valve>> valve;
    Ref<RoomController> controller;
    Ref<GameObject> lever;

    void CheckValves();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door013Controller>& t);
};

// ---- Room 014: rub the screen, mount the button and push it up, tape the fuse, press green ----

class Door014ClearScreen : public RoomScript {
public:
    float timer = 0;
    bool isBegan = false;
    Ref<GameObject> buttonItem;

    void OnDownButton();
    void Update() override;
    static void Describe(TypeInfo<Door014ClearScreen>& t);
};

class Door014ButtonItem : public Component {
public:
    Ref<GameObject> button;
    void OnUp();
    static void Describe(TypeInfo<Door014ButtonItem>& t);
};

class Door014Button : public RoomScript {
public:
    void AddedButton();
    static void Describe(TypeInfo<Door014Button>& t);
};

class Door014SlideButton : public FingerFollow {
public:
    Ref<GameObject> lowPower;
    Ref<GameObject> particles;
    Ref<GameObject> type;  // "typeObject" in templates: "type" names the component there
    static void Describe(TypeInfo<Door014SlideButton>& t);

protected:
    FollowRules Rules() const override;
    void OnTweenEnd() override;
};

class Door014Tape : public Component {
public:
    void OnUp();
    static void Describe(TypeInfo<Door014Tape>& t);
};

class Door014Fuse : public RoomScript {
public:
    Ref<GameObject> particles;
    Ref<GameObject> green;
    void MakeFuse();
    static void Describe(TypeInfo<Door014Fuse>& t);
};

class Door014Green : public RoomScript {
public:
    void OpenThisDoor();
    static void Describe(TypeInfo<Door014Green>& t);
};

// ---- Room 015: the clue card and the keypad ----

class Door015Doors : public Component {
public:
    Ref<SpriteRenderer> door;
    void Update() override;
    static void Describe(TypeInfo<Door015Doors>& t);
};

class Door015Tip : public Component, public RoomOverlay {
public:
    bool isShow = false;
    Vec3 startPos;
    Ref<GameObject> tip;
    Ref<GameObject> closedBtn;

    void ShowTip();
    void HideTip();
    bool IsOverlayOpen() const override { return isShow && !hiding_; }
    void CloseOverlay() override { HideTip(); }
    void Start() override;
    static void Describe(TypeInfo<Door015Tip>& t);

private:
    Ref<GameManager> gameManager_;
    bool hiding_ = false;  // on its way back to the wall: a second close would restart the move
};

class Door015KeyboardButton : public RoomKeyboardButton {
public:
    static void Describe(TypeInfo<Door015KeyboardButton>& t) { t.Inherit<RoomKeyboardButton>(); }
};

class Door015KeyboardEventsHandler : public RoomKeyboardEventsHandler {
public:
    static void Describe(TypeInfo<Door015KeyboardEventsHandler>& t) { t.Inherit<RoomKeyboardEventsHandler>(); }
};

}  // namespace lumi
