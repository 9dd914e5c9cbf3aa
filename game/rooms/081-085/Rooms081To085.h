#pragma once
// Rooms 81 to 85: a code keypad, a nine-part picture, a flower and four crystals, digits behind sliding
// strips, and a second code keypad.
#include <vector>

#include "game/behaviours/FingerFollow.h"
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

class Door082PartsController : public Component {
public:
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

class Door083Flower : public RoomScript {
public:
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

}  // namespace lumi
