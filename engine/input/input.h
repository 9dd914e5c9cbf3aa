#pragma once
// Input: touches with phases, the pointer, the accelerometer and the back key; the UI event system
// that delivers press / release / click / drag to the topmost collider under a finger; clickable items
// with template-bound methods; and the per-frame input update that finger-follow items subscribe to.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/platform/platform.h"

namespace lumi {

class Camera;

struct Touch {
    int fingerId = 0;
    Vec2 position;       // screen pixels, origin bottom left, y up
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// Callbacks keyed by their owner, so a subscriber can remove exactly its own.
class Callbacks {
public:
    void Add(const void* owner, std::function<void()> fn);
    void Remove(const void* owner);
    void Invoke();
    size_t Count() const { return entries_.size(); }

private:
    std::vector<std::pair<const void*, std::function<void()>>> entries_;
};

struct PointerEvent {
    int fingerId = 0;
    Vec2 position;         // screen
    Vec2 pressPosition;    // screen, where the finger went down
    Vec2 delta;            // screen, since the previous event
    Vec3 worldPosition;    // on the receiving object's plane
    Vec3 pressWorldPosition;  // where the finger went down, on the same plane: a drag begins only a few
                              // pixels later, and that travel belongs to the drag
    GameObject* target = nullptr;
};

// Components that want the UI event system's pointer events derive from this.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
};

// A clickable item. Template bindings ("Type.Method") are called by name and reach the method even when
// its component is disabled; code subscribes through the Callbacks.
class Clickable : public Component {
public:
    struct Binding {
        Ref<Component> target;
        const MethodInfo* method = nullptr;
        std::string argument;
    };
    std::vector<Binding> clickBindings, pressBindings, releaseBindings, upBindings;
    Callbacks OnClick, OnDown, OnUp, OnRelease;

    bool isPressed() const { return fingerId_ >= 0; }
    // Screen position of the touch currently on this item (the last one if none is).
    Vec2 touchPosition() const { return touchPosition_; }

    static void Describe(TypeInfo<Clickable>& t);

private:
    friend class Input;
    int fingerId_ = -1;
    Vec2 touchPosition_;
};

// The drag item: while pressed, the object follows the finger in its plane, keeping the grab offset.
class DragItem : public Component, public PointerHandler {
public:
    bool dragging = false;
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    static void Describe(TypeInfo<DragItem>& t);

private:
    Vec3 grabOffset_;
};

class Input {
public:
    static Input& Get();
    static constexpr float kShakeJolt = 2.5f;  // times the resting reading during a shake frame

    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    Vec2 mousePosition() const { return pointer_; }
    bool mouseDown() const { return pointerDown_; }
    Vec3 acceleration() const { return acceleration_; }
    bool shakeThisFrame() const { return shake_; }
    bool backPressed() const { return back_; }
    bool screenshotPressed() const { return screenshot_; }
    // Mouse wheel this frame in notches (positive away from the user), and where the pointer was.
    float wheel() const { return wheel_; }
    Vec2 wheelPosition() const { return wheelPosition_; }

    // Per-frame input update of the UI toolkit (after the events of the frame).
    Callbacks OnInputUpdate;

    // Frame step 1: platform samples → touches with phases (y flipped to y up).
    void Feed(const PlatformInput& raw, int screenHeight);
    // Frame step 2: hit tests and events, then the per-frame input update.
    void Dispatch(const Camera& world, const Camera& ui);
    // Settable accelerometer for tests and scripts.
    void OverrideAcceleration(bool on, Vec3 value = {0, 0, -1});

    void Reset();
    // While off (a room switch), a finger going down reaches no object; fingers already down carry on.
    void SetPressesEnabled(bool on) { pressesEnabled_ = on; }
    bool pressesEnabled() const { return pressesEnabled_; }
    // Raises the item's events of one kind by hand (play scripts' "item" helpers use real taps instead).
    static void RaiseBindings(const std::vector<Clickable::Binding>& bindings);

private:
    struct Press {
        Ref<GameObject> target;
        Vec2 start, last;
        bool dragging = false;
        Vec3 worldPressPos;
    };
    void Deliver(GameObject* target, const PointerEvent& e, void (PointerHandler::*fn)(const PointerEvent&));

    std::vector<Touch> touches_;
    std::map<int, Vec2> previous_;
    std::vector<std::pair<int, Vec2>> tapsToEnd_;  // went down and up within one frame: ends next frame
    std::map<int, Press> presses_;
    Vec2 pointer_;
    bool pointerDown_ = false;
    Vec3 acceleration_{0, 0, -1};
    bool accelOverride_ = false;
    Vec3 accelOverrideValue_{0, 0, -1};
    bool shake_ = false, back_ = false, screenshot_ = false;
    float wheel_ = 0;
    Vec2 wheelPosition_;
    bool pressesEnabled_ = true;
};

}  // namespace lumi
