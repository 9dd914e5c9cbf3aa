/*
 * Runs the follow from press to resting place. A press hooks UpdateBtnPosition() onto the shared
 * input update and stores an offset that keeps the object from jumping to the finger. Each update
 * then places the object, clamps it and tests for the end, in that order, until a release, a
 * disable or Complete() stops it. The three factories turn short definitions into the rules that
 * these steps read.
 */
#include "game/behaviours/FingerFollow.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/tween/tween.h"
#include "game/core/GameManager.h"
#include "game/core/RoomController.h"

namespace lumi {

void FingerFollow::Describe(TypeInfo<FingerFollow>& t) {
    t.Field("uiManager", &FingerFollow::uiManager).Field("controller", &FingerFollow::controller)
        .Method("ButtonDown", &FingerFollow::ButtonDown).Method("ButtonRelease", &FingerFollow::ButtonRelease);
}

FollowRules FollowRules::Slide(const SlideDef& d) {
    FollowRules s;
    s.axis = d.axis;
    s.clampAt = d.clampAt;
    s.clampPosition = d.clampPosition;
    s.endAt = d.endAt;
    // The direction follows from the two numbers. With clampAt 2 and endAt -1 the object is held
    // when above 2 and completes at -1 or below; with clampAt 0 and endAt 3 both tests are
    // reversed.
    s.endBelow = d.endAt < d.clampAt;
    s.clampAbove = s.endBelow;
    s.restAt = d.restAt;
    s.restTime = d.restTime;
    return s;
}

FollowRules FollowRules::Turn(const TurnDef& d) {
    FollowRules s;
    s.axis = FollowAxis::Angle;
    s.finger = d.finger;
    s.divisor = d.divisor;
    s.reversed = d.reversed;
    s.clampAt = d.clampAt;
    // Without a position the zero vector below is just a filler: ApplyClamp() does not read it
    // while clampAxisOnly is set.
    s.clampAxisOnly = !d.clampPosition;
    s.clampPosition = d.clampPosition.value_or(Vec3{});
    s.endAt = d.endAt;
    s.endBelow = d.endAt < d.clampAt;
    s.clampAbove = s.endBelow;
    s.restAt = d.restAt;
    s.restTime = d.restTime;
    return s;
}

FollowRules FollowRules::Plane(const PlaneDef& d) {
    // The clamp flag stays on; infinite default bounds simply leave the position as it is.
    FollowRules s;
    s.axis = FollowAxis::Plane;
    s.min = d.min;
    s.max = d.max;
    s.restPosition = d.restPosition;
    s.restTime = d.restTime;
    return s;
}

void FingerFollow::Start() { gameManager = FindGameManager(this); }

void FingerFollow::OnEnable() {
    Subscribe(&Clickable::OnDown, [this] { ButtonDown(); });
    Subscribe(&Clickable::OnRelease, [this] { ButtonRelease(); });
}

void FingerFollow::OnDisable() {
    Unsubscribe(&Clickable::OnDown);
    Unsubscribe(&Clickable::OnRelease);
    // Disabling during a hold ends the follow here, and OnButtonRelease() is not called on this
    // path.
    if (isBtnActive) {
        Input::Get().OnInputUpdate.Remove(this);
        isBtnActive = false;
    }
}

void FingerFollow::ButtonDown() {
    if (!TakesPress()) return;
    // The check keeps a repeated press from adding a second handler.
    if (!isBtnActive) Input::Get().OnInputUpdate.Add(this, [this] { UpdateBtnPosition(); });
    isBtnActive = true;
    OnButtonDown();
    // CalculateNewPos() adds the offset to its result, so the old one must be cleared before
    // measuring. For an angle of 30 and a raw finger value of 50 the new offset is -20; when the
    // finger reaches 60 the object turns to 40. The hook above runs first, so a move it makes is
    // included.
    offset = {0, 0, 0};
    if (Rules().axis == FollowAxis::Angle) {
        offset = {0, 0, Moved()->transform().localEulerAngles().z - CalculateNewPos().z};
    } else {
        offset = Moved()->transform().position() - CalculateNewPos();
    }
}

void FingerFollow::ButtonRelease() {
    if (!isBtnActive) return;
    Input::Get().OnInputUpdate.Remove(this);
    isBtnActive = false;
    OnButtonRelease();
}

Vec3 FingerFollow::CalculateNewPos() const {
    Clickable* item = uiItem();
    Vec2 touch = item ? item->touchPosition() : Vec2{};
    GameObject* moved = Moved();
    FollowRules rules = Rules();
    if (rules.axis == FollowAxis::Angle) {
        // Degrees from pixels: the angle moves by finger pixels / divisor.
        float pixels = rules.finger == FollowFinger::Y ? touch.y : touch.x;
        // The screen coordinate itself is converted, not a difference: 400 pixels with divisor 4
        // give 100 degrees, or -100 when reversed. The offset taken at the press makes this
        // relative.
        float angle = pixels / rules.divisor * (rules.reversed ? -1.0f : 1.0f);
        return Vec3{0, 0, angle} + offset;
    }
    Engine* engine = Engine::Current();
    const Camera& cam = moved->OnUiLayer() ? engine->uiCamera() : engine->worldCamera();
    float z = moved->transform().position().z;
    // Projecting at the object's own depth puts the point on its plane, and z is carried through
    // unchanged.
    Vec3 w = cam.ScreenToWorldPoint({touch.x, touch.y, z - cam.z()});
    return Vec3{w.x, w.y, z} + offset;
}

// fmod keeps the sign, so both ends need a correction: 270 becomes -90, -190 becomes 170, and -180
// becomes 180.
float FingerFollow::SignedAngle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a <= -180) a += 360;
    if (a > 180) a -= 360;
    return a;
}

float FingerFollow::Coordinate() const {
    const Transform& t = Moved()->transform();
    switch (Rules().axis) {
        case FollowAxis::X: return t.localPosition().x;
        case FollowAxis::Angle: return SignedAngle(t.localEulerAngles().z);
        default: return t.localPosition().y;
    }
}

void FingerFollow::ApplyClamp() {
    FollowRules s = Rules();
    if (!s.clamp) return;
    Transform& t = Moved()->transform();
    if (s.axis == FollowAxis::Plane) {
        Vec3 p = t.localPosition();
        Vec3 held{std::clamp(p.x, s.min.x, s.max.x), std::clamp(p.y, s.min.y, s.max.y), p.z};
        if (held.x != p.x || held.y != p.y) t.SetLocalPosition(held);
        return;
    }
    float v = Coordinate();
    // The comparison is strict, so an object exactly at clampAt is left alone. Angles are compared
    // signed: with clampAt 0 and clampAbove, 359 reads as -1 and passes, while 5 is put back to 0.
    if (!(s.clampAbove ? v > s.clampAt : v < s.clampAt)) return;
    if (s.axis == FollowAxis::Angle) {
        Vec3 e = t.localEulerAngles();
        t.SetLocalEulerAngles({e.x, e.y, s.clampAt});
        if (!s.clampAxisOnly) t.SetLocalPosition(s.clampPosition);
        return;
    }
    Vec3 local = t.localPosition();
    if (s.clampAxisOnly) {
        (s.axis == FollowAxis::X ? local.x : local.y) = s.clampAt;
        t.SetLocalPosition(local);
    } else {
        t.SetLocalPosition(s.clampPosition);
    }
}

bool FingerFollow::ReachedEnd() const {
    FollowRules s = Rules();
    if (s.axis == FollowAxis::Plane) return false;
    float v = Coordinate();
    return s.endBelow ? v <= s.endAt : v >= s.endAt;
}

void FingerFollow::UpdateBtnPosition() {
    FollowRules s = Rules();
    Transform& t = Moved()->transform();
    Vec3 p = CalculateNewPos();
    Vec3 w = t.position();
    // Movement is written in world space, while the clamp and the end test read local coordinates
    // afterwards.
    switch (s.axis) {
        case FollowAxis::X: t.SetPosition({p.x, w.y, w.z}); break;
        case FollowAxis::Y: t.SetPosition({w.x, p.y, w.z}); break;
        case FollowAxis::Plane: t.SetPosition({p.x, p.y, w.z}); break;
        case FollowAxis::Angle: {
            Vec3 e = t.localEulerAngles();
            t.SetLocalEulerAngles({e.x, e.y, p.z});
            break;
        }
    }
    ApplyClamp();
    // Must follow the clamp, so that the test sees the corrected coordinate.
    if (ReachedEnd()) Complete();
}

void FingerFollow::Complete() {
    FollowRules s = Rules();
    if (gameManager) PlayOnce(gameManager->sndPushToInventory);
    SetTutorialState(controller.Get(), 0);
    OnCompleteStart();
    Ref<FingerFollow> self(this);
    auto done = [self] {
        // The moved object can be a different one from this component's, so the tween may outlive
        // the component.
        if (self) self->OnTweenEnd();
    };
    GameObject* moved = Moved();
    switch (s.axis) {
        case FollowAxis::X: tween::LocalMoveX(moved, s.restAt, s.restTime).OnComplete(done); break;
        case FollowAxis::Y: tween::LocalMoveY(moved, s.restAt, s.restTime).OnComplete(done); break;
        case FollowAxis::Angle: tween::RotateZ(moved, s.restAt, s.restTime).OnComplete(done); break;
        case FollowAxis::Plane:
            if (s.restPosition) {
                tween::LocalMove(moved, *s.restPosition, s.restTime).OnComplete(done);
            } else {
                // With nowhere to go, a zero-length wait still delivers OnTweenEnd() through the
                // tween manager.
                tween::Delay(this, 0).OnComplete(done);
            }
            break;
    }
    // Drops the input handler; otherwise the next update would find the end reached and complete
    // again. The tween's callback still runs on a disabled component.
    SetEnabled(false);
}

void FlaggedFingerFollow::Describe(TypeInfo<FlaggedFingerFollow>& t) {
    t.Inherit<FingerFollow>()
        .Field("isActiveTop", &FlaggedFingerFollow::isActiveTop)
        .Field("isActiveBottom", &FlaggedFingerFollow::isActiveBottom);
}

}  // namespace lumi
