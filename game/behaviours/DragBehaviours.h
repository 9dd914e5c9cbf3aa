#pragma once
// Dragging a room object with the finger through pointer events, reported through EngineEvents that
// scripts fill in code:
//   - DragBehaviours moves along one axis towards dragTo, only forwards (a finger going back holds it
//     where it is), and snaps to dragTo with an elastic settle once within `limit` of it;
//   - FreeDragBehaviours follows in the plane, optionally held on one axis or blocked in one direction.
// The finger displacement is the world-space difference between the pointer now and where it went down.
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "game/core/EngineEvent.h"

namespace lumi {

enum class DragAxis { X = 0, Y = 1 };

class DragBehaviours : public Component, public PointerHandler {
public:
    float dragTo = 0;
    float limit = 0;
    DragAxis dragAxis = DragAxis::Y;
    // Replaced by empty lists every time the component is enabled: subscribe after enabling.
    EngineEvent onComplete, onDrag, onBeginDrag, onCLick;
    bool isDisableOnComplete = false;
    bool isSoundEnabled = true;
    Vec3 initialPosition, touchPosition, targetPosition;
    Vec2 startPos;

    // The completion: switches off the collider and the component first when isDisableOnComplete.
    void OnComplete();
    bool IsComplete() const { return isComplete; }

    void Start() override;
    void OnEnable() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    static void Describe(TypeInfo<DragBehaviours>& t);

protected:
    bool isComplete = false;

private:
    float Along(Vec3 v) const { return dragAxis == DragAxis::X ? v.x : v.y; }
    float Along(Vec2 v) const { return dragAxis == DragAxis::X ? v.x : v.y; }
};

class FreeDragBehaviours : public Component, public PointerHandler {
public:
    EngineEvent onEndDrag, onBeginDrag, onDrag, onClick, onDown, onUp;
    bool isComplete = false;  // set by the owner: dragging is ignored while true
    bool isLocalMove = false;
    bool holdX = false, holdY = false;
    bool holdTop = false, holdBottom = false, holdRight = false, holdLeft = false;
    bool holdAll = false;
    Vec3 initialPosition, touchPosition, targetPosition;
    Vec2 tapPosition;

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    static void Describe(TypeInfo<FreeDragBehaviours>& t);

protected:
    Vec3 Current() const;
    // Whether the first set block flag lets the object go to the candidate.
    bool Allowed(Vec3 candidate) const;
};

}  // namespace lumi
