#pragma once
// Rooms 36 to 40: a bow shot at a swaying target, six symbol tiles, two balls rubbed until they glow,
// a sliding gate wedged with a stick, and two sticks rubbed together into a fire.
#include <string>
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomScript.h"

namespace lumi {

// ---- Room 036: aim the bow with the finger, let go, hit the target ----

class Door036Bow : public RoomScript {
public:
    Ref<GameObject> target;         // the aiming mark
    Ref<GameObject> targetWrapper;  // its parent, put where the finger points
    Ref<GameObject> arrow;
    Ref<GameObject> room;           // the background, "bg2" once hit
    Ref<GameObject> hitEffect;      // a puff on the target when the arrow strikes
    bool isActive = false;          // aiming
    bool isUsed = false;            // a shot is pending
    float angle = 0;
    Vec3 mousePosition;

    void OnDown();
    void OnRelease();
    void Update() override;
    void OpenThisDoor();
    static void Describe(TypeInfo<Door036Bow>& t);

    // Where the arrow must land (its local position) to count as a hit, bounds included.
    static bool IsHit(Vec3 arrowLocal);

private:
    void ArrowLanded();
    // Back at the bow, hidden and whole, for the next shot.
    static void ReadyArrow(GameObject* shot);
    int bowDeselectedStep_ = 0;
};

class Door036Target : public Component {
public:
    void Start() override { MoveTarget(); }
    void MoveTarget();
    static void Describe(TypeInfo<Door036Target>& t);
};

// ---- Room 037: six tiles turned to the right symbols ----

class Door037Controller;

class Door037Button : public RoomScript {
public:
    int switcher = 1;  // the symbol shown, "1" to "6"; 0 once it has wrapped past "6"
    Ref<Door037Controller> doorController;

    void Start() override;
    void ChangeSymbol();
    static void Describe(TypeInfo<Door037Button>& t);
};

class Door037Controller : public Component {
public:
    std::vector<Ref<SpriteRenderer>> symbol;  // the six tiles, in order
    Ref<RoomController> controller;

    void CheckSymbol();
    void OpenThisDoor();
    // The id of the tile's sprite in its sprite collection; -1 when it is not there.
    static int SpriteId(const SpriteRenderer* tile);
    static void Describe(TypeInfo<Door037Controller>& t);
};

// ---- Room 038: press a ball and rub the screen until it glows ----

class Door038Controller;

class Door038Ball : public RoomScript {
public:
    float color = 0.25f;  // the ball's alpha: its glow
    bool isBegan = false;
    Ref<Door038Controller> doorController;

    void Start() override;
    void OnDownButton();
    void Update() override;
    static void Describe(TypeInfo<Door038Ball>& t);
};

class Door038Controller : public Component, public DoorwayStep {
public:
    void OpenDoorway() override;
    std::vector<Ref<SpriteRenderer>> ball;
    Ref<SpriteRenderer> portal;
    Ref<GameObject> swithLevelRegion;
    Ref<RoomController> controller;

    void CheckBallsCollor();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door038Controller>& t);
};

// ---- Room 039: push the gate up and wedge it with the stick ----

class Door039SlideDoor : public FingerFollow {
public:
    Ref<GameObject> stick;  // the stick shown wedged under the gate
    static constexpr float LOWEST = -0.38f, HIGHEST = 2.0f, HELD_UP = 1.7f;
    static void Describe(TypeInfo<Door039SlideDoor>& t);

protected:
    FollowRules Rules() const override;
    void ApplyClamp() override;
    bool ReachedEnd() const override { return false; }
    void OnButtonDown() override;
    void OnButtonRelease() override;
};

class Door039Stick : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<Door039SlideDoor> door;
    void AddedStick();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door039Stick>& t);
};

// ---- Room 040: lay one stick, rub the second against it until it lights ----

class Door040AddedStick : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> stickItem2;
    Ref<GameObject> room;
    Ref<GameObject> swithLevelRegion;
    Ref<GameObject> sparks;  // the flare when the fire catches
    float timer = 0;         // seconds rubbed so far
    bool isBegan = false;

    void AddedStick();
    void OnDownButton();
    void Update() override;
    void OpenThisDoor();
    static void Describe(TypeInfo<Door040AddedStick>& t);
};

}  // namespace lumi
