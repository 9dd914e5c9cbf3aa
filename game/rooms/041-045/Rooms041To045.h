#pragma once
// Rooms 41 to 45: stones off a torch and a bat scared away, a bonfire built piece by piece, a shaken
// tree and two levers, a tree felled and a stone broken with an axe, a lock smashed with a stone.
#include <vector>

#include "engine/math/math.h"
#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomScript.h"

namespace lumi {

// ---- Room 041: six stones off the torch in their order, then the torch up to the bat ----

class Door041Controller : public RoomScript {
public:
    std::vector<Ref<GameObject>> stone;
    Ref<GameObject> flamebeau;

    void CheckStone();
    static void Describe(TypeInfo<Door041Controller>& t);
};

class Door041Stone : public RoomScript {
public:
    Ref<Door041Controller> stoneController;

    void OnDown();
    void OnRelease();
    void Start() override;
    static void Describe(TypeInfo<Door041Stone>& t);

private:
    Vec2 transforms;  // the local (x, y) it started at
};

class Door041Flamebeau : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> bat;
    Ref<GameObject> bat1;
    Ref<GameObject> swithLevelRegion;
    bool isActive = false;

    void OnDown();
    void OnUp();
    void Delay();
    void Update() override;
    static void Describe(TypeInfo<Door041Flamebeau>& t);
};

// ---- Room 042: sticks, leaves and a burning torch onto the bonfire, one at a time ----

class Door042Bonfire : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    std::vector<Ref<GameObject>> items;
    std::vector<Ref<GameObject>> sticks;
    Ref<GameObject> swithLevelRegion;
    Ref<GameObject> smoke;  // what is left as the fire goes

    void AddedStick();
    void Delay();
    static void Describe(TypeInfo<Door042Bonfire>& t);
};

// ---- Room 043: shake the stick out of the tree, fit it on each lever and pull them down ----

class Door043Tree : public RoomScript {
public:
    Ref<GameObject> stick;
    int i = 0;

    void TouchTree();
    static void Describe(TypeInfo<Door043Tree>& t);
};

class Door043Controller : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    std::vector<Ref<GameObject>> log;
    Ref<GameObject> stick2;
    Ref<GameObject> swithLevelRegion;
    int i = 4;

    void CheckLogs();
    void Delay();
    static void Describe(TypeInfo<Door043Controller>& t);
};

class Door043Stick : public FingerFollow {
public:
    Ref<GameObject> log;
    Ref<GameObject> stick;
    Ref<GameObject> stickItem;

    static void Describe(TypeInfo<Door043Stick>& t);

protected:
    FollowRules Rules() const override;
    bool TakesPress() const override;
    void OnButtonDown() override;
    void ApplyClamp() override;
    bool ReachedEnd() const override;
    void Complete() override;

private:
    bool IsSecond() const;  // the lever named "Stick2Wrapper"
    float Angle() const;    // the local z angle in [0, 360)
};

// ---- Room 044: three axe blows fell the tree, drag it away; the axe breaks the stone ----

class Door044Stone : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> car;
    Ref<GameObject> tree;
    Ref<GameObject> switchLevelRegion;
    Ref<GameObject> chips;  // the puff of the blow

    void HitStone();
    void Check();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door044Stone>& t);
};

class Door044Tree : public RoomScript {
public:
    int i = 0;
    Ref<GameObject> chips;  // the puff of each blow
    Ref<GameObject> axe;

    void HitTree();
    static void Describe(TypeInfo<Door044Tree>& t);
};

class Door044SlideTree : public FingerFollow {
public:
    Ref<Door044Stone> stoneController;
    static void Describe(TypeInfo<Door044SlideTree>& t);

protected:
    FollowRules Rules() const override;
    void OnCompleteStart() override;
    void OnTweenEnd() override;
};

// ---- Room 045: two separate knocks of the stone break the lock ----

class Door045Stone : public RoomScript {
public:
    Ref<GameObject> chain;
    Ref<GameObject> sparks;  // the puff of each knock
    bool isActive = false;
    bool isUsed = false;
    int i = 0;

    void OnDown();
    void OnRelease();
    void OpenThisDoor();
    void Start() override;
    void Update() override;
    static void Describe(TypeInfo<Door045Stone>& t);

private:
    void Knocked();
    Vec2 transforms;
};

}  // namespace lumi
