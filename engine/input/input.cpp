/*
 * Turns raw platform touches into touches with phases, then into press, drag, release and click
 * events on scene objects. Feed must run first, as it rebuilds the touch list that Dispatch walks.
 * Dispatch hit-tests each new finger and keeps the receiving object in presses_ until the finger
 * lifts, so later events go to the object first pressed, wherever the finger is. On a press or
 * release, template bindings run before the matching code callbacks, and pointer handlers come
 * after both.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"

namespace lumi {

constexpr float kDragThresholdPixels = 6;

void Callbacks::Add(const void* owner, std::function<void()> fn) { entries_.emplace_back(owner, std::move(fn)); }

void Callbacks::Remove(const void* owner) {
    std::erase_if(entries_, [&](auto& e) { return e.first == owner; });
}

void Callbacks::Invoke() {
    // A callback may unsubscribe itself or others; walk a copy.
    auto copy = entries_;
    // The live list is asked before each call, so an entry whose owner was removed by an earlier
    // callback is skipped, and one added during the walk first runs at the next Invoke.
    for (auto& entry : copy) {
        const void* owner = entry.first;  // named, not a structured binding: clang 14 cannot capture those
        bool still = std::any_of(entries_.begin(), entries_.end(), [&](auto& e) { return e.first == owner; });
        if (still) Guarded("input callback", entry.second);
    }
}

void Clickable::Describe(TypeInfo<Clickable>&) {}

void DragItem::Describe(TypeInfo<DragItem>& t) { t.Field("dragging", &DragItem::dragging); }

void DragItem::OnPointerDown(const PointerEvent& e) {
    if (!enabled()) return;
    dragging = true;
    Vec3 p = transform().position();
    // The offset keeps the object from jumping to the finger: with the object at x 10 and the
    // finger at x 9 it is 1, so a finger moved to x 12 puts the object at x 13.
    grabOffset_ = {p.x - e.worldPosition.x, p.y - e.worldPosition.y, 0};
}

void DragItem::OnDrag(const PointerEvent& e) {
    if (!dragging || !enabled()) return;
    Vec3 p = transform().position();
    transform().SetPosition({e.worldPosition.x + grabOffset_.x, e.worldPosition.y + grabOffset_.y, p.z});
}

void DragItem::OnPointerUp(const PointerEvent&) { dragging = false; }

Input& Input::Get() {
    static Input input;
    return input;
}

void Input::Reset() {
    touches_.clear();
    previous_.clear();
    presses_.clear();
    tapsToEnd_.clear();
    pointerDown_ = false;
    wheel_ = 0;
    accelOverride_ = false;
    acceleration_ = {0, 0, -1};
    pressesEnabled_ = true;
    // Subscribers are dropped without notice, so code that needs the update must Add itself again
    // after a reset.
    OnInputUpdate = Callbacks{};
}

void Input::OverrideAcceleration(bool on, Vec3 value) {
    accelOverride_ = on;
    accelOverrideValue_ = value;
}

void Input::Feed(const PlatformInput& raw, int screenHeight) {
    touches_.clear();
    // Quick taps from the frame before end now, ahead of anything new on the same finger.
    for (auto& [id, pos] : tapsToEnd_) touches_.push_back({id, pos, {0, 0}, TouchPhase::Ended});
    tapsToEnd_.clear();
    std::map<int, Vec2> now;
    std::vector<int> endedNow;  // a finger lifted and put down again within the frame begins anew
    for (const RawTouch& r : raw.touches) {
        Vec2 pos{r.x, screenHeight - r.y};
        Touch t;
        t.fingerId = r.id;
        t.position = pos;
        auto prev = previous_.find(r.id);
        // previous_ changes only after the loop, so endedNow is what tells that a held finger was
        // already lifted: samples up then down give Ended, then Began.
        bool seen = prev != previous_.end() && std::find(endedNow.begin(), endedNow.end(), r.id) == endedNow.end();
        if (!r.down && !seen) {
            // Down and up between two frames (a quick click or tap): down now, up on the next frame,
            // so it presses and clicks like any other.
            t.phase = TouchPhase::Began;
            tapsToEnd_.emplace_back(r.id, pos);
        } else if (!r.down) {
            t.phase = TouchPhase::Ended;
            t.deltaPosition = pos - prev->second;
            endedNow.push_back(r.id);
        } else if (!seen) {
            t.phase = TouchPhase::Began;
            now[r.id] = pos;
        } else {
            t.deltaPosition = pos - prev->second;
            t.phase = (t.deltaPosition.x != 0 || t.deltaPosition.y != 0) ? TouchPhase::Moved : TouchPhase::Stationary;
            now[r.id] = pos;
        }
        touches_.push_back(t);
    }
    // Holds only fingers still down. Lifted fingers and quick taps are left out, so the same id
    // starts with Began next time.
    previous_ = std::move(now);
    if (!touches_.empty()) {
        pointer_ = touches_.front().position;
        pointerDown_ = touches_.front().phase != TouchPhase::Ended;
    } else {
        pointerDown_ = false;
    }
    acceleration_ = accelOverride_ ? accelOverrideValue_ : Vec3{raw.tiltX, raw.tiltY, raw.tiltZ};
    shake_ = raw.shake;
    // A shake key press is a jolt: the reading swells along gravity for that frame, as a phone's would.
    if (shake_) acceleration_ = acceleration_ * kShakeJolt;
    back_ = raw.back;
    screenshot_ = raw.screenshot;
    wheel_ = raw.wheel;
    wheelPosition_ = {raw.wheelX, screenHeight - raw.wheelY};
}

void Input::RaiseBindings(const std::vector<Clickable::Binding>& bindings) {
    for (auto& b : bindings)
        if (Component* c = b.target.Get()) Guarded(b.method->name.c_str(), [&] { b.method->call(c, b.argument); });
}

// `fn` picks the event to send. Handlers are found by a cast because PointerHandler is not itself
// a Component, and each one's state is checked just before its call, so a handler disabled by an
// earlier one gets nothing.
void Input::Deliver(GameObject* target, const PointerEvent& e, void (PointerHandler::*fn)(const PointerEvent&)) {
    if (!target) return;
    for (auto* h : target->GetComponents<Component>()) {
        auto* handler = dynamic_cast<PointerHandler*>(h);
        if (handler && h->isActiveAndEnabled()) Guarded("pointer event", [&] { (handler->*fn)(e); });
    }
}

namespace {
// Like mobile engines, a touch on a part with no handler of its own goes to the nearest parent that
// has one (a clickable item or a pointer handler).
GameObject* Receiver(Collider2D* hit) {
    if (!hit) return nullptr;
    for (GameObject* o = hit->gameObject(); o; o = o->parent()) {
        if (o->GetComponent<Clickable>()) return o;
        for (auto& c : o->components())
            if (dynamic_cast<PointerHandler*>(c.get())) return o;
    }
    // With no handler up the chain the hit object itself is the target, so the finger stays tied
    // to it and does not pick up another item by sliding.
    return hit->gameObject();
}
}  // namespace

void Input::Dispatch(const Camera& world, const Camera& ui) {
    auto planePoint = [&](GameObject* target, Vec2 screen) {
        const Camera& cam = target->OnUiLayer() ? ui : world;
        return cam.ScreenToWorldPoint({screen.x, screen.y, target->transform().position().z - cam.z()});
    };
    for (const Touch& t : touches_) {
        if (t.phase == TouchPhase::Began) {
            if (!pressesEnabled_) continue;
            RaycastHit hit = HitTest(t.position, world, ui);
            Press press{Receiver(hit.collider), t.position, t.position, false, hit.point};
            // Stored even when nothing was hit: the empty target makes this finger's later touches
            // do nothing until Ended removes the entry.
            presses_[t.fingerId] = press;
            GameObject* target = press.target.Get();
            if (!target) continue;
            PointerEvent e{t.fingerId, t.position, t.position, {0, 0}, hit.point, hit.point, target};
            if (auto* item = target->GetComponent<Clickable>(); item && item->isActiveAndEnabled()) {
                item->fingerId_ = t.fingerId;
                item->touchPosition_ = t.position;
                RaiseBindings(item->pressBindings);
                item->OnDown.Invoke();
            }
            // The bindings or OnDown may have destroyed the object, so the reference is asked
            // again before the raw pointer is used.
            if (target == press.target.Get()) Deliver(target, e, &PointerHandler::OnPointerDown);
            continue;
        }
        auto it = presses_.find(t.fingerId);
        if (it == presses_.end()) continue;
        Press& press = it->second;
        GameObject* target = press.target.Get();
        if (!target) {
            if (t.phase == TouchPhase::Ended) presses_.erase(it);
            continue;
        }
        if (auto* item = target->GetComponent<Clickable>(); item && item->fingerId_ == t.fingerId)
            item->touchPosition_ = t.position;
        PointerEvent e{t.fingerId, t.position, press.start, t.position - press.last, planePoint(target, t.position),
                       planePoint(target, press.start), target};
        press.last = t.position;
        if (t.phase == TouchPhase::Moved) {
            // After a press at (100, 100), a move to (103, 104) is 5 pixels and stays a press; one
            // to (106, 100) is 6 and begins the drag, with OnDrag following in the same step.
            if (!press.dragging && (t.position - press.start).Length() >= kDragThresholdPixels) {
                press.dragging = true;
                Deliver(target, e, &PointerHandler::OnBeginDrag);
            }
            if (press.dragging) Deliver(target, e, &PointerHandler::OnDrag);
        } else if (t.phase == TouchPhase::Ended) {
            Ref<GameObject> keep(target);
            RaycastHit over = HitTest(t.position, world, ui);
            bool overSame = over.collider && Receiver(over.collider) == target;
            // The item belongs to the last finger that pressed it. If finger 1 pressed after
            // finger 0, lifting 0 raises nothing here, and lifting 1 does.
            if (auto* item = target->GetComponent<Clickable>(); item && item->fingerId_ == t.fingerId) {
                item->fingerId_ = -1;
                Ref<Clickable> itemRef(item);
                // The order is up, release, click. Up and click need the finger to end over the
                // same receiver; release comes either way. The reference is checked between steps
                // because a callback may destroy the item.
                if (overSame) {
                    RaiseBindings(item->upBindings);
                    if (itemRef) itemRef->OnUp.Invoke();
                }
                if (itemRef) RaiseBindings(itemRef->releaseBindings);
                if (itemRef) itemRef->OnRelease.Invoke();
                if (overSame && itemRef && itemRef->isActiveAndEnabled()) {
                    RaiseBindings(itemRef->clickBindings);
                    if (itemRef) itemRef->OnClick.Invoke();
                }
            }
            if (keep) Deliver(keep.Get(), e, &PointerHandler::OnPointerUp);
            if (keep && press.dragging) Deliver(keep.Get(), e, &PointerHandler::OnEndDrag);
            // Handlers get no click after a drag, unlike the Clickable above, whose click does not
            // look at dragging.
            if (keep && overSame && !press.dragging) Deliver(keep.Get(), e, &PointerHandler::OnPointerClick);
            presses_.erase(t.fingerId);
        }
    }
    OnInputUpdate.Invoke();
}

}  // namespace lumi
