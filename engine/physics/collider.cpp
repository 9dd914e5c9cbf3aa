/*
 * Keeps a list of colliders and finds those under a screen point or along a segment. Awake adds to
 * the list; destroyed colliders turn into null entries, which All and Awake sweep out. HitTestAll
 * projects the screen point onto each collider's plane, asks ContainsWorld and sorts the hits, and
 * HitTest takes the first. LineCast needs no camera and feeds ContainsWorld points along the
 * segment.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/rect_mask.h"
#include "engine/render/sprite_renderer.h"

namespace lumi {

namespace {
std::vector<Ref<Collider2D>>& Registry() {
    static std::vector<Ref<Collider2D>> all;
    return all;
}

// Even-odd test: each edge crossed by a ray from p towards larger x flips the result. The y
// comparison skips horizontal edges, so the divisor is never zero. In the square (0,0) to (2,2),
// the ray from (1,1) crosses only the edge at x = 2: one flip, inside.
bool InPolygon(const std::vector<Vec2>& poly, Vec2 p) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            inside = !inside;
    }
    return inside;
}

// One enabled group that is non-blocking or non-interactable, on the object or an ancestor, rules
// the collider out.
bool Raycastable(const Collider2D* c) {
    if (!c->isActiveAndEnabled()) return false;
    for (const GameObject* o = c->gameObject(); o; o = o->parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->isActiveAndEnabled() && (!g->blocksRaycasts || !g->interactable))
            return false;
    return true;
}
}  // namespace

// Returns the registry itself, so creating a collider while looping over it can invalidate the
// loop.
const std::vector<Ref<Collider2D>>& Collider2D::All() {
    std::erase_if(Registry(), [](const Ref<Collider2D>& c) { return !c; });
    return Registry();
}

void Collider2D::Describe(TypeInfo<Collider2D>& t) {
    t.Field("size", &Collider2D::size).Field("radius", &Collider2D::radius).Field("offset", &Collider2D::offset)
        .Field("points", &Collider2D::points).Field("isTrigger", &Collider2D::isTrigger);
}

void Collider2D::Awake() {
    // Destroyed colliders leave null entries; sweep them now and then so the list stays the size of
    // the live set even when nothing hit-tests.
    static size_t swept = 0;
    auto& all = Registry();
    // Waiting for the list to double keeps Awake cheap on average: the first sweep comes at 256
    // entries and, if 100 survive, the next at 456.
    if (all.size() >= 2 * swept + 256) {
        std::erase_if(all, [](const Ref<Collider2D>& c) { return !c; });
        swept = all.size();
    }
    all.push_back(this);
}

// Nothing to do: the registry drops null entries when it is next read. Erasing here made destroying
// a room quadratic in its colliders.
void Collider2D::OnDestroy() {}

bool Collider2D::ContainsWorld(Vec3 world) const {
    // Scaled to nothing it covers nothing (the inverse would map every point onto its centre).
    Vec3 scale = transform().lossyScale();
    if (scale.x == 0 || scale.y == 0) return false;
    Vec3 l = transform().InverseTransformPoint(world);
    // Rotation and scale are already undone here, so the shape's own sizes apply; box and circle
    // edges count as inside.
    Vec2 p{l.x - offset.x, l.y - offset.y};
    switch (shape) {
        case ColliderShape::Box: return std::fabs(p.x) <= size.x * 0.5f && std::fabs(p.y) <= size.y * 0.5f;
        case ColliderShape::Circle: return p.x * p.x + p.y * p.y <= radius * radius;
        case ColliderShape::Polygon: return points.size() >= 3 && InPolygon(points, p);
    }
    return false;
}

namespace {
// Local centre and half size of the shape, offset included (a polygon's points are offset too).
void LocalBox(const Collider2D& c, Vec2& centre, Vec2& half) {
    centre = c.offset;
    half = c.shape == ColliderShape::Circle ? Vec2{c.radius, c.radius} : Vec2{c.size.x * 0.5f, c.size.y * 0.5f};
    // Points spanning (0,0) to (4,2) with offset (1,0) give centre (3,1) and half size (2,1).
    // Without points the box from size stays.
    if (c.shape == ColliderShape::Polygon && !c.points.empty()) {
        Vec2 lo = c.points[0], hi = c.points[0];
        for (auto& p : c.points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        centre = c.offset + (lo + hi) * 0.5f;
        half = (hi - lo) * 0.5f;
    }
}
}  // namespace

Vec3 Collider2D::BoundsCenter() const {
    Vec2 centre, half;
    LocalBox(*this, centre, half);
    return transform().TransformPoint({centre.x, centre.y, 0});
}

Vec2 Collider2D::BoundsExtents() const {
    Vec3 s = transform().lossyScale();
    Vec2 centre, half;
    LocalBox(*this, centre, half);
    // Rotated boxes: bounds of the rotated rectangle.
    float a = transform().eulerAngles().z * kDeg2Rad;
    float c = std::fabs(std::cos(a)), sn = std::fabs(std::sin(a));
    // Half sizes 2 by 1 turned 90 degrees become 1 by 2; absolute values keep mirrored scales from
    // giving negative extents.
    float hx = half.x * std::fabs(s.x), hy = half.y * std::fabs(s.y);
    return {hx * c + hy * sn, hx * sn + hy * c};
}

namespace {
struct Candidate {
    RaycastHit hit;
    bool ui;
    float z;
    int order;
    size_t index;
};
}  // namespace

std::vector<RaycastHit> HitTestAll(Vec2 screen, const Camera& world, const Camera& ui) {
    std::vector<Candidate> found;
    const auto& all = Collider2D::All();
    for (size_t i = 0; i < all.size(); ++i) {
        Collider2D* c = all[i].Get();
        if (!c || !Raycastable(c)) continue;
        bool onUi = c->gameObject()->OnUiLayer();
        const Camera& cam = onUi ? ui : world;
        Vec3 pos = c->transform().position();
        float depth = pos.z - cam.z();
        if (!cam.orthographic() && depth < Camera::kNearPlane) continue;
        Vec3 p = cam.ScreenToWorldPoint({screen.x, screen.y, depth});
        if (!c->ContainsWorld(p) || !InsideMasks(c->gameObject(), screen, world, ui)) continue;
        auto* sprite = c->GetComponent<SpriteRenderer>();
        found.push_back({{c, p}, onUi, pos.z, sprite ? sprite->sortingOrder : 0, i});
    }
    // The index is unique, so no two candidates tie and the order is repeatable although std::sort
    // is not stable.
    std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        if (a.ui != b.ui) return a.ui;
        if (long long za = DepthKey(a.z), zb = DepthKey(b.z); za != zb) return za < zb;
        if (a.order != b.order) return a.order > b.order;
        return a.index > b.index;  // later-created on top, like drawing order
    });
    std::vector<RaycastHit> out;
    for (auto& f : found) out.push_back(f.hit);
    return out;
}

RaycastHit HitTest(Vec2 screen, const Camera& world, const Camera& ui) {
    auto all = HitTestAll(screen, world, ui);
    return all.empty() ? RaycastHit{} : all.front();
}

// The hit sample nearest to from wins, then the earliest collider in the list. Triggers count;
// canvas groups and masks are not consulted.
RaycastHit LineCast(Vec2 from, Vec2 to, const GameObject* ignore) {
    Vec2 d = to - from;
    // Samples lie about 0.02 units apart: 3 units take about 150 steps. The minimum of 2 avoids
    // dividing by zero when both ends coincide.
    int steps = std::max(2, static_cast<int>(d.Length() / 0.02f));
    for (int i = 0; i <= steps; ++i) {
        Vec2 p = from + d * (static_cast<float>(i) / steps);
        for (auto& ref : Collider2D::All()) {
            Collider2D* c = ref.Get();
            if (!c || !c->isActiveAndEnabled() || c->gameObject() == ignore || c->gameObject()->OnUiLayer()) continue;
            Vec3 on{p.x, p.y, c->transform().position().z};
            if (c->ContainsWorld(on)) return {c, on};
        }
    }
    return {};
}

}  // namespace lumi
