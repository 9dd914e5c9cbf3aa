#pragma once
// A clip rectangle: every drawable below the mask's object (itself included) is drawn only inside it,
// and a collider below it takes touches only there, so what a scroll view hides cannot be tapped.
// The rectangle is `size` around `offset` in the local plane of `frame` (the mask's own object when
// unset): a room can be clipped to another room's doorway as that doorway moves.
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

namespace lumi {

class Camera;

// Screen pixels, origin bottom left, y up.
struct ScreenRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    ScreenRect Intersect(const ScreenRect& o) const;
};

class RectMask : public Component {
public:
    Vec2 size{1, 1};
    Vec2 offset{0, 0};
    Ref<GameObject> frame;

    // The rectangle on screen (the bounds of its corners through the camera of the frame's layer);
    // false when the frame is gone or behind the camera.
    bool OnScreen(const Camera& world, const Camera& ui, ScreenRect& out) const;
    static void Describe(TypeInfo<RectMask>& t);
};

// Whether a screen point passes every enabled mask above `o` (and on it).
bool InsideMasks(const GameObject* o, Vec2 screen, const Camera& world, const Camera& ui);

}  // namespace lumi
