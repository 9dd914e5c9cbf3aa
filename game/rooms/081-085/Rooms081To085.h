#pragma once
// Rooms 81 to 85: a code keypad, a nine-part picture, a flower and four crystals, digits behind sliding
// strips, and a second code keypad.
#include <vector>

#include <string>

#include "engine/render/sprite_renderer.h"
#include "game/behaviours/FingerFollow.h"
#include "game/behaviours/ItemControl.h"
#include "game/core/RoomScript.h"
#include "game/inventory/Keyboard.h"

namespace lumi {

// ---- Room 081: the keypad ----

class Door081KeyboardButton : public RoomKeyboardButton {
public:
    static void Describe(TypeInfo<Door081KeyboardButton>& t) { t.Inherit<RoomKeyboardButton>(); }
};

class Door081KeyboardEventsHandler : public RoomKeyboardEventsHandler {
public:
    static void Describe(TypeInfo<Door081KeyboardEventsHandler>& t) { t.Inherit<RoomKeyboardEventsHandler>(); }
};

// ---- Room 082: the nine-part picture: a tap flips a part (and the parts linked to it), a drag swaps two ----

class Door082MovePart;
class Door082PartsController;

class Door082Cell : public Component {
public:
    Ref<Door082MovePart> part;  // the part lying in this square now
    static void Describe(TypeInfo<Door082Cell>& t);
};

class Door082ChangeParts : public Component {
public:
    std::vector<Ref<Door082ChangeParts>> parts;  // the parts a tap on this one flips (itself among them)
    std::vector<int> spritesId;                  // its two pictures in the room's sprite collection
    int switches = 0;

    void ChangePartsSprite();
    void Change();
    static void Describe(TypeInfo<Door082ChangeParts>& t);
};

class Door082MovePart : public FingerFollow {
public:
    Vec3 startPos;  // its resting local position
    Ref<Door082PartsController> partsController;
    std::vector<Ref<Door082MovePart>> parts;
    Ref<Door082Cell> cell;
    Ref<Door082Cell> preCell;
    Ref<Door082MovePart> prePart;

    // Movement below this between press and release is a tap; a drop this close to a part swaps them.
    static constexpr float TAP_DISTANCE = 0.3f;
    static constexpr float SWAP_DISTANCE = 0.3f;

    void CheckPartPos();
    void Start() override;
    static void Describe(TypeInfo<Door082MovePart>& t);

protected:
    FollowRules Rules() const override;
    void OnButtonDown() override;
    void OnButtonRelease() override;

private:
    void SwapWith(Door082MovePart& other);
};

class Door082PartsController : public Component, public DoorwayStep {
public:
    void OpenDoorway() override;
    std::vector<Ref<Door082MovePart>> parts;        // part k belongs in square k
    std::vector<Ref<Door082Cell>> cellsController;  // the nine squares, in order
    Ref<GameObject> touch;                          // the room's own pointing finger
    Ref<GameObject> switchLevelRegion;
    Ref<RoomController> controller;

    // The picture each square must show, by square.
    static constexpr int REQUIRED_SPRITES[9] = {9, 6, 0, 2, 3, 12, 7, 10, 11};

    void Tutorial();
    void CheckCell();
    void CheckAllPos();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door082PartsController>& t);
};

// ---- Room 083: four crystals into the flower; each one set opens the next hiding place ----

class Door083Flower : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    std::vector<Ref<GameObject>> items;  // 1 to 4: the crystals shown in the flower
    Ref<GameObject> stone;
    Ref<GameObject> lamp;
    Ref<GameObject> tool;
    Ref<GameObject> switchLevelRegion;

    void AddedCristal();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door083Flower>& t);

private:
    // The crystal goes in: it shows in the flower and the next hiding place takes touches.
    void SetCristal(int index, int tutorialState, GameObject* next);
};

class Door083SlideStone : public FingerFollow {
public:
    Ref<GameObject> cristal;  // under the stone
    static void Describe(TypeInfo<Door083SlideStone>& t);

protected:
    FollowRules Rules() const override;
    void OnButtonDown() override;
    void OnCompleteStart() override;
};

class Door083RotateLamp : public FingerFollow {
public:
    Ref<GameObject> ctistal;  // behind the shade

    // Turned clockwise into this band (degrees, read 0 to 360) it stays and uncovers the crystal;
    // below it, or turned the other way, it springs back upright.
    static constexpr float UNCOVERED_FROM = 300;
    static constexpr float UNCOVERED_TO = 310;

    static void Describe(TypeInfo<Door083RotateLamp>& t);

protected:
    FollowRules Rules() const override;
    bool ReachedEnd() const override { return false; }
    void ApplyClamp() override;
    void OnButtonDown() override;
};

class Door083Cover : public RoomScript {
public:
    Ref<GameObject> cristal;  // under the cover
    Ref<GameObject> dust;     // the puff as it breaks

    void DropCover();
    static void Describe(TypeInfo<Door083Cover>& t);
};

// ---- Room 084: the code typed on a pad whose keys hide behind four sliding strips ----

class Door084Controller;
class Door084Tutorial;

class Door084Button : public ItemControl {
public:
    std::string value;  // the digit it types
    Ref<Door084Controller> controller;
    GameManagerRef gameManager;
    Ref<Door084Tutorial> tutorialController;
    Ref<RoomController> gameController;
    Vec3 mouseDownPos;
    Ref<Clickable> item;

    // A finger that slides further than this between press and lift types nothing.
    static constexpr float PRESS_SLOP = 0.1f;

    void Click();
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeInfo<Door084Button>& t);
};

class Door084Controller : public Component {
public:
    std::string validValue;
    std::string currentValue;
    Ref<RoomController> controller;
    GameManagerRef gameManager;
    std::vector<Ref<SpriteRenderer>> buttons;
    Ref<Door084Tutorial> tutorialController;

    static constexpr Color PRESSED{75 / 255.0f, 100 / 255.0f, 130 / 255.0f, 1};
    static constexpr Color RAISED{40 / 255.0f, 56 / 255.0f, 71 / 255.0f, 1};

    void PutValue(const std::string& digit);
    void Start() override;
    static void Describe(TypeInfo<Door084Controller>& t);
};

class Door084Keyboard : public FingerFollow {
public:
    Ref<GameObject> keyboard;  // the strip the handle slides
    Vec3 prePos;
    Ref<Door084Tutorial> tutorialController;
    bool isUsed = false;

    // A strip rests at one end of its slot: up or down by this much.
    static constexpr float TRAVEL = 0.45f;

    static void Describe(TypeInfo<Door084Keyboard>& t);

protected:
    FollowRules Rules() const override;
    GameObject* Moved() const override { return keyboard ? keyboard.Get() : gameObject(); }
    bool ReachedEnd() const override { return false; }
    void ApplyClamp() override;
    void OnButtonDown() override;
    void OnButtonRelease() override;
};

class Door084Tutorial : public Component {
public:
    Ref<GameObject> keyboard1, keyboard2;    // the two left strips
    Ref<GameObject> touch;                   // the room's own pointing finger
    Ref<GameObject> rkeyboard1, rkeyboard2;  // the two right strips
    std::vector<Ref<GameObject>> numbers;    // the button of each digit of the code, in code order
    Ref<RoomController> doorController;
    std::vector<Ref<GameObject>> points;
    int i = 0;

    // Whether the guide is on screen (it waits out of view otherwise).
    bool Shown() const;
    // Points at the next step: the strip to slide off the next digit, or the digit to tap.
    void Tutorial();
    void Start() override;
    static void Describe(TypeInfo<Door084Tutorial>& t);

private:
    GameObject* StripOver(const GameObject* button) const;
};

// ---- Room 085: the keypad ----

class Door085KeyboardButton : public RoomKeyboardButton {
public:
    static void Describe(TypeInfo<Door085KeyboardButton>& t) { t.Inherit<RoomKeyboardButton>(); }
};

class Door085KeyboardEventsHandler : public RoomKeyboardEventsHandler {
public:
    static void Describe(TypeInfo<Door085KeyboardEventsHandler>& t) { t.Inherit<RoomKeyboardEventsHandler>(); }
};

}  // namespace lumi
