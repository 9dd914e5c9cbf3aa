#pragma once
// Gestures read through pointer events and reported through EngineEvents that scripts fill in code:
//   - SlideBehaviours: a swipe and its direction (or a tap), with a block per direction;
//   - RotateBehaviour: turning an object around its centre by dragging around it, with limits, a
//     direction lock, snapping steps and a required angle;
//   - ScrubBehaviour: rubbing over an object, measured as progress per second of movement.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/routines/routine.h"
#include "game/core/EngineEvent.h"

namespace lumi {

class SlideBehaviours : public Component, public PointerHandler {
public:
    static constexpr float kTapDistance = 0.2f;             // world units: a release this close is a tap
    static constexpr float kTapDistanceTolerance = 1e-3f;   // about a tenth of a pixel
    static constexpr float kAngleTolerance = 0.01f;         // degrees
    EngineEvent onLeftSlide, onTopSlide, onRightSlide, onDownSlide, onClick, onPointerDown, onPointerUp;
    bool isLeftSlideBlock = false, isTopSlideBlock = false, isRightSlideBlock = false, isDownSlideBlock = false;
    Vec2 startPos;

    // Dispatches a swipe by its angle from +x, counter-clockwise (right 0, up 90, left 180, down 270).
    void MoveItem(float angle);

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    static void Describe(TypeInfo<SlideBehaviours>& t);
};

enum class RotateDirrection : unsigned char { FREE = 0, CW = 1, CCW = 2 };

class RotateBehaviour : public Component, public PointerHandler {
public:
    float minAngle = -360, maxAngle = 360;  // counter-clockwise positive
    bool isRequired = false;
    float required = 0;
    RotateDirrection dirrection = RotateDirrection::FREE;
    bool isShakeOnStart = true;
    bool isStep = false;
    float step = 90;
    EngineEvent onBeginRotating, onRotate, onRequired, onClick;
    bool isPressed = false;  // a drag start's shake is running: no new start until it ends
    float angle = 0, a = 0, delta = 0;
    Vec2 pos, c;

    bool IsDeactivated() const { return deactivated_; }
    float CurrentAngle() const { return currentAngle; }
    // Switches off the collider and the component.
    virtual void Deactivate();

    void Start() override;
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
    static void Describe(TypeInfo<RotateBehaviour>& t);

    // The angle an object's z shows at the nearest multiple of `step` to `current` (mod 360).
    static float SnappedAngle(float current, float step);

protected:
    float currentAngle = 0;

private:
    // The pointer's angle at the centre from straight up, counter-clockwise positive (-180..180);
    // false when the pointer is on the centre, where no angle exists.
    bool PointerAngle(Vec3 world, float& out);
    void Turn(float d);
    bool deactivated_ = false;
};

class ScrubBehaviour : public Component, public PointerHandler {
public:
    float scrubSpeed = 1;   // progress per second of rubbing
    float scrubVolume = 1;
    float scrubLenth = 0.1f;  // screen pixels a movement must exceed to count
    bool isActive = true;
    bool isResetProgressOnComplete = false;
    std::string scrubSound;  // not empty: rubbing ticks
    bool isEndless = false;
    EngineEvent onScrub, onScrubed;
    Vec2 currentPosition;
    bool isMakeSound = false;  // a tick is waiting out its half second

    float Progress() const { return scrubProgress; }
    Routine MakeSound();

    void OnDisable() override;
    void OnDrag(const PointerEvent& e) override;
    static void Describe(TypeInfo<ScrubBehaviour>& t);

protected:
    float scrubProgress = 0;
};

}  // namespace lumi
