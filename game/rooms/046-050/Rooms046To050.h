#pragma once
// Rooms 46 to 50: boxes slid off a cloth for the dog, a stone that breaks a tailgate for the hammer
// that knocks a hole in the wall, a fuse box with a lever, a tool and a button, two cranks turned
// slowly, and a map that shows the screen in front of the door can be pushed up.
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomOverlay.h"
#include "game/core/RoomScript.h"

namespace lumi {

// ---- Room 046: the boxes slide left off the cloth; the cloth calms the dog ----

class Door046SlideBoxes : public FingerFollow {
public:
    Ref<GameObject> cloth;
    static void Describe(TypeInfo<Door046SlideBoxes>& t);

protected:
    FollowRules Rules() const override;
    void OnCompleteStart() override;
    void OnTweenEnd() override;
};

class Door046Dog : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> clothDog;
    Ref<GameObject> switchLevelRegion;

    void HideDog();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door046Dog>& t);
};

// ---- Room 047: stone out from under the car, tailgate broken, hammer through the wall ----

class Door047SlideStone : public FingerFollow {
public:
    static void Describe(TypeInfo<Door047SlideStone>& t);

protected:
    FollowRules Rules() const override;
    void OnTweenEnd() override;
};

class Door047Tailgate : public RoomScript {
public:
    Ref<GameObject> hummerItem;
    Ref<GameObject> glass;  // the broken glass flying out of the window

    void HitTailgate();
    static void Describe(TypeInfo<Door047Tailgate>& t);
};

class Door047Hummer : public Component {
public:
    void OnUp();
    static void Describe(TypeInfo<Door047Hummer>& t);
};

class Door047Hole : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> switchLevelRegion;
    Ref<GameObject> dust;  // bits of brick knocked out

    void HitHole();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door047Hole>& t);
};

// ---- Room 048: cover open, lever up, the tool mends the box, the green button opens the wings ----

class Door048OpenBoxCover : public RoomScript {
public:
    Ref<GameObject> openedBoxCover;
    Ref<GameObject> lever;
    bool isRepaired = false;

    void OpenBoxCover();
    void MakeLever();
    static void Describe(TypeInfo<Door048OpenBoxCover>& t);
};

class Door048SlideLever : public FingerFollow {
public:
    Ref<GameObject> button;
    Ref<GameObject> boxCover;
    Ref<GameObject> tool;
    static void Describe(TypeInfo<Door048SlideLever>& t);

protected:
    FollowRules Rules() const override;
    void OnButtonDown() override;
    void Complete() override;
};

class Door048Tool : public Component {
public:
    void OnUp();
    static void Describe(TypeInfo<Door048Tool>& t);
};

class Door048Button : public RoomScript {
public:
    // Index of "green_button" in the button's sprite collection: the lit button.
    static constexpr int GREEN_BUTTON_ID = 3;

    Ref<GameObject> lever;
    Ref<GameObject> boxCover;
    Ref<GameObject> leftDoor;
    Ref<GameObject> rightDoor;
    std::vector<Ref<GameObject>> sparkles;

    void PressButton();
    void Delay();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door048Button>& t);

private:
    void ShowSparks(bool on, bool all);
};

// ---- Room 049: two cranks, each a quarter turn, slowly ----

class Door049Controller;

class Door049Handler : public RoomScript {
public:
    // Degrees a crank may turn between two samples before it counts as yanked.
    static constexpr float MAX_TURN = 10;

    Ref<Door049Controller> handlerController;
    float angle = 0;
    Vec3 mousePosition;
    bool isUsed = false;
    float timer = 0;
    float prePos = 0;

    void OnDown();
    void OnRelease();
    void Start() override;
    void Update() override;
    static void Describe(TypeInfo<Door049Handler>& t);

private:
    bool IsLeft() const { return gameObject()->name() == "LeftHandler"; }
    float LocalZ() const;
    void Snap(float z) { transform().SetLocalEulerAngles({0, 0, z}); }
    // True when the crank reached its end (and is done).
    bool FollowFinger();
    void LimitSpeed();
};

class Door049Controller : public RoomScript {
public:
    Ref<GameObject> leftHandler;
    Ref<GameObject> rightHandler;

    void CheckHandler();
    static void Describe(TypeInfo<Door049Controller>& t);
};

// ---- Room 050: the map shows the screen goes up; push it up ----

class Door050Map : public RoomScript, public RoomOverlay {
public:
    bool IsOverlayOpen() const override { return isActive; }
    void CloseOverlay() override { HideMap(); }
    Ref<GameObject> mark;
    Ref<GameObject> screen;
    bool isActive = false;

    void ShowMap();
    void HideMap();
    void Start() override;
    static void Describe(TypeInfo<Door050Map>& t);

private:
    Vec3 startScale{1, 1, 1};
    Vec3 startPosition;
};

class Door050MoveScreen : public FingerFollow {
public:
    static void Describe(TypeInfo<Door050MoveScreen>& t);

protected:
    FollowRules Rules() const override;
    void OnButtonDown() override;
    void OnTweenEnd() override;
};

}  // namespace lumi
