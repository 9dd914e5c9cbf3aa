#pragma once
// The finger-follow mechanism shared by every sliding, pushing and turning room item. While the player
// holds the object it follows the finger on one axis (or in the plane, or by angle); a clamp keeps it
// from moving past its start; once pulled far enough it completes: by default it plays
// sndPushToInventory, sets the tutorial "State" to 0, tweens to its resting coordinate, switches
// itself off, and when the tween ends calls OnTweenEnd().
//
// A member is its constants (Rules) plus its completion effects (the hooks). Disabling the component is
// how it stops following — even while the finger is still down.
#include "engine/math/math.h"
#include "game/behaviours/ItemControl.h"

namespace lumi {

class GameManager;
class RoomController;

enum class FollowAxis { X, Y, Plane, Angle };

struct FollowRules {
    FollowAxis axis = FollowAxis::Y;
    // Clamp at the start side: when the local coordinate is beyond clampAt (clampAbove: above it), the
    // object is put back — at clampPosition (whole local position) or, with clampAxisOnly, on the axis.
    bool clamp = true;
    float clampAt = 0;
    bool clampAbove = true;
    Vec3 clampPosition;
    bool clampAxisOnly = false;
    // End test: the local coordinate at or past endAt (endBelow: at or below it).
    float endAt = 0;
    bool endBelow = true;
    // Resting coordinate the object tweens to on completion, and the tween's time.
    float restAt = 0;
    float restTime = 0.5f;
    // Angle members: pixels of finger movement per degree, and which screen coordinate drives it.
    float divisor = 1;
    bool angleFromFingerY = true;
    bool reversed = false;

    // The usual member: follows one axis from its start towards endAt (the pull's direction follows
    // from the two numbers), held at clampPosition when pushed back past clampAt, and tweening to
    // restAt in restTime once done.
    static FollowRules Slide(FollowAxis axis, float clampAt, Vec3 clampPosition, float endAt, float restAt, float restTime) {
        FollowRules s;
        s.axis = axis;
        s.clampAt = clampAt;
        s.clampPosition = clampPosition;
        s.endAt = endAt;
        s.endBelow = endAt < clampAt;
        s.clampAbove = s.endBelow;
        s.restAt = restAt;
        s.restTime = restTime;
        return s;
    }
};

class FingerFollow : public ItemControl {
public:
    Ref<GameObject> uiManager;  // kept for the templates; the shared input update is used instead
    Vec3 offset{0, 0, 0};
    bool isBtnActive = false;
    Ref<GameManager> gameManager;
    Ref<RoomController> controller;

    void ButtonDown();
    void ButtonRelease();
    Vec3 CalculateNewPos() const;
    void UpdateBtnPosition();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeInfo<FingerFollow>& t);

protected:
    virtual FollowRules Rules() const = 0;
    // The object that moves (most members move themselves).
    virtual GameObject* Moved() const { return gameObject(); }
    // Plane members decide completion themselves; the default reads Rules().
    virtual bool ReachedEnd(Vec3 local) const;
    virtual void ApplyClamp();
    // Completion: the default runs the usual sequence; members add their effects in the hooks.
    virtual void Complete();
    virtual void OnCompleteStart() {}   // before the tween starts (sound and tutorial already set)
    virtual void OnTweenEnd() {}

    float AxisValue(Vec3 local) const;
};

}  // namespace lumi
