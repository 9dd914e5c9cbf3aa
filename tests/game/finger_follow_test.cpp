// The finger-follow mechanism in its three forms, driven by injected touches through the real hit tests:
// one test member each for an axis, the plane and an angle, with their clamps, end tests and completion
// while the finger is still down.
#include <gtest/gtest.h>

#include <cmath>

#include "game/behaviours/FingerFollow.h"
#include "tests/game/touch_scene.h"

namespace lumi {
namespace {

// Pulled down by a unit completes; pushed up it is held at its start.
class AxisMember : public FingerFollow {
public:
    int ends = 0;

protected:
    FollowRules Rules() const override {
        return FollowRules::Slide({.axis = FollowAxis::Y, .clampAt = 0, .clampPosition = {0, 0, 0},
                                   .endAt = -1, .restAt = -3, .restTime = 0.5f});
    }
    void OnTweenEnd() override { ++ends; }
};

// Held within a 2 × 2 box; done when brought near its top right corner.
class PlaneMember : public FingerFollow {
public:
    int ends = 0;

protected:
    FollowRules Rules() const override {
        return FollowRules::Plane({.min = {-1, -1}, .max = {1, 1}, .restPosition = Vec3{2, 2, 0}, .restTime = 0.5f});
    }
    bool ReachedEnd() const override {
        Vec3 p = transform().localPosition();
        return std::hypot(p.x - 1, p.y - 1) < 0.2f;
    }
    void OnTweenEnd() override { ++ends; }
};

// Turned counter-clockwise by 30 degrees (150 px of upward finger travel) completes; clockwise is held
// at 0. It stands low in the room, where the old y-coordinate test would have clamped and completed it.
class AngleMember : public FingerFollow {
public:
    int ends = 0;

protected:
    FollowRules Rules() const override {
        return FollowRules::Turn({.finger = FollowFinger::Y, .divisor = 5, .clampAt = 0, .endAt = 30,
                                  .restAt = 90, .restTime = 0.5f});
    }
    void OnTweenEnd() override { ++ends; }
};

using FingerFollowTest = test::TouchScene;

TEST_F(FingerFollowTest, APressWithoutMovingLeavesEveryFormWhereItWas) {
    auto* axis = Make<AxisMember>({-1.5f, 0, 0});
    auto* plane = Make<PlaneMember>({0, 0, 0});
    auto* angle = Make<AngleMember>({1.5f, -2, 0});
    for (FingerFollow* m : std::initializer_list<FingerFollow*>{axis, plane, angle}) {
        Vec3 before = m->transform().localPosition();
        Vec2 at = PressAndMove(m->gameObject(), {0, 0}, 2);
        EXPECT_TRUE(m->isBtnActive);
        Touch(at, false);
        EXPECT_FALSE(m->isBtnActive);
        Vec3 after = m->transform().localPosition();
        EXPECT_NEAR(after.x, before.x, 1e-3);
        EXPECT_NEAR(after.y, before.y, 1e-3);
        EXPECT_NEAR(m->transform().localEulerAngles().z, 0, 1e-3);
        EXPECT_TRUE(m->enabled());
    }
}

TEST_F(FingerFollowTest, AnAxisMemberIsHeldAtItsStartAndCompletesWhileTheFingerIsDown) {
    auto* m = Make<AxisMember>({0, 0, 0});
    float ppu = PixelsPerUnit();
    Vec2 at = PressAndMove(m->gameObject(), {0, -ppu});  // upwards
    EXPECT_NEAR(m->transform().localPosition().y, 0, 1e-3);
    at = PressAndMove(m->gameObject(), {0, 0.5f * ppu});
    EXPECT_NEAR(m->transform().localPosition().y, -0.5f, 0.02f);
    EXPECT_TRUE(m->enabled());
    Touch(at, false);
    PressAndMove(m->gameObject(), {0, 0.6f * ppu});
    EXPECT_FALSE(m->enabled());
    EXPECT_FALSE(m->isBtnActive);
    float done = m->transform().localPosition().y;
    Frames(5);
    EXPECT_LT(m->transform().localPosition().y, done);  // the tween, not the finger, moves it now
    Frames(40);
    EXPECT_NEAR(m->transform().localPosition().y, -3, 1e-3);
    EXPECT_EQ(m->ends, 1);
}

TEST_F(FingerFollowTest, APlaneMemberIsHeldInItsBoxPerCoordinateAndEndsByItsOwnTest) {
    auto* m = Make<PlaneMember>({0, 0, 0});
    float ppu = PixelsPerUnit();
    Vec2 at = PressAndMove(m->gameObject(), {-3 * ppu, 0.5f * ppu});  // far left, a little down
    Vec3 p = m->transform().localPosition();
    EXPECT_NEAR(p.x, -1, 1e-3);    // held at its bound
    EXPECT_NEAR(p.y, -0.5f, 0.02f);  // the other coordinate still follows
    Touch(at, false);
    PressAndMove(m->gameObject(), {2 * ppu, -1.5f * ppu});  // to (1, 1)
    EXPECT_FALSE(m->enabled());
    Frames(40);
    p = m->transform().localPosition();
    EXPECT_NEAR(p.x, 2, 1e-3);
    EXPECT_NEAR(p.y, 2, 1e-3);
    EXPECT_EQ(m->ends, 1);
}

TEST_F(FingerFollowTest, AnAngleMemberTurnsByPixelsOverItsDivisorAndLeavesItsPositionAlone) {
    auto* m = Make<AngleMember>({1.5f, -2, 0});
    Vec2 at = PressAndMove(m->gameObject(), {0, 60});  // finger down: clockwise, held at 0
    EXPECT_NEAR(m->transform().localEulerAngles().z, 0, 1e-3);
    at = PressAndMove(m->gameObject(), {0, -100}, 1);  // 100 px above the press: 20 degrees
    float z = FingerFollow::SignedAngle(m->transform().localEulerAngles().z);
    EXPECT_GT(z, 0);
    EXPECT_LT(z, 30);
    EXPECT_TRUE(m->enabled());
    Vec3 p = m->transform().localPosition();
    EXPECT_NEAR(p.x, 1.5f, 1e-3);
    EXPECT_NEAR(p.y, -2, 1e-3);
    Touch(at, false);
    PressAndMove(m->gameObject(), {0, -160});
    EXPECT_FALSE(m->enabled());
    Frames(40);
    EXPECT_NEAR(m->transform().localEulerAngles().z, 90, 1e-3);
    EXPECT_NEAR(m->transform().localPosition().y, -2, 1e-3);
    EXPECT_EQ(m->ends, 1);
}

TEST(FingerFollowAngles, SignedAnglesFoldIntoAHalfTurnEitherWay) {
    struct Case {
        float in, out;
    } cases[] = {{0, 0}, {30, 30}, {350, -10}, {-190, 170}, {540, 180}, {-180, 180}, {720, 0}};
    for (const Case& c : cases) EXPECT_NEAR(FingerFollow::SignedAngle(c.in), c.out, 1e-4) << c.in;
}

}  // namespace
}  // namespace lumi
