/*
 * Projects a mask's four corners to an upright screen rectangle, and tests a point against the
 * enabled masks from an object up to its root. A turned mask therefore clips to the box around its
 * corners.
 */
#include "engine/render/rect_mask.h"

#include <algorithm>

#include "engine/render/camera.h"

namespace lumi {

ScreenRect ScreenRect::Intersect(const ScreenRect& o) const {
    ScreenRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    // Rectangles that do not meet collapse to zero size instead of a negative one.
    if (r.x1 < r.x0) r.x1 = r.x0;
    if (r.y1 < r.y0) r.y1 = r.y0;
    return r;
}

void RectMask::Describe(TypeInfo<RectMask>& t) {
    t.Field("size", &RectMask::size).Field("offset", &RectMask::offset).Field("frame", &RectMask::frame);
}

bool RectMask::OnScreen(const Camera& world, const Camera& ui, ScreenRect& out) const {
    const GameObject* f = frame ? frame.Get() : gameObject();
    if (!f) return false;
    const Camera& cam = f->OnUiLayer() ? ui : world;
    const Transform& t = f->transform();
    bool first = true;
    for (float sx : {-0.5f, 0.5f})
        for (float sy : {-0.5f, 0.5f}) {
            Vec3 w = t.TransformPoint({offset.x + sx * size.x, offset.y + sy * size.y, 0});
            // A single corner too close to the camera rejects the whole mask, as its projection
            // would be huge or meaningless.
            if (!cam.orthographic() && w.z - cam.z() < Camera::kNearPlane) return false;
            Vec3 s = cam.WorldToScreenPoint(w);
            // The first corner replaces whatever the caller left in out, which would otherwise
            // stretch the bounds.
            if (first) out = {s.x, s.y, s.x, s.y};
            out = {std::min(out.x0, s.x), std::min(out.y0, s.y), std::max(out.x1, s.x), std::max(out.y1, s.y)};
            first = false;
        }
    return true;
}

bool InsideMasks(const GameObject* o, Vec2 screen, const Camera& world, const Camera& ui) {
    for (; o; o = o->parent())
        for (auto* m : o->GetComponents<RectMask>()) {
            if (!m->enabled()) continue;
            ScreenRect r;
            if (!m->OnScreen(world, ui, r) || !r.Contains(screen)) return false;
        }
    return true;
}

}  // namespace lumi
