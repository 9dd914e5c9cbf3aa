#pragma once
// The finger-follow mechanism shared by every sliding, pushing and turning room item. While the player
// holds the object it follows the finger in one of three forms:
//   - along one axis (X or Y): one world coordinate follows the finger;
//   - in the plane: world x and y follow, each local coordinate held within its bounds;
//   - by angle: the local z angle is the angle at the press plus finger pixels / divisor.
// A clamp keeps it from moving past its start; once pulled far enough it completes: by default it
// plays sndPushToInventory, sets the tutorial "State" to 0, tweens to its resting coordinate (the axis
// coordinate, the z angle, or a plane position), switches itself off, and when the tween ends calls
// OnTweenEnd(). Completion happens while the finger is still down; later movement no longer moves it.
//
// A member is its constants (Rules) plus its completion effects (the hooks). Disabling the component is
// how it stops following — even while the finger is still down.
#include <limits>
#include <optional>

#include "engine/math/math.h"
#include "game/behaviours/ItemControl.h"
#include "game/core/GameManager.h"

namespace lumi {

class GameManager;
class RoomController;

enum class FollowAxis { X, Y, Plane, Angle };
// The screen coordinate whose pixels turn an angle member.
enum class FollowFinger { X, Y };

struct FollowRules {
    FollowAxis axis = FollowAxis::Y;

    // One-coordinate forms. The coordinate is the local x or y, or for angle members the local z angle
    // in degrees read in (-180, 180].
    // Clamp at the start side: beyond clampAt (clampAbove: above it) the object is put back — at
    // clampPosition (whole local position) or, with clampAxisOnly, on the coordinate alone.
    bool clamp = true;
    float clampAt = 0;
    bool clampAbove = true;
    Vec3 clampPosition;
    bool clampAxisOnly = false;
    // End test: the coordinate at or past endAt (endBelow: at or below it).
    float endAt = 0;
    bool endBelow = true;
    // Resting coordinate the object tweens to on completion, and the tween's time.
    float restAt = 0;
    float restTime = 0.5f;

    // Angle members: pixels of finger movement per degree, which screen coordinate drives it, and
    // whether moving the finger up (or right) turns clockwise instead.
    float divisor = 1;
    FollowFinger finger = FollowFinger::Y;
    bool reversed = false;

    // Plane members: each local coordinate is set to its bound when beyond it (unbounded by default).
    // The end test is the member's own (ReachedEnd); on completion it tweens to restPosition if set.
    Vec2 min{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    Vec2 max{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    std::optional<Vec3> restPosition;

    // The usual member: follows one axis from its start towards endAt (the pull's direction follows
    // from the two numbers), held at clampPosition when pushed back past clampAt, and tweening to
    // restAt in restTime once done.
    struct SlideDef {
        FollowAxis axis = FollowAxis::Y;
        float clampAt = 0;
        Vec3 clampPosition;
        float endAt = 0;
        float restAt = 0;
        float restTime = 0.5f;
    };
    static FollowRules Slide(const SlideDef& d);

    // A member turned by the finger: the same clamp, end and rest, on the local z angle. Without a
    // clampPosition the angle alone is held at clampAt.
    struct TurnDef {
        FollowFinger finger = FollowFinger::Y;
        float divisor = 1;
        bool reversed = false;
        float clampAt = 0;
        std::optional<Vec3> clampPosition = std::nullopt;
        float endAt = 0;
        float restAt = 0;
        float restTime = 0.5f;
    };
    static FollowRules Turn(const TurnDef& d);

    // A member dragged in the plane within a local box (no clamp when left at its defaults).
    struct PlaneDef {
        Vec2 min{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
        Vec2 max{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
        std::optional<Vec3> restPosition = std::nullopt;
        float restTime = 0.5f;
    };
    static FollowRules Plane(const PlaneDef& d);
};

class FingerFollow : public ItemControl {
public:
    Ref<GameObject> uiManager;  // kept for the templates; the shared input update is used instead
    Vec3 offset{0, 0, 0};
    bool isBtnActive = false;
    GameManagerRef gameManager;
    Ref<RoomController> controller;

    void ButtonDown();
    void ButtonRelease();
    Vec3 CalculateNewPos() const;
    void UpdateBtnPosition();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeInfo<FingerFollow>& t);

    // The followed coordinate of a one-coordinate member at this local transform (angles in (-180, 180]).
    static float SignedAngle(float degrees);

protected:
    virtual FollowRules Rules() const = 0;
    // The object that moves (most members move themselves).
    virtual GameObject* Moved() const { return gameObject(); }
    // Plane members decide completion themselves (the default never completes); the others read Rules().
    virtual bool ReachedEnd() const;
    virtual void ApplyClamp();
    // Whether this press starts the follow at all (a member that needs an item first says no).
    virtual bool TakesPress() const { return true; }
    // Hooks around the follow: a press and a release the member reacts to (sounds, bringing forward).
    virtual void OnButtonDown() {}
    virtual void OnButtonRelease() {}
    // Completion: the default runs the usual sequence; members add their effects in the hooks.
    virtual void Complete();
    virtual void OnCompleteStart() {}   // before the tween starts (sound and tutorial already set)
    virtual void OnTweenEnd() {}

    // The followed coordinate now: local x or y, or the signed local z angle.
    float Coordinate() const;
};

// The plane members whose rooms track two extra states of the drag (which end of the work is done).
class FlaggedFingerFollow : public FingerFollow {
public:
    bool isActiveTop = false;
    bool isActiveBottom = false;
    static void Describe(TypeInfo<FlaggedFingerFollow>& t);
};

}  // namespace lumi
