#pragma once
// Rooms 51 to 55: a screw from the car opens a panel of three arrows turned to the marked angles, a box,
// a hacksaw, a lock and two sliding wings, a generator with fuel and a fuse, a computer started from a
// disk, and two dogs fed from a jar.
#include <string>
#include <vector>

#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomOverlay.h"
#include "game/core/RoomScript.h"

namespace lumi {

// ---- Room 051: the screw from the car fits the wheel; the arrows are turned to the marks ----

class Door051OpenCarDoor : public RoomScript {
public:
    Ref<GameObject> screw;
    void OpenCarDoor();
    static void Describe(TypeInfo<Door051OpenCarDoor>& t);
};

class Door051Screw : public Component {
public:
    void OnUp();
    static void Describe(TypeInfo<Door051Screw>& t);
};

class Door051Whell : public RoomScript, public RoomOverlay {
public:
    Ref<GameObject> field;
    void ShowField();
    // The arrow panel in and not yet set: the back key sends it back aside, the arrows as they stand,
    // and a tap on the wheel brings it in again, the nut still in place.
    bool IsOverlayOpen() const override;
    void CloseOverlay() override;
    static void Describe(TypeInfo<Door051Whell>& t);

private:
    bool screwIn = false;
    bool fieldIn = false;
    float asideX = 0;
    int guideAside = 5;  // the guide's state as the panel went aside, shown again when it is back
};

class Door051Controller : public RoomScript {
public:
    Ref<GameObject> redArrow;
    Ref<GameObject> yellowArrow;
    Ref<GameObject> blueArrow;
    Ref<GameObject> carDoor;
    Ref<GameObject> switchLeverRegion;
    // The guide's marks on the arrows, red, yellow and blue: only the arrow still to be set shows one.
    std::vector<Ref<GameObject>> guideMarks;

    void CheckArrow();
    void HideField();
    void OpenThisDoor();
    void Reset();
    void MarkNextArrow();
    static void Describe(TypeInfo<Door051Controller>& t);
};

class Door051Arrow : public RoomScript {
public:
    std::vector<Ref<GameObject>> arrows;
    Ref<GameObject> obj;
    Ref<Door051Controller> arrowController;
    Vec3 rotation;

    void Rotate();
    void Start() override;
    static void Describe(TypeInfo<Door051Arrow>& t);

private:
    void SetArrowColliders(bool on);
    void RunColourTutorial();
};

// The colour scripts sit on their own arrow and read its angle and the others'.
class Door051Red : public RoomScript {
public:
    Ref<GameObject> yellow;
    void Tutorial();
    static void Describe(TypeInfo<Door051Red>& t);
};

class Door051Yellow : public RoomScript {
public:
    Ref<GameObject> red;
    Ref<GameObject> blue;
    void Tutorial();
    static void Describe(TypeInfo<Door051Yellow>& t);
};

class Door051Blue : public RoomScript {
public:
    Ref<GameObject> red;
    Ref<GameObject> yellow;
    void Tutorial();
    static void Describe(TypeInfo<Door051Blue>& t);
};

class Door051BtnController : public RoomScript {
public:
    void Tutorial();
    static void Describe(TypeInfo<Door051BtnController>& t);
};

// ---- Room 052: push the box off the hacksaw, cut the lock, slide both wings aside ----

class Door052MoveBox : public FingerFollow {
public:
    static void Describe(TypeInfo<Door052MoveBox>& t);

protected:
    FollowRules Rules() const override;
    void OnCompleteStart() override;
    void OnTweenEnd() override;
};

class Door052Lock : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> sparks;  // the cut's burst
    void HitLock();
    static void Describe(TypeInfo<Door052Lock>& t);
};

class Door052Controller : public RoomScript {
public:
    Ref<GameObject> leftDoor;
    Ref<GameObject> rightDoor;
    void CheckDoors();
    static void Describe(TypeInfo<Door052Controller>& t);
};

class Door052SlideDoor : public FingerFollow, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> locker;
    Ref<Door052Controller> doorController;
    bool isActive = false;
    static void Describe(TypeInfo<Door052SlideDoor>& t);

protected:
    FollowRules Rules() const override;
    void OnButtonDown() override;
    void OnCompleteStart() override;
    void OnTweenEnd() override;

private:
    bool IsLeft() const { return gameObject()->name() == "Door"; }
};

// ---- Room 053: fuel in the generator, the fuse box's cover off, the fuse in, the generator started ----

class Door053Power : public RoomScript {
public:
    Ref<GameObject> predItem;
    Ref<GameObject> pred;
    Ref<GameObject> smoke;
    Ref<GameObject> boxCover;
    void AddedFuel();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door053Power>& t);
};

class Door053BoxCover : public RoomScript {
public:
    Ref<GameObject> pred;
    void RemoveCover();
    static void Describe(TypeInfo<Door053BoxCover>& t);
};

class Door053Pred : public RoomScript {
public:
    void AddedPred();
    static void Describe(TypeInfo<Door053Pred>& t);
};

// ---- Room 054: the box off the disk, the disk into the door's computer, the open button on its screen ----

class Door054SlideBox : public FingerFollow {
public:
    static void Describe(TypeInfo<Door054SlideBox>& t);

protected:
    FollowRules Rules() const override;
    // It does not rest on its axis: it shrinks back onto the shelf's far end.
    void Complete() override;
};

class Door054Computer : public RoomScript, public DoorwayStep, public RoomOverlay {
public:
    void OpenDoorway() override;
    // Up and not yet pressed: the back key puts the screens away and a tap on the computer brings them
    // back, the disk still in.
    bool IsOverlayOpen() const override;
    void CloseOverlay() override;
    Ref<GameObject> monitors;
    Ref<GameObject> monitor1;
    Ref<GameObject> openButton;  // on the close-up; it takes a tap once the close-up is up
    Ref<GameObject> switchLevelRegion;

    void AddedDisk();
    void PressOpenButton();
    void Delay();
    void OpenThisDoor();
    void Start() override;
    static void Describe(TypeInfo<Door054Computer>& t);

private:
    void SlideScreensBack(void (*then)(Door054Computer&));
    Vec3 startScale{1, 1, 1};
    Vec3 startPosition;
    bool diskIn = false;
};

// ---- Room 055: a plate for the dogs, the knife opens the jar, the jar's food on the plate ----

class Door055Dogs : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> plate;
    Ref<GameObject> knife;
    Ref<GameObject> jar;
    Ref<GameObject> switchLevelRegion;

    void AddedPlate();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door055Dogs>& t);
};

class Door055Jar : public RoomScript {
public:
    void OnDown();
    void OpenJar();
    static void Describe(TypeInfo<Door055Jar>& t);
};

class Door055PlateItem : public Component {
public:
    void OnUp();
    static void Describe(TypeInfo<Door055PlateItem>& t);
};

// The z angle of a turned part as the room reads it: world Euler, 0 up to, not including, 360.
float ArrowAngle(const GameObject* o);
// Which of the eight guide bands (0-10, 40-50, 80-100, 130-145, 170-190, 220-230, 260-280, 310-320,
// ends included) holds the angle: 0 to 7, or -1 for none.
int ArrowBand(float degrees);

}  // namespace lumi
