#pragma once
// Rigid-body physics for puzzles that need it (rolling balls, falling objects), backed by Box2D. Box2D
// stays out of this header; bodies are reached through generation-checked handles so a stale id held by
// game code after DestroyBody reads as invalid instead of touching freed memory.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace lumi {

struct PhysVec2 {
    float x = 0, y = 0;
};

enum class BodyType { Static, Kinematic, Dynamic };

struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a body, so a default BodyId is invalid
    bool operator==(const BodyId&) const = default;
};

struct FixtureOptions {
    float density = 1.0f;
    float friction = 0.3f;
    float restitution = 0.0f;
    bool sensor = false;  // detects overlap, never collides
};

struct RayHit {
    BodyId body;
    PhysVec2 point;
    PhysVec2 normal;
    float fraction = 0;  // 0 at `from`, 1 at `to`
};

class PhysicsWorld {
public:
    static constexpr float STEP = 1.0f / 60.0f;
    static constexpr int MAX_STEPS_PER_CALL = 8;  // a long stall is dropped rather than replayed

    explicit PhysicsWorld(PhysVec2 gravity = {0, -9.8f});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void SetGravity(PhysVec2 gravity);
    PhysVec2 Gravity() const;

    BodyId CreateBody(BodyType type, PhysVec2 position, float angle = 0);
    bool IsValid(BodyId body) const;
    bool DestroyBody(BodyId body);  // false for an invalid id
    int BodyCount() const;

    // Fixtures; false for an invalid id or a bad shape (non-positive size, fewer than 3 or more than 8
    // points, a degenerate polygon). Polygons are made convex (their hull is used).
    bool AddBox(BodyId body, float halfWidth, float halfHeight, const FixtureOptions& options = {},
                PhysVec2 centre = {}, float angle = 0);
    bool AddCircle(BodyId body, float radius, const FixtureOptions& options = {}, PhysVec2 centre = {});
    bool AddPolygon(BodyId body, const std::vector<PhysVec2>& points, const FixtureOptions& options = {});

    // Acts over every sub-step of the next Step that advances time, then is cleared.
    void AddForce(BodyId body, PhysVec2 force);
    void SetLinearVelocity(BodyId body, PhysVec2 velocity);
    // How much of the world's gravity pulls the body (0: none, as for a ball on a table seen from
    // above), and how quickly its speed dies away.
    void SetGravityScale(BodyId body, float scale);
    void SetLinearDamping(BodyId body, float damping);
    PhysVec2 GetLinearVelocity(BodyId body) const;
    PhysVec2 GetPosition(BodyId body) const;  // {0, 0} for an invalid id
    float GetAngle(BodyId body) const;        // radians
    void SetTransform(BodyId body, PhysVec2 position, float angle);
    bool IsAwake(BodyId body) const;

    // Advances by dt in fixed STEP sub-steps; the remainder carries over to the next call.
    void Step(float dt);

    // First fixture along the segment; sensors are skipped unless asked for.
    std::optional<RayHit> RayCast(PhysVec2 from, PhysVec2 to, bool includeSensors = false) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumi
