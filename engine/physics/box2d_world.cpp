/*
 * Box2D bodies are wrapped behind index-and-generation handles. Calls taking a BodyId go through
 * Impl::Find, which turns a stale id into null, so setters do nothing and getters return zeros.
 * Shapes are checked before Box2D sees them, because it asserts on bad geometry. Step cuts frame
 * time into fixed sub-steps, and RayCast maps a hit fixture back to its handle through the slot
 * index kept in the body's user data.
 */
#include "engine/physics/box2d_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace lumi {
namespace {

b2Vec2 ToB2(PhysVec2 v) { return {v.x, v.y}; }
PhysVec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

b2BodyType ToB2(BodyType type) {
    switch (type) {
        case BodyType::Static: return b2_staticBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Dynamic: return b2_dynamicBody;
    }
    return b2_staticBody;
}

bool Finite(PhysVec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Twice the signed area of triangle o, a, b: positive for a left turn, zero when the points lie on
// a line.
float Cross(PhysVec2 o, PhysVec2 a, PhysVec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Box2D asserts on a hull it cannot build, so the hull is checked here first: at least three corners
// further apart than Box2D's weld distance and a real area.
bool UsableHull(std::vector<PhysVec2> points) {
    // The hull walk below needs points ordered by x, then y.
    std::sort(points.begin(), points.end(), [](PhysVec2 a, PhysVec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<PhysVec2> hull(points.size() * 2);
    size_t k = 0;
    // Builds the lower chain from left to right, dropping the last point while it makes no left
    // turn. Duplicates and points along a straight edge go too.
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // Builds the upper chain from right to left. The limit t keeps it from popping the lower
    // chain, and the test i-- > 0 ends the unsigned count after index 0. The points must not be
    // empty, which AddPolygon ensures.
    for (size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // A triangle gives k = 4, while three points on a line end with k = 3.
    if (k < 4) return false;  // the closing point repeats the first
    float area = 0;
    const float weld = 0.5f * b2_linearSlop;
    int corners = 0;
    for (size_t i = 0; i + 1 < k; ++i) {
        // Sums twice the area: (0, 0), (1, 0), (0, 1) add up to 1, halved to 0.5 below.
        area += Cross({0, 0}, hull[i], hull[i + 1]);
        float dx = hull[i + 1].x - hull[i].x, dy = hull[i + 1].y - hull[i].y;
        if (dx * dx + dy * dy > weld * weld) ++corners;
    }
    return corners >= 3 && area * 0.5f > 10.0f * b2_epsilon;
}

}  // namespace

struct PhysicsWorld::Impl {
    // The body is null while the slot is free; the generation outlives it and tells successive
    // users of the slot apart.
    struct Slot {
        b2Body* body = nullptr;
        uint32_t generation = 1;
    };

    b2World world;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    // Seconds passed to Step but not simulated yet.
    float carry = 0;
    int count = 0;

    // Automatic clearing would drop forces after the first sub-step; Step clears them itself once
    // all have run.
    explicit Impl(PhysVec2 gravity) : world(ToB2(gravity)) { world.SetAutoClearForces(false); }

    b2Body* Find(BodyId id) const {
        if (id.index >= slots.size()) return nullptr;
        const Slot& slot = slots[id.index];
        // If id {0, 1} is destroyed and its slot reused as {0, 2}, the old id no longer matches
        // and gives null.
        return slot.generation == id.generation ? slot.body : nullptr;
    }

    bool AddFixture(BodyId id, const b2Shape& shape, const FixtureOptions& options) {
        b2Body* body = Find(id);
        if (!body || !std::isfinite(options.density) || options.density < 0) return false;
        b2FixtureDef def;
        def.shape = &shape;
        def.density = options.density;
        def.friction = options.friction;
        def.restitution = options.restitution;
        def.isSensor = options.sensor;
        // Box2D clones the shape, so the callers' local shapes may go out of scope.
        body->CreateFixture(&def);
        return true;
    }
};

PhysicsWorld::PhysicsWorld(PhysVec2 gravity) : impl_(std::make_unique<Impl>(gravity)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(PhysVec2 gravity) { impl_->world.SetGravity(ToB2(gravity)); }
PhysVec2 PhysicsWorld::Gravity() const { return FromB2(impl_->world.GetGravity()); }

BodyId PhysicsWorld::CreateBody(BodyType type, PhysVec2 position, float angle) {
    uint32_t index;
    // Reuses the slot freed last before growing the array.
    if (!impl_->freeSlots.empty()) {
        index = impl_->freeSlots.back();
        impl_->freeSlots.pop_back();
    } else {
        index = uint32_t(impl_->slots.size());
        impl_->slots.emplace_back();
    }
    b2BodyDef def;
    def.type = ToB2(type);
    def.position = ToB2(position);
    def.angle = angle;
    // Lets RayCast get from a Box2D body back to its slot.
    def.userData.pointer = index;
    // Taken after the array has grown, since growth moves the slots.
    Impl::Slot& slot = impl_->slots[index];
    slot.body = impl_->world.CreateBody(&def);
    ++impl_->count;
    return {index, slot.generation};
}

bool PhysicsWorld::IsValid(BodyId body) const { return impl_->Find(body) != nullptr; }

bool PhysicsWorld::DestroyBody(BodyId id) {
    b2Body* body = impl_->Find(id);
    if (!body) return false;
    // Box2D destroys the body's fixtures along with it.
    impl_->world.DestroyBody(body);
    Impl::Slot& slot = impl_->slots[id.index];
    slot.body = nullptr;
    // Makes every id handed out for this body stale. Zero is skipped on wrap-around because it
    // marks an invalid id.
    if (++slot.generation == 0) slot.generation = 1;
    impl_->freeSlots.push_back(id.index);
    --impl_->count;
    return true;
}

int PhysicsWorld::BodyCount() const { return impl_->count; }

bool PhysicsWorld::AddBox(BodyId body, float halfWidth, float halfHeight, const FixtureOptions& options,
                          PhysVec2 centre, float angle) {
    // Written as a negated "greater than" so NaN is rejected too. The lower limit is Box2D's slop,
    // not zero.
    if (!(halfWidth > b2_linearSlop && halfHeight > b2_linearSlop) || !std::isfinite(halfWidth) ||
        !std::isfinite(halfHeight) || !Finite(centre))
        return false;
    b2PolygonShape shape;
    shape.SetAsBox(halfWidth, halfHeight, ToB2(centre), angle);
    return impl_->AddFixture(body, shape, options);
}

bool PhysicsWorld::AddCircle(BodyId body, float radius, const FixtureOptions& options, PhysVec2 centre) {
    if (!(radius > 0) || !std::isfinite(radius) || !Finite(centre)) return false;
    b2CircleShape shape;
    shape.m_radius = radius;
    shape.m_p = ToB2(centre);
    return impl_->AddFixture(body, shape, options);
}

bool PhysicsWorld::AddPolygon(BodyId body, const std::vector<PhysVec2>& points, const FixtureOptions& options) {
    if (points.size() < 3 || points.size() > size_t(b2_maxPolygonVertices)) return false;
    // Finite is tested before UsableHull, because NaN would break the ordering its sort relies on.
    if (!std::all_of(points.begin(), points.end(), Finite) || !UsableHull(points)) return false;
    std::vector<b2Vec2> vertices;
    for (PhysVec2 p : points) vertices.push_back(ToB2(p));
    b2PolygonShape shape;
    // Set computes the hull itself, so the points may come in any order and inner ones are
    // dropped.
    shape.Set(vertices.data(), int32(vertices.size()));
    return impl_->AddFixture(body, shape, options);
}

void PhysicsWorld::AddForce(BodyId id, PhysVec2 force) {
    // The true wakes a sleeping body, which would otherwise ignore the force.
    if (b2Body* body = impl_->Find(id)) body->ApplyForceToCenter(ToB2(force), true);
}

void PhysicsWorld::SetLinearVelocity(BodyId id, PhysVec2 velocity) {
    if (b2Body* body = impl_->Find(id)) body->SetLinearVelocity(ToB2(velocity));
}

void PhysicsWorld::SetGravityScale(BodyId id, float scale) {
    if (b2Body* body = impl_->Find(id)) body->SetGravityScale(scale);
}

void PhysicsWorld::SetLinearDamping(BodyId id, float damping) {
    if (b2Body* body = impl_->Find(id)) body->SetLinearDamping(damping);
}

PhysVec2 PhysicsWorld::GetLinearVelocity(BodyId id) const {
    b2Body* body = impl_->Find(id);
    // An invalid id looks like a body at rest; IsValid tells them apart.
    return body ? FromB2(body->GetLinearVelocity()) : PhysVec2{};
}

PhysVec2 PhysicsWorld::GetPosition(BodyId id) const {
    b2Body* body = impl_->Find(id);
    return body ? FromB2(body->GetPosition()) : PhysVec2{};
}

float PhysicsWorld::GetAngle(BodyId id) const {
    b2Body* body = impl_->Find(id);
    return body ? body->GetAngle() : 0.0f;
}

void PhysicsWorld::SetTransform(BodyId id, PhysVec2 position, float angle) {
    b2Body* body = impl_->Find(id);
    if (!body || !Finite(position) || !std::isfinite(angle)) return;
    body->SetTransform(ToB2(position), angle);
    // Box2D's SetTransform does not wake the body, so one asleep would hang at its new place.
    body->SetAwake(true);
}

bool PhysicsWorld::IsAwake(BodyId id) const {
    b2Body* body = impl_->Find(id);
    return body && body->IsAwake();
}

void PhysicsWorld::Step(float dt) {
    // Zero, negative, NaN and infinite times leave the world and the carry untouched.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    impl_->carry += dt;
    int steps = 0;
    // A dt of 0.04 from an empty carry runs two sub-steps and keeps about 0.0067 seconds.
    while (impl_->carry >= STEP && steps < MAX_STEPS_PER_CALL) {
        // 8 velocity and 3 position iterations for the solver.
        impl_->world.Step(STEP, 8, 3);
        impl_->carry -= STEP;
        ++steps;
    }
    // A dt of 0.5 runs 8 sub-steps, about 0.133 seconds; the remaining 0.367 is cut to one STEP,
    // so the backlog does not spill into later calls.
    if (steps == MAX_STEPS_PER_CALL) impl_->carry = std::min(impl_->carry, STEP);
    // When dt was too short for a sub-step, forces stay in place for the next call.
    if (steps > 0) impl_->world.ClearForces();
}

std::optional<RayHit> PhysicsWorld::RayCast(PhysVec2 from, PhysVec2 to, bool includeSensors) const {
    struct Closest : b2RayCastCallback {
        const Impl* impl = nullptr;
        bool sensors = false;
        std::optional<RayHit> hit;
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
            // Returning -1 tells Box2D to ignore this fixture and carry on.
            if (fixture->IsSensor() && !sensors) return -1;  // look through it
            uint32_t index = uint32_t(fixture->GetBody()->GetUserData().pointer);
            hit = RayHit{{index, impl->slots[index].generation}, FromB2(point), FromB2(normal), fraction};
            // Box2D reports fixtures in no fixed order; returning the fraction shortens the ray to
            // this hit, so the last one stored is the nearest.
            return fraction;  // only something nearer can replace it
        }
    };
    float dx = to.x - from.x, dy = to.y - from.y;
    // Box2D asserts on a ray of zero length, so equal end points count as no hit.
    if (!Finite(from) || !Finite(to) || dx * dx + dy * dy <= 0) return std::nullopt;
    Closest callback;
    callback.impl = impl_.get();
    callback.sensors = includeSensors;
    impl_->world.RayCast(&callback, ToB2(from), ToB2(to));
    return callback.hit;
}

}  // namespace lumi
