/*
 * Turns accelerometer readings and strings passed in by callers into EngineEvents. The two sensor
 * components poll Input in Update while active, switch themselves off before raising their event,
 * and must be made active again for another round. The value component has no Update: it grows a
 * string through PutValue and disables itself once the string matches.
 */
#include "game/behaviours/MotionBehaviours.h"

#include "engine/time/time.h"
#include "game/behaviours/BehaviourClips.h"

namespace lumi {

// ---- Tilt ----

void TiltBehaviours::Describe(TypeInfo<TiltBehaviours>& t) {
    RegisterEnum<TiltDirection>({{"LEFT", TiltDirection::LEFT}, {"RIGHT", TiltDirection::RIGHT}, {"ANY", TiltDirection::ANY}});
    t.Field("tiltDirection", &TiltBehaviours::tiltDirection).Method("CompleteTilt", &TiltBehaviours::CompleteTilt);
}

// Subscribers have to add themselves after the component is enabled, since anything added earlier
// is dropped here.
void TiltBehaviours::OnEnable() { onComplete.ClearActions(); }

void TiltBehaviours::Update() {
    if (!active_) return;
    float x = Input::Get().acceleration().x;
    bool tilted = (tiltDirection == TiltDirection::LEFT && x <= -0.4f) ||
                  (tiltDirection == TiltDirection::RIGHT && x >= 0.4f) ||
                  (tiltDirection == TiltDirection::ANY && (x >= 0.4f || x <= -0.4f));
    if (tilted) {
        CompleteTilt();
        return;
    }
    elapsedResetTime += Time::deltaTime;
    if (elapsedResetTime > 0.5f) {
        elapsedTime = 0;
        elapsedResetTime = 0;
    }
}

void TiltBehaviours::CompleteTilt() {
    elapsedResetTime = 0;
    // With frames of 0.03 s the total runs 0.03, 0.06, 0.09, 0.12, so the fourth tilted frame
    // passes 0.1.
    elapsedTime += Time::deltaTime;
    if (elapsedTime > timeToShake) {
        active_ = false;
        onComplete.Execute();
    }
}

// ---- Shake ----

void ShakePhoneBehaviours::Describe(TypeInfo<ShakePhoneBehaviours>& t) {
    t.Method("Activate", &ShakePhoneBehaviours::Activate);
}

void ShakePhoneBehaviours::Start() { active_ = true; }

void ShakePhoneBehaviours::Update() {
    if (!active_) return;
    acceleration = Input::Get().acceleration();
    lowPassValue = lowPassValue + (acceleration - lowPassValue) * lowPassFilterFactor;
    deltaAcceleration = acceleration - lowPassValue;
    Vec3 d = deltaAcceleration;
    // The threshold is on the squared length, so a change of about 1.14 in length is enough.
    if (d.x * d.x + d.y * d.y + d.z * d.z >= shakeDetectionThreshold) {
        active_ = false;
        onShakeComplete.Execute();
    }
}

// ---- Value ----

void ValueBehaviours::Describe(TypeInfo<ValueBehaviours>& t) {
    t.Field("validValue", &ValueBehaviours::validValue).Field("isMute", &ValueBehaviours::isMute)
        .Method("PutValue", &ValueBehaviours::PutValue).Method("NotCorrect", &ValueBehaviours::NotCorrect)
        .Method("ClearCurrentValue", &ValueBehaviours::ClearCurrentValue);
}

void ValueBehaviours::PutValue(const std::string& value) {
    currentValue += value;
    bool prefix = currentValue.size() <= validValue.size() && validValue.compare(0, currentValue.size(), currentValue) == 0;
    if (!prefix) {
        NotCorrect();
        return;
    }
    // With validValue "123", the pieces "1" and "2" raise this event, and "3" raises it and then
    // onComplete.
    onPutValidValue.Execute();
    if (currentValue == validValue) {
        onComplete.Execute();
        SetEnabled(false);
    }
}

void ValueBehaviours::NotCorrect() {
    if (!isMute) PlayGameClip(&GameManager::sndDz);
    currentValue.clear();
    notCorrectValue.Execute();
}

}  // namespace lumi
