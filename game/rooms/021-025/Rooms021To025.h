#pragma once
// Rooms 21 to 25: a cupboard whose board is turned and slid off the scrap bar, a boarded box broken
// open for its lever, a panel of quarter-turn wire tiles, the earth, three oil lamps and the moon, and a
// suit of armour put together on its stand.
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomOverlay.h"
#include "game/core/RoomScript.h"

namespace lumi {

// ---- Room 021: open the cupboard, turn and slide its board, take the scrap bar, pry the door ----

class Door021Box : public RoomScript, public RoomOverlay {
public:
    bool IsOverlayOpen() const override { return isShow && !isZooming_ && !isUsed; }
    void CloseOverlay() override { HideBox(); }
    Ref<GameObject> cupBoard3;
    Ref<GameObject> backBox;
    bool isUsed = false;
    bool isShowTutorial = false;

    void ClickBox();
    void ShowBox();
    void HideBox();
    void Start() override;
    static void Describe(TypeInfo<Door021Box>& t);

private:
    Vec3 startPos;
    Vec3 startScale;
    bool isShow = false;
    bool isZooming_ = false;  // a tap while the close-up moves would restart the move
};

// Turned clockwise by 18 to 25 degrees it is free; any other turn puts it back upright.
class Door021RotateItem : public FingerFollow {
public:
    static void Describe(TypeInfo<Door021RotateItem>& t);

protected:
    FollowRules Rules() const override;
    void ApplyClamp() override;
    void OnButtonDown() override;
    void Complete() override;
};

// Once free, the board slides right and pushes the jars off the scrap bar.
class Door021Slide : public FingerFollow {
public:
    std::vector<Ref<GameObject>> items;
    Ref<GameObject> scrap;
    static void Describe(TypeInfo<Door021Slide>& t);

protected:
    FollowRules Rules() const override;
    void Complete() override;
};

class Door021Scrap : public Component {
public:
    Ref<Door021Box> boxController;
    Ref<GameObject> button;
    void OnUp();
    static void Describe(TypeInfo<Door021Scrap>& t);
};

class Door021Button : public RoomScript {
public:
    Ref<SpriteRenderer> light;
    void PressButton();
    static void Describe(TypeInfo<Door021Button>& t);

private:
    bool isPressed = false;
};

class Door021OpenThisDoor : public RoomScript {
public:
    void OpenThisDoor();
    static void Describe(TypeInfo<Door021OpenThisDoor>& t);
};

// ---- Room 022: two hammer blows open the box, the lever goes into its slot and is pulled ----

class ParticleEmitter;

class Door022Box : public RoomScript {
public:
    Ref<GameObject> leverItem;
    Ref<ParticleEmitter> chips;  // the splinters each blow knocks off
    void TouchBox();
    static void Describe(TypeInfo<Door022Box>& t);

private:
    int i = 0;
};

class Door022Hummer : public Component {
public:
    void OnUp();
    static void Describe(TypeInfo<Door022Hummer>& t);
};

class Door022Lever : public RoomScript {
public:
    void TouchLever();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door022Lever>& t);
};

// ---- Room 023: eight wire tiles turned a quarter at a time until the current runs ----

class Door023Controller;
class Door023RotatePart;

class Door023Field : public RoomScript, public RoomOverlay {
public:
    bool IsOverlayOpen() const override { return isShow; }
    void CloseOverlay() override { Hide(); }
    Ref<GameObject> plase;
    std::vector<Ref<Door023RotatePart>> parts;
    Ref<Door023Controller> doorController;

    void Show();
    void Hide();
    void Start() override;
    static void Describe(TypeInfo<Door023Field>& t);

private:
    bool isShow = false;
    Vec3 startPos;
};

class Door023RotatePart : public RoomScript {
public:
    int rightPos1 = 0;
    int rightPos2 = 0;
    bool isWorking = true;
    Ref<Door023Controller> doorController;
    float posZ = 0;
    bool isRight = false;

    void Rotate();
    void CheckPosition();
    void Start() override;
    static void Describe(TypeInfo<Door023RotatePart>& t);

private:
    bool isUsed = false;
};

class Door023Controller : public Component {
public:
    Ref<Door023Field> fieldController;
    std::vector<Ref<SpriteRenderer>> icons;
    Ref<RoomController> controller;
    bool isEnd = false;

    void CheckParts();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door023Controller>& t);
};

// ---- Room 024: wake the earth, light the three lamps in the order they allow, touch the moon ----

class Door024Controller;

class Door024Points : public RoomScript {
public:
    bool earthUsed = false;
    void ClickEarth();
    static void Describe(TypeInfo<Door024Points>& t);
};

class Door024Oil : public RoomScript {
public:
    Ref<Door024Points> earthController;
    Ref<Door024Controller> pointController;
    Ref<GameObject> nextPoint;
    void ClickOil();
    static void Describe(TypeInfo<Door024Oil>& t);
};

class Door024OilCenter : public RoomScript {
public:
    Ref<Door024Points> earthController;
    Ref<Door024Controller> pointController;
    std::vector<Ref<SpriteRenderer>> oilController;
    void ClickOil();
    static void Describe(TypeInfo<Door024OilCenter>& t);
};

class Door024Controller : public Component {
public:
    std::vector<Ref<SpriteRenderer>> oil;
    Ref<RoomController> controller;
    void Tutorial();
    static void Describe(TypeInfo<Door024Controller>& t);
};

class Door024Moon : public RoomScript {
public:
    std::vector<Ref<GameObject>> oil;
    Ref<Door024Points> earth;
    Ref<Door024Controller> pointController;
    Ref<GameObject> panel;
    Ref<GameObject> sky;
    Ref<SpriteRenderer> lamp;

    void ClickMoon();
    void MoveSky();
    void Timer();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door024Moon>& t);
};

// ---- Room 025: boots, gauntlets and helmet onto the torso, the finished figure to the door ----

class Door025Tors : public RoomScript {
public:
    std::vector<Ref<GameObject>> obj;
    std::vector<Ref<GameObject>> items;
    Ref<GameObject> men;
    Ref<GameObject> stand;

    void AddedItems();
    void CheckMen();
    static void Describe(TypeInfo<Door025Tors>& t);
};

class Door025ClickTorce : public Component {
public:
    void OnUp();
    static void Describe(TypeInfo<Door025ClickTorce>& t);
};

class Door025OpenThisDoor : public RoomScript {
public:
    void OpenThisDoor();
    static void Describe(TypeInfo<Door025OpenThisDoor>& t);
};

}  // namespace lumi
