#pragma once
// Rooms 26 to 30: six boxes and a hold button, steam buttons pressed in a colour order, a keypad that
// opens a box with a key card, a screwed panel over a running slider, and a crank for sliding doors.
#include <string>
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomScript.h"
#include "game/inventory/Keyboard.h"

namespace lumi {

// ---- Room 026: drag the six boxes off the screen, then hold the door button ----

class Door026Box : public RoomScript {
public:
    void OnDown();
    void OnRelease();
    void Start() override;
    static void Describe(TypeInfo<Door026Box>& t);

private:
    Vec2 transforms;  // the local (x, y) it started at
};

class Door026DoorButton : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    std::vector<Ref<GameObject>> box;
    float timer = 1.5f;

    void OnDown();
    void OnUp();
    void Update() override;
    static void Describe(TypeInfo<Door026DoorButton>& t);

private:
    bool isActive = false;
};

// ---- Room 027: steam buttons pressed in the order of the code ----

class Door027BtnController : public RoomScript {
public:
    std::string validValue;
    std::string currentValue;

    void PutValue(const std::string& value);
    void OpenThisDoor();
    void Start() override;
    static void Describe(TypeInfo<Door027BtnController>& t);
};

class Door027Button : public Component {
public:
    std::string value;
    Ref<Door027BtnController> controller;
    std::vector<Ref<Door027Button>> btnControlelrs;
    std::vector<Ref<SpriteRenderer>> steams;
    Color color{1, 1, 1, 1};
    bool isWork = false;

    GameManagerRef gameManager;

    void PressButton();
    void Timer();
    void Start() override;
    static void Describe(TypeInfo<Door027Button>& t);

private:
    void SetWorking(bool on);
};

// ---- Room 028: the keypad opens the box with the card; the card opens the door ----

class Door028KeyboardButton : public RoomKeyboardButton {
public:
    static void Describe(TypeInfo<Door028KeyboardButton>& t) { t.Inherit<RoomKeyboardButton>(); }
};

class Door028KeyboardEventsHandler : public RoomKeyboardEventsHandler {
public:
    Ref<GameObject> card;
    Ref<GameObject> boxPart1;
    Ref<GameObject> boxPart2;

    void ValidValueEntered() override;
    static void Describe(TypeInfo<Door028KeyboardEventsHandler>& t);
};

class Door028OpenThisDoor : public RoomScript {
public:
    void OpenThisDoor();
    static void Describe(TypeInfo<Door028OpenThisDoor>& t);
};

// ---- Room 029: the box holds the screwdriver, the panel hides the slider, stop it in the window ----

class Door029Box : public RoomScript {
public:
    Ref<GameObject> tool;
    void OpenBox();
    static void Describe(TypeInfo<Door029Box>& t);
};

class Door029Slider : public Component {
public:
    // Up and down for as long as its tweens are not cancelled.
    void MoveSlider();
    static void Describe(TypeInfo<Door029Slider>& t);
};

class Door029Wall : public RoomScript {
public:
    Ref<GameObject> slider;
    Ref<GameObject> warning;
    Ref<GameObject> wall2;

    void OpenWall();
    void OpenThisDoor();
    void Update() override;
    static void Describe(TypeInfo<Door029Wall>& t);

private:
    bool isUsed = false;  // the slider is running
};

// ---- Room 030: push the box, lift the helmet and the cap, fit the crank, turn the doors open ----

class Door030Box : public FingerFollow {
public:
    static void Describe(TypeInfo<Door030Box>& t);

protected:
    FollowRules Rules() const override;
    void OnCompleteStart() override;
    void OnTweenEnd() override;
};

class Door030Helmet : public RoomScript {
public:
    Ref<GameObject> cap;
    void TakeHelmet();
    static void Describe(TypeInfo<Door030Helmet>& t);
};

class Door030Cap : public RoomScript {
public:
    Ref<GameObject> handlerItem;
    void OpenCap();
    static void Describe(TypeInfo<Door030Cap>& t);
};

class Door030HandlerItem : public Component {
public:
    void OnUp();
    static void Describe(TypeInfo<Door030HandlerItem>& t);
};

class Door030Handler : public RoomScript {
public:
    void AddedHandler();
    static void Describe(TypeInfo<Door030Handler>& t);
};

class Door030MoveHandler : public RoomScript {
public:
    Ref<GameObject> leftDoor;
    Ref<GameObject> rightDoor;

    void OnDown();
    void OnRelease();
    void OpenThisDoor();
    void Update() override;
    static void Describe(TypeInfo<Door030MoveHandler>& t);

private:
    bool isUsed = false;  // the handle is held
    float prePos = 0;     // the local z angle of the previous frame
    float angle = 0;
    Vec3 mousePosition;
    bool isOpening = false;  // the leaves are on their way out; the win runs once
};

class Door030Door : public Component {
public:
    float border = 0;
    Ref<Door030MoveHandler> handlerController;

    void Update() override;
    static void Describe(TypeInfo<Door030Door>& t);
};

}  // namespace lumi
