#pragma once
// Small input-to-event components: the phone held tilted, the phone jolted, a value collected piece by
// piece, and the base of objects that react to a tap with its screen position. None of them looks at
// the door or the room: whoever uses them decides when they are active.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "game/core/EngineEvent.h"

namespace lumi {

enum class TiltDirection { LEFT = 0, RIGHT = 1, ANY = 2 };

// Completes once the phone has been tilted sideways for timeToShake seconds in all, where returns to
// level shorter than half a second do not restart the count.
class TiltBehaviours : public Component {
public:
    EngineEvent onComplete;  // replaced by an empty list each time the component is enabled
    TiltDirection tiltDirection = TiltDirection::ANY;

    bool active() const { return active_; }
    void SetActive(bool on) { active_ = on; }
    void CompleteTilt();

    void OnEnable() override;
    void Update() override;
    static void Describe(TypeInfo<TiltBehaviours>& t);

private:
    float timeToShake = 0.1f;
    float elapsedTime = 0;
    float elapsedResetTime = 0;
    bool active_ = true;
};

// Raises onShakeComplete when the change of the acceleration from its filtered value is large enough,
// then stays off until Activate().
class ShakePhoneBehaviours : public Component {
public:
    EngineEvent onShakeComplete;

    bool active() const { return active_; }
    void SetActive(bool on) { active_ = on; }
    void Activate() { active_ = true; }

    void Start() override;
    void Update() override;
    static void Describe(TypeInfo<ShakePhoneBehaviours>& t);

private:
    static constexpr float accelerometerUpdateInterval = 0;
    static constexpr float lowPassKernelWidthInSeconds = 1;
    static constexpr float shakeDetectionThreshold = 1.3f;  // on the squared length of the change
    float lowPassFilterFactor = accelerometerUpdateInterval / lowPassKernelWidthInSeconds;
    Vec3 lowPassValue{0, 0, 0};
    Vec3 acceleration;
    Vec3 deltaAcceleration;
    bool active_ = false;
};

// Collects pieces (button symbols pressed in turn) against validValue; a piece that breaks the prefix
// throws everything away with the error sound.
class ValueBehaviours : public Component {
public:
    std::string validValue;
    EngineEvent onComplete, notCorrectValue, onPutValidValue;

    void PutValue(const std::string& value);
    void NotCorrect();
    void ClearCurrentValue() { currentValue.clear(); }
    const std::string& CurrentValue() const { return currentValue; }
    static void Describe(TypeInfo<ValueBehaviours>& t);

protected:
    bool isMute = false;

private:
    std::string currentValue;
};

// Objects that react to a tap, told where on the screen (pixels) it landed.
class TapBehaviour : public Component, public PointerHandler {
public:
    void OnPointerClick(const PointerEvent& e) override { OnTap(e.position); }
    virtual void OnTap(Vec2 tapPosition) = 0;
    static void Describe(TypeInfo<TapBehaviour>&) {}
};

}  // namespace lumi
