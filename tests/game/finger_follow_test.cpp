// The finger-follow mechanism in its three forms, driven by injected touches through the real hit tests:
// one test member each for an axis, the plane and an angle, with their clamps, end tests and completion
// while the finger is still down.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/time/time.h"
#include "game/behaviours/FingerFollow.h"
#include "game/game_setup.h"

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

class FingerFollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineConfig config;
        config.dataDir = (std::filesystem::temp_directory_path() / "lumi_finger_follow").string();
        config.drawEveryFrame = false;
        engine_ = std::make_unique<Engine>(config, nullptr, nullptr);
    }

    template <class T>
    T* Make(Vec3 at) {
        GameObject* o = engine_->scene().CreateObject("Member");
        o->transform().SetLocalPosition(at);
        o->AddComponent<Collider2D>()->size = {1, 1};
        o->AddComponent<Clickable>();
        T* member = o->AddComponent<T>();
        Frames(1);
        return member;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame(Time::kFixedStep);
    }
    // Screen pixels (y down) of a world point.
    Vec2 Pixel(Vec3 world) const {
        const Camera& cam = engine_->worldCamera();
        Vec3 s = cam.WorldToScreenPoint(world);
        return {s.x, cam.pixelHeight() - s.y};
    }
    void Touch(Vec2 at, bool down) {
        auto& ts = engine_->injected().touches;
        ts.clear();
        ts.push_back({.id = 1, .x = at.x, .y = at.y, .down = down});
        Frames(1);
        if (!down) ts.clear();
    }
    // Presses the object, moves the finger by (dx, dy) pixels (y down) in steps, and keeps it down.
    Vec2 PressAndMove(GameObject* o, Vec2 by, int steps = 10) {
        Vec2 start = Pixel(o->transform().position());
        Touch(start, true);
        Vec2 at = start;
        for (int i = 1; i <= steps; ++i) {
            at = {start.x + by.x * i / steps, start.y + by.y * i / steps};
            Touch(at, true);
        }
        return at;
    }
    // World units to pixels at the plane z = 0.
    float PixelsPerUnit() const { return Pixel({1, 0, 0}).x - Pixel({0, 0, 0}).x; }

    std::unique_ptr<Engine> engine_;
};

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
