/*
 * Drives a PhysicsWorld through its public calls and reads back positions, velocities, sleep state
 * and ray hits. Every test starts from the FloorWorld fixture, so its static floor is already a
 * body in each world. Bodies are reached through BodyId values, and calls given a stale or default
 * id are refused or ignored. Step cuts time into sub-steps of 1/60 s and carries the remainder to
 * the next call, so the motion tests reckon in whole sub-steps.
 */
#include <gtest/gtest.h>

#include "engine/physics/box2d_world.h"

namespace lumi {
namespace {

// A 20 m wide floor whose top is at y = 0.
class FloorWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // AddBox takes half extents: a half-height of 0.5 around y = -0.5 spans -1 to 0, and a
        // half-width of 10 gives the 20 m.
        floor_ = world_.CreateBody(BodyType::Static, {0, -0.5f});
        ASSERT_TRUE(world_.AddBox(floor_, 10, 0.5f));
    }
    void Run(float seconds) {
        // Short steps matter here, because one long Step is capped at MAX_STEPS_PER_CALL sub-steps
        // and would fall short of the time asked for.
        for (float t = 0; t < seconds; t += 1.0f / 30) world_.Step(1.0f / 30);
    }

    PhysicsWorld world_;
    BodyId floor_;
};

TEST_F(FloorWorld, DynamicBoxFallsAndComesToRestOnTheFloor) {
    BodyId box = world_.CreateBody(BodyType::Dynamic, {0.3f, 5});
    ASSERT_TRUE(world_.AddBox(box, 0.5f, 0.5f, {.density = 1, .friction = 0.6f}));
    world_.Step(0.25f);
    EXPECT_LT(world_.GetPosition(box).y, 5.0f) << "gravity pulls it down";
    // Box2D puts a body to sleep only after it has been nearly still for a while, so the run has
    // to cover the fall and that wait.
    Run(4);
    EXPECT_NEAR(world_.GetPosition(box).y, 0.5f, 0.03f) << "resting on the floor, not in it";
    EXPECT_NEAR(world_.GetPosition(box).x, 0.3f, 0.05f);
    EXPECT_NEAR(world_.GetAngle(box), 0.0f, 0.01f);
    EXPECT_FALSE(world_.IsAwake(box)) << "a box at rest goes to sleep";
    EXPECT_NEAR(world_.GetPosition(floor_).y, -0.5f, 1e-6f) << "the static floor never moves";
}

TEST_F(FloorWorld, GravityScaleAndDampingPerBody) {
    BodyId floating = world_.CreateBody(BodyType::Dynamic, {0, 5});
    ASSERT_TRUE(world_.AddCircle(floating, 0.5f, {.density = 1}));
    world_.SetGravityScale(floating, 0);
    world_.SetLinearDamping(floating, 2);
    world_.SetLinearVelocity(floating, {3, 0});
    Run(1);
    EXPECT_NEAR(world_.GetPosition(floating).y, 5.0f, 1e-4f) << "no gravity pulls it";
    // Damping 2 over about a second leaves roughly 0.4 of the starting 3 m/s.
    EXPECT_LT(world_.GetLinearVelocity(floating).x, 1.0f) << "damping slows it";
    EXPECT_GT(world_.GetLinearVelocity(floating).x, 0.0f);
    world_.SetGravityScale(BodyId{}, 0);  // an invalid id is ignored
}

TEST_F(FloorWorld, RayCastFindsTheNearestSolidFixture) {
    BodyId sensor = world_.CreateBody(BodyType::Static, {0, 2});
    ASSERT_TRUE(world_.AddBox(sensor, 1, 0.1f, {.sensor = true}));
    BodyId ball = world_.CreateBody(BodyType::Static, {3, 1});
    ASSERT_TRUE(world_.AddCircle(ball, 0.5f));

    std::optional<RayHit> hit = world_.RayCast({0, 5}, {0, -5});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, floor_) << "the sensor is looked through";
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    // The ray is 10 m long and meets the floor after 5 m, hence 0.5.
    EXPECT_NEAR(hit->fraction, 0.5f, 1e-4f);

    // The last argument lets sensors count, and the sensor's top at y = 2.1 comes before the
    // floor.
    hit = world_.RayCast({0, 5}, {0, -5}, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, sensor);

    hit = world_.RayCast({-5, 1}, {5, 1});  // passes the floor, meets the ball
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, ball);
    EXPECT_NEAR(hit->point.x, 2.5f, 1e-3f);

    // At y = 3 the ray clears both the sensor (top 2.1) and the ball (top 1.5), so the optional is
    // empty.
    EXPECT_FALSE(world_.RayCast({-5, 3}, {5, 3}));
}

TEST_F(FloorWorld, DestroyedBodyIdsStayInvalidWhenTheSlotIsReused) {
    BodyId first = world_.CreateBody(BodyType::Dynamic, {0, 3});
    ASSERT_TRUE(world_.AddCircle(first, 0.2f));
    ASSERT_TRUE(world_.DestroyBody(first));
    EXPECT_FALSE(world_.IsValid(first));
    EXPECT_FALSE(world_.DestroyBody(first));
    EXPECT_FALSE(world_.AddCircle(first, 0.2f));

    BodyId second = world_.CreateBody(BodyType::Dynamic, {4, 3});
    EXPECT_EQ(second.index, first.index) << "the slot is reused";
    EXPECT_FALSE(world_.IsValid(first)) << "yet the old id does not reach the new body";
    // If the stale id reached the reused slot, the second body would jump from x = 4 to 9.
    world_.SetTransform(first, {9, 9}, 1);
    EXPECT_NEAR(world_.GetPosition(second).x, 4.0f, 1e-6f);
    EXPECT_FALSE(world_.IsValid(BodyId{}));
    // The floor and the second body.
    EXPECT_EQ(world_.BodyCount(), 2);
}

TEST_F(FloorWorld, BadShapesAreRefused) {
    BodyId body = world_.CreateBody(BodyType::Dynamic, {0, 3});
    EXPECT_FALSE(world_.AddBox(body, 0, 1));
    EXPECT_FALSE(world_.AddCircle(body, -1));
    EXPECT_FALSE(world_.AddPolygon(body, {{0, 0}, {1, 0}}));
    EXPECT_FALSE(world_.AddPolygon(body, {{0, 0}, {1, 1}, {2, 2}})) << "all on one line";
    EXPECT_FALSE(world_.AddPolygon(body, {{0, 0}, {0.001f, 0}, {0, 0.001f}})) << "smaller than Box2D can weld";
    // Nine points are one more than Box2D's usual limit of eight.
    EXPECT_FALSE(world_.AddPolygon(body, std::vector<PhysVec2>(9, {1, 1})));
    // The refusals leave the body usable: a proper triangle still goes on.
    EXPECT_TRUE(world_.AddPolygon(body, {{-0.5f, 0}, {0.5f, 0}, {0, 0.8f}}));
}

TEST_F(FloorWorld, ForceAndVelocityMoveBodiesAndKinematicIgnoresGravity) {
    world_.SetGravity({0, 0});
    BodyId pushed = world_.CreateBody(BodyType::Dynamic, {0, 5});
    ASSERT_TRUE(world_.AddCircle(pushed, 0.5f, {.density = 1}));
    BodyId slider = world_.CreateBody(BodyType::Kinematic, {0, 8});
    world_.SetGravity({0, -9.8f});
    world_.SetLinearVelocity(slider, {2, 0});

    world_.AddForce(pushed, {50, 0});
    world_.Step(0.125f);  // 7 sub-steps, half a step carried: the force acts over all of them
    float speed = world_.GetLinearVelocity(pushed).x;
    float mass = 3.14159265f * 0.25f;
    // Mass is density times pi r squared, about 0.785, so 50 N over 7/60 s gives about 7.4 m/s.
    EXPECT_NEAR(speed, 50 / mass * 7 / 60, 0.05f);
    world_.Step(0.1f);  // 6 more with the carry
    EXPECT_NEAR(world_.GetLinearVelocity(pushed).x, speed, 1e-3f) << "the force was cleared after its step";
    // 7 + 6 = 13 sub-steps at 2 m/s move it about 0.433 m.
    EXPECT_NEAR(world_.GetPosition(slider).x, 2.0f * 13 / 60, 1e-3f);
    EXPECT_NEAR(world_.GetPosition(slider).y, 8.0f, 1e-6f);

    world_.Step(10);  // a stall is not replayed in full
    EXPECT_NEAR(world_.GetPosition(slider).x, 2.0f * (13 + PhysicsWorld::MAX_STEPS_PER_CALL) / 60, 1e-3f);
}

}  // namespace
}  // namespace lumi
