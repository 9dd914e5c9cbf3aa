#include "game/behaviours/GestureBehaviours.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/behaviours/BehaviourClips.h"
#include "game/behaviours/FingerFollow.h"

namespace lumi {

// ---- Slide ----

void SlideBehaviours::Describe(TypeInfo<SlideBehaviours>& t) {
    t.Field("isLeftSlideBlock", &SlideBehaviours::isLeftSlideBlock)
        .Field("isTopSlideBlock", &SlideBehaviours::isTopSlideBlock)
        .Field("isRightSlideBlock", &SlideBehaviours::isRightSlideBlock)
        .Field("isDownSlideBlock", &SlideBehaviours::isDownSlideBlock);
}

void SlideBehaviours::OnPointerDown(const PointerEvent& e) {
    if (onPointerDown.GetCount() > 0) onPointerDown.Execute();
    startPos = {e.worldPosition.x, e.worldPosition.y};
}

void SlideBehaviours::OnPointerUp(const PointerEvent& e) {
    if (onPointerUp.GetCount() > 0) onPointerUp.Execute();
    Vec2 swipe{e.worldPosition.x - startPos.x, e.worldPosition.y - startPos.y};
    float length = swipe.Length();
    // A finger's release lands on whole pixels and the camera's conversion rounds: a release meant at
    // the tap distance, or a swipe meant along a boundary, must not tip over by a rounding error.
    if (length <= kTapDistance + kTapDistanceTolerance) {
        onClick.Execute();
        return;
    }
    float unsignedAngle = std::acos(std::clamp(swipe.x / length, -1.0f, 1.0f)) * kRad2Deg;
    MoveItem(swipe.y < 0 ? 360 - unsignedAngle : unsignedAngle);
}

void SlideBehaviours::MoveItem(float angle) {
    PlayGameClip(&GameManager::sndClick);
    // A boundary belongs to the direction counter-clockwise of it (45 is up), within the tolerance.
    auto from = [angle](float boundary) { return angle >= boundary - kAngleTolerance; };
    if (from(45) && !from(135)) {
        if (!isTopSlideBlock) onTopSlide.Execute();
    } else if (from(135) && !from(225)) {
        if (!isLeftSlideBlock) onLeftSlide.Execute();
    } else if (from(225) && !from(315)) {
        if (!isDownSlideBlock) onDownSlide.Execute();
    } else if (!isRightSlideBlock) {
        onRightSlide.Execute();
    }
}

// ---- Rotate ----

void RotateBehaviour::Describe(TypeInfo<RotateBehaviour>& t) {
    RegisterEnum<RotateDirrection>(
        {{"FREE", RotateDirrection::FREE}, {"CW", RotateDirrection::CW}, {"CCW", RotateDirrection::CCW}});
    t.Field("minAngle", &RotateBehaviour::minAngle).Field("maxAngle", &RotateBehaviour::maxAngle)
        .Field("isRequired", &RotateBehaviour::isRequired).Field("required", &RotateBehaviour::required)
        .Field("dirrection", &RotateBehaviour::dirrection).Field("isShakeOnStart", &RotateBehaviour::isShakeOnStart)
        .Field("isStep", &RotateBehaviour::isStep).Field("step", &RotateBehaviour::step)
        .Method("Deactivate", &RotateBehaviour::Deactivate);
}

void RotateBehaviour::Start() {
    float z = transform().localEulerAngles().z;
    // Read as signed, so 330 becomes -30 and can be compared with a negative minAngle. Later turns
    // are added without wrapping, so the value can pass 180.
    currentAngle = z > 180 ? z - 360 : z;
}

bool RotateBehaviour::PointerAngle(Vec3 world, float& out) {
    Vec3 centre = transform().position();
    pos = {world.x, world.y};
    Vec2 to{pos.x - centre.x, pos.y - centre.y};
    float length = to.Length();
    if (length < 1e-5f) return false;
    c = {to.x / length, to.y / length};
    float fromUp = std::acos(std::clamp(c.y, -1.0f, 1.0f)) * kRad2Deg;
    out = c.x > 0 ? -fromUp : fromUp;
    return true;
}

void RotateBehaviour::OnBeginDrag(const PointerEvent& e) {
    if (deactivated_) return;
    // The turn counts from where the finger went down: the drag begins a few pixels later, and the
    // movement event that follows carries that travel. A grab while the start shake still runs is no
    // new start (no sound, no shake), but it turns the dial on from where it stands.
    if (!PointerAngle(e.pressWorldPosition, angle)) PointerAngle(e.worldPosition, angle);
    if (isPressed) return;
    onBeginRotating.Execute();
    PlayGameClip(&GameManager::sndClick);
    if (!isShakeOnStart) return;
    isPressed = true;
    Ref<RotateBehaviour> self(this);
    tween::ShakeScale(gameObject(), 0.2f, 0.1f, 10, 90, true).OnComplete([self] {
        if (self) self->isPressed = false;
    });
}

// Gives the nearest multiple of step as an equivalent angle from -step down to -360. For 50 with
// step 30: e360 is 310, n is 655, 655 % 360 is 295, k is 9, and the result is -300, the same as
// 60. For 40 it is -330, the same as 30. Adding 360 keeps n from going negative when half a step
// is taken off. The step is a divisor and must not be 0.
float RotateBehaviour::SnappedAngle(float current, float step) {
    float e = FingerFollow::SignedAngle(0 - current);
    float e360 = e < 0 ? e + 360 : e;
    int n = static_cast<int>(e360 + 360 - step / 2);
    int k = static_cast<int>(static_cast<float>(n % 360) / step);
    return -(step + step * static_cast<float>(k));
}

void RotateBehaviour::OnDrag(const PointerEvent& e) {
    if (deactivated_) return;
    if (!PointerAngle(e.worldPosition, a)) return;
    float d = a - angle;
    // Across the bottom the measured angle wraps from 180 to -180: that jump is no turn.
    if (std::fabs(d) >= 90) d = 0;
    delta = d;
    angle = a;
    bool forbidden = (dirrection == RotateDirrection::CW && d > 0) || (dirrection == RotateDirrection::CCW && d < 0);
    if (!forbidden) Turn(d);
    if (isRequired && ((required >= 0 && currentAngle >= required) || (required < 0 && currentAngle <= required))) {
        onRequired.Execute();
        Deactivate();
    }
}

void RotateBehaviour::Turn(float d) {
    currentAngle += d;
    // With maxAngle 90, a turn of 5 from 88 stores 90, while the object stays at 88 and onRotate
    // does not run.
    if (currentAngle < minAngle || currentAngle > maxAngle) {
        // Held at the limit; the object keeps the angle it last showed.
        currentAngle = std::clamp(currentAngle, minAngle, maxAngle);
        return;
    }
    if (!isStep) {
        // Listeners run before the object turns here, but after it in step mode. In both modes the
        // local x and y angles are set to 0.
        onRotate.Execute();
        transform().SetLocalEulerAngles({0, 0, currentAngle});
        return;
    }
    float snapped = SnappedAngle(currentAngle, step);
    float shown = transform().localEulerAngles().z;
    // The snapped angle may be a full turn away from the shown one, so the signed difference is
    // compared: -330 against 30 is 0 and changes nothing, while -300 against 30 is one step of 30
    // and turns the object. The tolerance of a third of a step absorbs rounding.
    if (std::fabs(FingerFollow::SignedAngle(snapped - shown)) > step / 3) {
        transform().SetLocalEulerAngles({0, 0, snapped});
        onRotate.Execute();
    }
}

void RotateBehaviour::OnPointerClick(const PointerEvent&) { onClick.Execute(); }

void RotateBehaviour::Deactivate() {
    // The drag handlers test this flag, so enabling the component again does not by itself bring
    // the turning back.
    deactivated_ = true;
    if (auto* col = GetComponent<Collider2D>()) col->SetEnabled(false);
    SetEnabled(false);
}

// ---- Scrub ----

void ScrubBehaviour::Describe(TypeInfo<ScrubBehaviour>& t) {
    t.Field("scrubSpeed", &ScrubBehaviour::scrubSpeed).Field("scrubVolume", &ScrubBehaviour::scrubVolume)
        .Field("scrubLenth", &ScrubBehaviour::scrubLenth).Field("isActive", &ScrubBehaviour::isActive)
        .Field("isResetProgressOnComplete", &ScrubBehaviour::isResetProgressOnComplete)
        .Field("scrubSound", &ScrubBehaviour::scrubSound).Field("isEndless", &ScrubBehaviour::isEndless);
}

void ScrubBehaviour::OnDrag(const PointerEvent& e) {
    if (!isActive) return;
    float moved = std::hypot(e.position.x - currentPosition.x, e.position.y - currentPosition.y);
    // Refreshed after small moves too, so a slow drag does not add up: a single event must cover
    // more than scrubLenth to count.
    currentPosition = e.position;
    if (moved > scrubLenth) {
        // Progress depends on time, not distance: scrubSpeed 0.5 with a deltaTime of 0.02 adds
        // 0.01, so about 100 counted events finish the scrub.
        scrubProgress += scrubSpeed * Time::deltaTime;
        onScrub.Execute();
    }
    if (scrubProgress >= 1) {
        // An endless scrub stays active. Without the reset its progress stays at 1 or above, and
        // onScrubed runs again on each further drag event.
        if (!isEndless) isActive = false;
        if (isResetProgressOnComplete) scrubProgress = 0;
        onScrubed.Execute();
    } else if (!scrubSound.empty() && !isMakeSound) {
        StartRoutine(this, MakeSound());
    }
}

// A tick cut short by deactivation must not leave the ticking switched off for good.
void ScrubBehaviour::OnDisable() { isMakeSound = false; }

// The flag is held for half a second, which limits the ticks to one per half second however many
// drag events arrive.
Routine ScrubBehaviour::MakeSound() {
    isMakeSound = true;
    PlayGameClip(&GameManager::sndTick);
    co_await Seconds{0.5f};
    isMakeSound = false;
}

}  // namespace lumi
