/*
 * Turns pointer events into object movement, for a one-way pull along an axis and for a looser
 * drag in the plane. A press records the finger's point, the start of a drag records the object's
 * position, and each drag event places the object at that position plus the finger's whole travel,
 * so errors do not add up. isComplete gates dragging in both classes: the axis drag sets it
 * itself, the plane drag only reads it. Releases are still handled after completion.
 */
#include "game/behaviours/DragBehaviours.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "game/behaviours/BehaviourClips.h"

namespace lumi {

namespace {
constexpr float kStillDistance = 0.05f;  // world units: closer than this counts as not moved
}  // namespace

void DragBehaviours::Describe(TypeInfo<DragBehaviours>& t) {
    RegisterEnum<DragAxis>({{"X", DragAxis::X}, {"Y", DragAxis::Y}});
    t.Field("dragTo", &DragBehaviours::dragTo).Field("limit", &DragBehaviours::limit)
        .Field("dragAxis", &DragBehaviours::dragAxis)
        .Field("isDisableOnComplete", &DragBehaviours::isDisableOnComplete)
        .Field("isSoundEnabled", &DragBehaviours::isSoundEnabled)
        .Method("OnComplete", &DragBehaviours::OnComplete);
}

// This origin is taken once; OnDrag derives the pull's direction from it and OnPointerUp measures
// the object's shift against it.
void DragBehaviours::Start() {
    Vec3 p = transform().localPosition();
    startPos = {p.x, p.y};
}

void DragBehaviours::OnEnable() {
    onComplete.ClearActions();
    onDrag.ClearActions();
    onBeginDrag.ClearActions();
    onCLick.ClearActions();
}

void DragBehaviours::OnPointerDown(const PointerEvent& e) { touchPosition = e.worldPosition; }

void DragBehaviours::OnBeginDrag(const PointerEvent&) {
    if (isComplete) return;
    onBeginDrag.Execute();
    initialPosition = transform().localPosition();
    if (isSoundEnabled) PlayGameClip(&GameManager::sndTouch);
}

// Example with start 0, dragTo 3 and limit 0.5: from 1, a candidate of 1.2 is taken, 0.8 is
// refused, and 2.6 completes because it reaches 2.5. If dragTo equals the start, no candidate
// passes.
void DragBehaviours::OnDrag(const PointerEvent& e) {
    if (isComplete) return;
    float s = Along(startPos), d = dragTo, c = Along(transform().localPosition());
    Vec3 candidate = initialPosition;
    (dragAxis == DragAxis::X ? candidate.x : candidate.y) += Along(e.worldPosition - touchPosition);
    targetPosition = candidate;
    float next = Along(candidate);
    bool forward = d > s ? (s <= c && c < d && next > c) : (d < c && c <= s && next < c);
    if (!forward) return;
    transform().SetLocalPosition(candidate);
    bool near = d > s ? next >= d - limit : next <= d + limit;
    if (!near) {
        onDrag.Execute();
        return;
    }
    // Set before the tween starts, so further drag events cannot pull the object away while it
    // settles.
    isComplete = true;
    // The component may be gone before the half second is over, so the callback tests the Ref
    // first.
    Ref<DragBehaviours> self(this);
    Tween& settle = dragAxis == DragAxis::X ? tween::LocalMoveX(gameObject(), d, 0.5f) : tween::LocalMoveY(gameObject(), d, 0.5f);
    settle.SetEase(Ease::OutElastic).OnComplete([self] {
        if (self) self->OnComplete();
    });
    onDrag.Execute();
}

// The collider is already off when the handlers run, but the component is disabled only after
// them.
void DragBehaviours::OnComplete() {
    if (isDisableOnComplete) {
        if (auto* c = GetComponent<Collider2D>()) c->SetEnabled(false);
        onComplete.Execute();
        SetEnabled(false);
        return;
    }
    onComplete.Execute();
}

void DragBehaviours::OnPointerUp(const PointerEvent& e) {
    Vec3 p = transform().localPosition();
    if (std::hypot(p.x - startPos.x, p.y - startPos.y) > kStillDistance) return;
    // Did not move: a wobble says so.
    TweenManager::Get().Kill(gameObject(), /*complete=*/true);
    // Finishing the running tweens first keeps a quick second tap from shaking an already
    // distorted scale.
    tween::ShakeScale(gameObject(), 0.2f, 0.1f, 10, 90, true);
    // The object also stays put when the finger pulls the wrong way; that gets the wobble but no
    // click.
    if (std::hypot(e.worldPosition.x - touchPosition.x, e.worldPosition.y - touchPosition.y) <= kStillDistance)
        onCLick.Execute();
}

void FreeDragBehaviours::Describe(TypeInfo<FreeDragBehaviours>& t) {
    t.Field("isComplete", &FreeDragBehaviours::isComplete).Field("isLocalMove", &FreeDragBehaviours::isLocalMove)
        .Field("holdX", &FreeDragBehaviours::holdX).Field("holdY", &FreeDragBehaviours::holdY)
        .Field("holdTop", &FreeDragBehaviours::holdTop).Field("holdBottom", &FreeDragBehaviours::holdBottom)
        .Field("holdRight", &FreeDragBehaviours::holdRight).Field("holdLeft", &FreeDragBehaviours::holdLeft)
        .Field("holdAll", &FreeDragBehaviours::holdAll);
}

Vec3 FreeDragBehaviours::Current() const {
    return isLocalMove ? transform().localPosition() : transform().position();
}

void FreeDragBehaviours::OnPointerDown(const PointerEvent& e) {
    tapPosition = {e.worldPosition.x, e.worldPosition.y};
    onDown.Execute();
}

void FreeDragBehaviours::OnBeginDrag(const PointerEvent& e) {
    if (isComplete) return;
    onBeginDrag.Execute();
    touchPosition = e.pressWorldPosition;
    initialPosition = Current();
    PlayGameClip(&GameManager::sndClick);
}

// A refusal drops the whole move: under holdTop at y 2, candidate (5, 2.1) loses its x change too.
// An equal coordinate is also refused.
bool FreeDragBehaviours::Allowed(Vec3 candidate) const {
    Vec3 now = Current();
    if (holdTop) return candidate.y < now.y;
    if (holdBottom) return candidate.y > now.y;
    if (holdRight) return candidate.x < now.x;
    if (holdLeft) return candidate.x > now.x;
    return true;
}

void FreeDragBehaviours::OnDrag(const PointerEvent& e) {
    if (isComplete || holdAll) return;
    Vec3 move = e.worldPosition - touchPosition;
    Vec3 candidate = initialPosition;
    if (!holdX) candidate.x += move.x;
    // holdX outranks holdY: with both set, y still follows.
    if (holdX || !holdY) candidate.y += move.y;
    targetPosition = candidate;
    if (Allowed(candidate)) {
        if (isLocalMove) {
            transform().SetLocalPosition(candidate);
        } else {
            transform().SetPosition(candidate);
        }
    }
    // Runs even when the move was refused; targetPosition then holds the place the finger asked
    // for.
    onDrag.Execute();
}

void FreeDragBehaviours::OnEndDrag(const PointerEvent&) {
    if (!isComplete) onEndDrag.Execute();
}

void FreeDragBehaviours::OnPointerUp(const PointerEvent& e) {
    // Only the press and release points count, so a finger that wanders and returns still clicks,
    // before onUp.
    if (std::hypot(e.worldPosition.x - tapPosition.x, e.worldPosition.y - tapPosition.y) <= kStillDistance)
        onClick.Execute();
    onUp.Execute();
}

}  // namespace lumi
