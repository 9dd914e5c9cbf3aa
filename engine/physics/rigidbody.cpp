/*
 * Gives each enabled Rigidbody2D a body in one shared PhysicsWorld and copies transforms both ways
 * around a step. OnEnable builds the body from the component's fields, the transform and the
 * object's colliders, then lists it for StepAll; OnDisable undoes both. Fields, scale and
 * colliders are read only while building, so a later change to them waits for the next rebuild.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"

namespace lumi {

namespace {
std::vector<Ref<Rigidbody2D>>& Bodies() {
    static std::vector<Ref<Rigidbody2D>> bodies;
    return bodies;
}
}  // namespace

PhysicsWorld& Rigidbody2D::World() {
    static PhysicsWorld world;
    return world;
}

void Rigidbody2D::Describe(TypeInfo<Rigidbody2D>& t) {
    RegisterEnum<BodyType>({{"static", BodyType::Static}, {"kinematic", BodyType::Kinematic}, {"dynamic", BodyType::Dynamic}});
    t.Field("bodyType", &Rigidbody2D::bodyType).Field("density", &Rigidbody2D::density)
        .Field("friction", &Rigidbody2D::friction).Field("restitution", &Rigidbody2D::restitution)
        .Field("gravityScale", &Rigidbody2D::gravityScale).Field("linearDamping", &Rigidbody2D::linearDamping);
}

void Rigidbody2D::CreateBody() {
    PhysicsWorld& w = World();
    Vec3 p = transform().position();
    body_ = w.CreateBody(bodyType, {p.x, p.y}, transform().eulerAngles().z * kDeg2Rad);
    w.SetGravityScale(body_, gravityScale);
    w.SetLinearDamping(body_, linearDamping);
    FixtureOptions o{density, friction, restitution, false};
    Vec3 s = transform().lossyScale();
    for (auto* c : gameObject()->GetComponents<Collider2D>()) {
        // The options are shared by all the object's fixtures; only the sensor flag changes per
        // collider.
        o.sensor = c->isTrigger;
        PhysVec2 centre{c->offset.x * s.x, c->offset.y * s.y};
        switch (c->shape) {
            case ColliderShape::Box:
                // Half sizes must be positive, while the centre keeps the sign of a mirrored
                // scale: at x scale -2, width 1 gives half width 1 and offset 1 gives centre -2.
                w.AddBox(body_, c->size.x * 0.5f * std::fabs(s.x), c->size.y * 0.5f * std::fabs(s.y), o, centre);
                break;
            case ColliderShape::Circle:
                // A circle cannot stretch into an ellipse, so the larger scale wins: radius 0.5 at
                // scale 2 by 1 becomes 1.
                w.AddCircle(body_, c->radius * std::max(std::fabs(s.x), std::fabs(s.y)), o, centre);
                break;
            case ColliderShape::Polygon: {
                std::vector<PhysVec2> pts;
                for (auto& q : c->points) pts.push_back({q.x * s.x, q.y * s.y});
                w.AddPolygon(body_, pts, o);
                break;
            }
        }
    }
}

void Rigidbody2D::OnEnable() {
    CreateBody();
    Bodies().push_back(this);
}

void Rigidbody2D::OnDisable() {
    World().DestroyBody(body_);
    body_ = {};
    std::erase_if(Bodies(), [this](const Ref<Rigidbody2D>& b) { return !b || b.Get() == this; });
}

void Rigidbody2D::AddForce(Vec2 f) { World().AddForce(body_, {f.x, f.y}); }
void Rigidbody2D::SetVelocity(Vec2 v) { World().SetLinearVelocity(body_, {v.x, v.y}); }
Vec2 Rigidbody2D::velocity() const {
    PhysVec2 v = World().GetLinearVelocity(body_);
    return {v.x, v.y};
}

// The type is stored first because CreateBody reads it; a disabled component picks it up in
// OnEnable. Velocity is not carried over to the new body, so set it afterwards.
void Rigidbody2D::SetBodyType(BodyType type) {
    if (type == bodyType) return;
    bodyType = type;
    if (!isActiveAndEnabled()) return;
    World().DestroyBody(body_);
    CreateBody();
}

void Rigidbody2D::StepAll(float dt) {
    auto& bodies = Bodies();
    // The loops below dereference every entry, so null ones must go first.
    std::erase_if(bodies, [](const Ref<Rigidbody2D>& b) { return !b; });
    if (bodies.empty()) return;
    PhysicsWorld& w = World();
    // Objects moved by code or tweens carry their bodies along.
    for (auto& b : bodies)
        if (b->bodyType != BodyType::Dynamic) {
            Vec3 p = b->transform().position();
            w.SetTransform(b->body_, {p.x, p.y}, b->transform().eulerAngles().z * kDeg2Rad);
        }
    w.Step(dt);
    for (auto& b : bodies)
        if (b->bodyType == BodyType::Dynamic) {
            PhysVec2 p = w.GetPosition(b->body_);
            Vec3 cur = b->transform().position();
            // The simulation is flat: z keeps its value, and rotation about x and y is reset to
            // zero.
            b->transform().SetPosition({p.x, p.y, cur.z});
            b->transform().SetEulerAngles({0, 0, w.GetAngle(b->body_) * kRad2Deg});
        }
}

// Tests for null itself, since destroyed bodies may not have been swept yet.
bool Rigidbody2D::AnyAwake() {
    for (auto& b : Bodies())
        if (b && b->bodyType == BodyType::Dynamic && b->isActiveAndEnabled() && World().IsAwake(b->body_)) return true;
    return false;
}

}  // namespace lumi
