#pragma once
// A Box2D body for an object: its Collider2D becomes the fixture. Dynamic bodies drive their
// object's transform; static and kinematic ones follow it. Stepped once per frame by the engine.
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/box2d_world.h"

namespace lumi {

class Rigidbody2D : public Component {
public:
    BodyType bodyType = BodyType::Dynamic;
    float density = 1, friction = 0.3f, restitution = 0;
    float gravityScale = 1, linearDamping = 0;

    void AddForce(Vec2 force);
    void SetVelocity(Vec2 velocity);
    Vec2 velocity() const;
    void SetBodyType(BodyType type);

    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeInfo<Rigidbody2D>& t);

    // The frame's physics step for every body of the world.
    static void StepAll(float dt);
    // A dynamic body still moving (Box2D has not put it to sleep).
    static bool AnyAwake();
    static PhysicsWorld& World();

private:
    void CreateBody();
    BodyId body_;
};

}  // namespace lumi
