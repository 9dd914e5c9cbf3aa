#pragma once
// Rooms 1 to 5: a button, a key, a picture swiped aside, a sausage for a dog, a hammer for a wall.
#include "engine/animation/animator.h"
#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomScript.h"

namespace lumi {

// Room 001: one button opens the door.
class Door001OpenDoor : public RoomScript {
public:
    void PressButton();
    static void Describe(TypeInfo<Door001OpenDoor>& t);
};

// Room 002: the help character walks in by itself; the key opens the keyhole.
class Door002Controller : public Component {
public:
    Ref<RoomController> controller;
    Ref<GameObject> tutorial;
    void Update() override;
    static void Describe(TypeInfo<Door002Controller>& t);
};

class Door002Key : public RoomScript {
public:
    bool isUsed = false;
    void Update() override;
    void OpenThisDoor();
    static void Describe(TypeInfo<Door002Key>& t);
};

// Room 003: swipe the picture down to find the button.
class Door003Button : public RoomScript {
public:
    Ref<Animator> actionHint;  // "ActionHint" 1 shows the swipe gesture
    Ref<Animator> tutorial;
    bool isShow = false;
    void Update() override;
    void ClickButton();
    static void Describe(TypeInfo<Door003Button>& t);
};

class Door003SwipePicture : public FingerFollow {
public:
    Ref<Door003Button> btnController;
    static void Describe(TypeInfo<Door003SwipePicture>& t);

protected:
    FollowRules Rules() const override;
    void OnCompleteStart() override;
    void OnTweenEnd() override;
};

// Room 004: cut the sausage with the knife, feed it to the dog.
class Door004Sosige : public RoomScript {
public:
    Ref<GameObject> dogSosije;
    Ref<GameObject> dog;
    void CutSosige();
    void TakeSosige();
    static void Describe(TypeInfo<Door004Sosige>& t);
};

// Room 005: put the handle on the hammer head, break the wall.
class Door005Hummer : public RoomScript {
public:
    void MakeHummer();
    static void Describe(TypeInfo<Door005Hummer>& t);
};

class Door005Controller : public RoomScript {
public:
    void CrashWall();
    static void Describe(TypeInfo<Door005Controller>& t);
};

}  // namespace lumi
