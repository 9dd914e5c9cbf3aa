#pragma once
// 2D colliders: shapes in the object's local plane, hit-tested through the object's transform.
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

namespace lumi {

class Camera;

enum class ColliderShape { Box, Circle, Polygon };

class Collider2D : public Component {
public:
    ColliderShape shape = ColliderShape::Box;
    Vec2 size{1, 1};        // box
    float radius = 0.5f;    // circle
    std::vector<Vec2> points;  // polygon, local, moved by the offset like the other shapes
    Vec2 offset{0, 0};
    bool isTrigger = false;

    // Whether a world point (on the object's plane) lies inside.
    bool ContainsWorld(Vec3 world) const;
    // World-space axis-aligned bounds: centre and half extents.
    Vec3 BoundsCenter() const;
    Vec2 BoundsExtents() const;

    void Awake() override;
    void OnDestroy() override;
    static void Describe(TypeInfo<Collider2D>& t);

    static const std::vector<Ref<Collider2D>>& All();
};

struct RaycastHit {
    Collider2D* collider = nullptr;
    Vec3 point;
};

// The collider a screen point hits: UI layer first, then the nearest world plane; ties by sprite
// sorting order (higher first). Disabled colliders, inactive objects and canvas groups that do not
// block raycasts are skipped.
RaycastHit HitTest(Vec2 screen, const Camera& world, const Camera& ui);
// Every collider under the point, topmost first.
std::vector<RaycastHit> HitTestAll(Vec2 screen, const Camera& world, const Camera& ui);
// First collider a world-space segment crosses (sampled along the segment, in the xy plane).
RaycastHit LineCast(Vec2 from, Vec2 to, const GameObject* ignore = nullptr);

}  // namespace lumi
