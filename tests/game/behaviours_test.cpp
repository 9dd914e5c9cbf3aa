// The reusable interaction behaviours, each on one object in a bare scene and driven through injected
// touches and accelerometer readings: drags, slides, rotation, scrubbing, tilt, shake, values and taps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/event_log.h"
#include "game/behaviours/DragBehaviours.h"
#include "game/behaviours/FingerFollow.h"
#include "game/behaviours/GestureBehaviours.h"
#include "game/behaviours/MotionBehaviours.h"
#include "game/core/GameManager.h"
#include "tests/game/touch_scene.h"

namespace lumi {
namespace {

// The behaviours play the game manager's clips: a stand-in manager names them, and the event log says
// which were played.
class BehaviourScene : public test::TouchScene {
protected:
    // The base set-up runs first. Each clip field holds its own name as its value, so a played
    // clip appears in the log under the name that Played looks for. Clearing the log before
    // recording starts makes each test count from zero.
    void SetUp() override {
        TouchScene::SetUp();
        clips_.sndClick = "sndClick";
        clips_.sndTouch = "sndTouch";
        clips_.sndTick = "sndTick";
        clips_.sndDz = "sndDz";
        GameManager::Instance = &clips_;
        EventLog::Get().Clear();
        EventLog::Get().SetRecording(true);
    }
    void TearDown() override {
        TouchScene::TearDown();
        GameManager::Instance = nullptr;
        EventLog::Get().SetRecording(false);
    }
    // Counts plays since SetUp, not since the last call; a test that loops over cases takes the
    // count beforehand and subtracts it. The empty defaults let events without a type or a clip
    // pass through as non-matches.
    int Played(const std::string& clip) const {
        int n = 0;
        for (auto& e : EventLog::Get().events())
            if (e.value("type", "") == "sound" && e.value("clip", "") == clip) ++n;
        return n;
    }
    // Pixels of a world displacement (screen y runs down).
    Vec2 By(float dx, float dy) const { return {dx * PixelsPerUnit(), -dy * PixelsPerUnit()}; }
    // Adds a subscriber that holds the counter by reference, so the counter must stay alive as
    // long as the event can still fire.
    static void Count(EngineEvent& e, int& n) { e += [&n] { ++n; }; }

    GameManager clips_;
};

// ---- DragBehaviours ----

struct DragCase {
    const char* name;
    DragAxis axis;
    // Goal along the chosen axis, in local units. Its sign also gives the direction: -2 on Y is a
    // goal below the start.
    float dragTo;
};

class DragForwardOnly : public BehaviourScene, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragForwardOnly, MovesOnlyTowardsItsGoalAndSnapsThereNearIt) {
    const DragCase& c = GetParam();
    auto* drag = Make<DragBehaviours>({0, 0, 0});
    drag->dragAxis = c.axis;
    drag->dragTo = c.dragTo;
    drag->limit = 0.3f;
    int drags = 0, completes = 0;
    Count(drag->onDrag, drags);
    Count(drag->onComplete, completes);
    // The sign folds the four directions into one story: by(1) is one unit towards the goal and
    // along() * sign grows on the way there. For Left, dragTo is -2, so by(1) becomes a move of -1
    // in x.
    float sign = c.dragTo > 0 ? 1.0f : -1.0f;
    auto along = [&] { Vec3 p = drag->transform().localPosition(); return c.axis == DragAxis::X ? p.x : p.y; };
    auto by = [&](float units) { return c.axis == DragAxis::X ? By(units * sign, 0) : By(0, units * sign); };

    Stroke(drag->gameObject(), by(-1));  // away from the goal first: nothing
    EXPECT_NEAR(along(), 0, 1e-4);
    EXPECT_EQ(drags, 0);
    // The press is heard even though the object refused to move.
    EXPECT_EQ(Played("sndTouch"), 1);

    // The finger stays down after this, and the returned point is where the next movement has to
    // carry on from.
    Vec2 at = PressAndMove(drag->gameObject(), by(1));
    EXPECT_NEAR(along(), sign, 0.02f);
    EXPECT_GT(drags, 0);
    at = PressAndMoveFrom(at, by(-0.5f), 5);  // back towards the start: held where it is
    EXPECT_NEAR(along(), sign, 0.02f);
    Touch(at, false);

    // The object stands at 1 from the stroke before, so 0.8 more brings it to 1.8, which is 0.2
    // short of the goal and inside the limit of 0.3. Completion is not reported on release; it
    // arrives while the object settles during the frames below.
    Stroke(drag->gameObject(), by(0.8f));  // within the limit of the goal
    EXPECT_EQ(completes, 0);
    float peak = 0;
    // The overshoot is gone by the last frame, so the peak is sampled frame by frame. Multiplying
    // by the sign makes it a maximum for the negative goals too.
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        peak = std::max(peak, along() * sign);
    }
    EXPECT_GT(peak, 2.0f);  // the elastic settle overshoots
    EXPECT_FLOAT_EQ(along(), c.dragTo);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(drag->IsComplete());
    // A completed object no longer follows the finger, even away from the goal.
    Stroke(drag->gameObject(), by(-1));
    EXPECT_FLOAT_EQ(along(), c.dragTo);
}

INSTANTIATE_TEST_SUITE_P(Axes, DragForwardOnly,
                         ::testing::Values(DragCase{"Up", DragAxis::Y, 2}, DragCase{"Down", DragAxis::Y, -2},
                                           DragCase{"Right", DragAxis::X, 2}, DragCase{"Left", DragAxis::X, -2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BehaviourScene, AFlickPastTheGoalStillCompletesAndComesBackToIt) {
    auto* drag = Make<DragBehaviours>({0, 0, 0});
    drag->dragTo = 2;
    drag->limit = 0.3f;
    drag->isDisableOnComplete = true;
    int completes = 0;
    Count(drag->onComplete, completes);
    // The finger ends at 3.5, which is 1.5 past the goal and far outside the limit of 0.3. A check
    // for nearness alone would miss this, so passing the goal has to count as reaching it.
    Stroke(drag->gameObject(), By(0, 3.5f), 2);
    Frames(40);
    EXPECT_FLOAT_EQ(drag->transform().localPosition().y, 2);
    EXPECT_EQ(completes, 1);
    // With isDisableOnComplete set, completion switches off both the behaviour and its collider.
    EXPECT_FALSE(drag->enabled());
    EXPECT_FALSE(drag->GetComponent<Collider2D>()->enabled());
}

TEST_F(BehaviourScene, AnUnmovedDragObjectWobblesOnReleaseAndReportsTheTapUntilReEnabled) {
    auto* drag = Make<DragBehaviours>({0, 0, 0});
    drag->dragTo = 2;
    int clicks = 0;
    Count(drag->onCLick, clicks);
    Tap(drag->gameObject());
    EXPECT_EQ(clicks, 1);
    Frames(3);
    EXPECT_NE(drag->transform().localScale().x, 1.0f);  // mid-wobble
    Frames(20);
    EXPECT_FLOAT_EQ(drag->transform().localScale().x, 1.0f);

    // Switching the behaviour off and on empties onCLick, so whoever re-enables a drag object must
    // subscribe again. The second tap therefore leaves the count at 1.
    drag->SetEnabled(false);
    drag->SetEnabled(true);
    Tap(drag->gameObject());
    EXPECT_EQ(clicks, 1);  // re-enabling dropped the subscriber
}

// ---- FreeDragBehaviours ----

TEST_F(BehaviourScene, AFreeDragBlockedUpwardsRefusesTheWholeCandidate) {
    auto* drag = Make<FreeDragBehaviours>({0, 0, 0});
    drag->holdTop = true;
    int drags = 0;
    Count(drag->onDrag, drags);
    // Only the upward half of this diagonal is blocked, yet the sideways half is dropped with it:
    // the candidate position is taken whole or not at all.
    Stroke(drag->gameObject(), By(1, 1));
    Vec3 p = drag->transform().position();
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
    EXPECT_GT(drags, 0);  // told of every movement, moved or not
    Stroke(drag->gameObject(), By(1, -1));
    p = drag->transform().position();
    EXPECT_NEAR(p.x, 1, 0.02f);
    EXPECT_NEAR(p.y, -1, 0.02f);
    // The refused stroke is heard as well as the one that moved the object.
    EXPECT_EQ(Played("sndClick"), 2);
}

// Unlike holdTop, holding an axis drops just that component. The same stroke of (1, 1) ends at (0,
// 1) with holdX and at (1, 0) with holdY.
TEST_F(BehaviourScene, AFreeDragHeldOnOneAxisFollowsOnTheOther) {
    struct Case {
        bool holdX, holdY;
        Vec2 expect;
    } cases[] = {{true, false, {0, 1}}, {false, true, {1, 0}}, {false, false, {1, 1}}};
    for (const Case& c : cases) {
        auto* drag = Make<FreeDragBehaviours>({0, 0, 0});
        drag->holdX = c.holdX;
        drag->holdY = c.holdY;
        Stroke(drag->gameObject(), By(1, 1));
        Vec3 p = drag->transform().position();
        EXPECT_NEAR(p.x, c.expect.x, 0.02f) << c.holdX << c.holdY;
        EXPECT_NEAR(p.y, c.expect.y, 0.02f) << c.holdX << c.holdY;
        // Each case puts its object at the origin, so the finished one is switched off to keep it
        // from taking the next stroke.
        drag->gameObject()->SetActive(false);
    }
}

TEST_F(BehaviourScene, AFreeDragHeldAllStillReportsPressesReleasesAndTaps) {
    auto* drag = Make<FreeDragBehaviours>({0, 0, 0});
    drag->holdAll = true;
    int downs = 0, ups = 0, clicks = 0, drags = 0;
    Count(drag->onDown, downs);
    Count(drag->onUp, ups);
    Count(drag->onClick, clicks);
    Count(drag->onDrag, drags);
    Tap(drag->gameObject());
    // The tap gave one press, one release and one click. This stroke adds a press and a release
    // but no click, hence 2, 2 and 1. With holdAll the movement is not reported through onDrag
    // either.
    Stroke(drag->gameObject(), By(1, 0));
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(ups, 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(drags, 0);
    EXPECT_NEAR(drag->transform().position().x, 0, 1e-4);
}

// ---- SlideBehaviours ----

TEST_F(BehaviourScene, ASwipeGoesToTheDirectionOfItsAngleUnlessBlocked) {
    // Each direction owns a quarter turn that includes its lower edge: top starts at 45, left at
    // 135, down at 225 and right at 315, running on through 0 to just under 45. MoveItem is called
    // directly here, so the angles are exact.
    auto* slide = Make<SlideBehaviours>({0, 0, 0});
    std::string last;
    slide->onLeftSlide += [&] { last = "left"; };
    slide->onTopSlide += [&] { last = "top"; };
    slide->onRightSlide += [&] { last = "right"; };
    slide->onDownSlide += [&] { last = "down"; };
    struct Case {
        float angle;
        const char* direction;
    } cases[] = {{0, "right"},  {44.9f, "right"}, {45, "top"},   {134.9f, "top"}, {135, "left"},
                 {225, "down"}, {314.9f, "down"}, {315, "right"}, {359.9f, "right"}};
    for (const Case& c : cases) {
        // Emptied before each case, so that a missing event shows up instead of passing on the
        // previous answer.
        last.clear();
        slide->MoveItem(c.angle);
        EXPECT_EQ(last, c.direction) << c.angle;
    }
    slide->isLeftSlideBlock = true;
    last.clear();
    // The calls above may have played the clip too, so only the difference counts. A blocked swipe
    // raises no event but is still heard.
    int clicksBefore = Played("sndClick");
    slide->MoveItem(180);
    EXPECT_EQ(last, "");
    EXPECT_EQ(Played("sndClick"), clicksBefore + 1);
}

TEST_F(BehaviourScene, AShortReleaseIsATapAndALongerOneASwipe) {
    auto* slide = Make<SlideBehaviours>({0, 0, 0}, {2, 2});
    std::string last;
    slide->onClick += [&] { last = "click"; };
    slide->onLeftSlide += [&] { last = "left"; };
    slide->onDownSlide += [&] { last = "down"; };
    Stroke(slide->gameObject(), By(-0.15f, 0));
    EXPECT_EQ(last, "click");
    // Mostly leftwards, at about 169 degrees, so it falls between 135 and 225. The next stroke
    // points to about 280 degrees, between 225 and 315, and goes down.
    Stroke(slide->gameObject(), By(-0.5f, 0.1f));
    EXPECT_EQ(last, "left");
    Stroke(slide->gameObject(), By(0.1f, -0.6f));
    EXPECT_EQ(last, "down");
}

// Real touches: the finger's path goes through the camera's conversion, and the stated boundaries still
// hold there (exactly 0.2 units is a tap, exactly 45 degrees is up).
TEST_F(BehaviourScene, ThroughRealTouchesTheTapDistanceAndTheDiagonalsHold) {
    // The position is deliberately uneven, so the conversion between pixels and world units has
    // rounding to cope with at the boundaries.
    auto* slide = Make<SlideBehaviours>({0.37f, -0.61f, 0}, {4, 4});
    std::string last;
    slide->onClick += [&] { last = "click"; };
    slide->onLeftSlide += [&] { last = "left"; };
    slide->onTopSlide += [&] { last = "top"; };
    slide->onRightSlide += [&] { last = "right"; };
    slide->onDownSlide += [&] { last = "down"; };
    // Component of a diagonal exactly 0.2 long, about 0.141 on each axis. It shows that the tap
    // distance is measured along the path and not per axis.
    const float d = 0.2f / std::sqrt(2.0f);
    struct Case {
        Vec2 by;  // world units
        const char* direction;
    } cases[] = {{{0.2f, 0}, "click"},     {{0, -0.2f}, "click"},    {{-d, d}, "click"},       {{0.21f, 0}, "right"},
                 {{0.7f, 0.7f}, "top"},    {{-0.7f, 0.7f}, "left"},  {{-0.7f, -0.7f}, "down"}, {{0.7f, -0.7f}, "right"},
                 {{0.31f, 0.31f}, "top"},  {{-0.9f, -0.9f}, "down"}};
    // The exact diagonals go to the quarter that starts there: (0.7, 0.7) is 45 degrees and gives
    // top, (-0.7, 0.7) is 135 and gives left. A length of 0.21 is already a swipe.
    for (const Case& c : cases) {
        last.clear();
        Stroke(slide->gameObject(), By(c.by.x, c.by.y), 7);
        EXPECT_EQ(last, c.direction) << c.by.x << ", " << c.by.y;
    }
}

// ---- RotateBehaviour ----

class RotateScene : public BehaviourScene {
protected:
    // The angle is set before the behaviour is added, and one frame runs before the dial is
    // returned, so the behaviour starts from the angle it was drawn at. The start shake is off
    // unless a test turns it on.
    RotateBehaviour* MakeDial(float z = 0) {
        GameObject* o = engine_->scene().CreateObject("Dial");
        o->transform().SetLocalEulerAngles({0, 0, z});
        o->AddComponent<Collider2D>()->size = {3, 3};
        auto* dial = o->AddComponent<RotateBehaviour>();
        dial->isShakeOnStart = false;
        Frames(1);
        return dial;
    }
    // The finger on a circle of radius 1 around the dial, from one angle to another (degrees from
    // straight up, counter-clockwise), in 5-degree steps; it stays down. It goes down at `grab` (a
    // little inside the circle unless told), so that the drag has begun before the finger turns.
    Vec2 Arc(float from, float to, float grab = 0.7f) {
        // Zero degrees is straight up at (0, radius) and 90 is to the left at (-radius, 0), which
        // makes growing angles counter-clockwise. The circle is centred on the world origin, where
        // the dial stands.
        auto at = [&](float deg, float radius = 1) {
            float r = deg * kPi / 180;
            return Pixel({-radius * std::sin(r), radius * std::cos(r), 0});
        };
        // The first move goes straight outwards from the grab radius to the circle, so it passes
        // the drag threshold without changing the angle. With a grab of 1 both touches fall on the
        // same point, and the turning itself has to pass the threshold.
        Touch(at(from, grab), true);
        Touch(at(from), true);
        float step = to > from ? 5.0f : -5.0f;
        // The span must be a multiple of 5 degrees. Otherwise the finger stops short of the end
        // while the returned point claims to be there.
        for (float d = from + step; step > 0 ? d <= to : d >= to; d += step) Touch(at(d), true);
        return at(to);
    }
    // Folds the drawn angle into the signed range, so that a dial drawn at 300 compares as -60.
    static float Z(const RotateBehaviour* dial) { return FingerFollow::SignedAngle(dial->transform().localEulerAngles().z); }
};

TEST_F(RotateScene, PastItsLimitTheAngleStopsThereAndTheDialKeepsItsLastDrawnAngle) {
    auto* dial = MakeDial();
    dial->maxAngle = 45;
    Vec2 at = Arc(0, 90);
    EXPECT_FLOAT_EQ(dial->CurrentAngle(), 45);
    EXPECT_NEAR(Z(dial), 45, 0.5f);
    Touch(at, false);
    // The finger went 45 degrees beyond the limit, and that surplus is not remembered: turning
    // back by 30 gives 45 - 30 = 15. Had it been kept, 90 - 30 = 60 would still be held at 45.
    Touch(Arc(90, 60), false);  // back: it turns at once from the limit
    EXPECT_NEAR(dial->CurrentAngle(), 15, 0.5f);
    EXPECT_NEAR(Z(dial), 15, 0.5f);
}

// A finger that goes down on the circle and turns: the drag threshold's first pixels count too. A
// second grab while the first one's start shake still runs turns on from where the dial stands.
TEST_F(RotateScene, AGrabTurnsFromWhereTheFingerWentDownAndAQuickSecondGrabGoesOn) {
    auto* dial = MakeDial();
    dial->isShakeOnStart = true;
    int begins = 0;
    Count(dial->onBeginRotating, begins);
    Touch(Arc(0, 40, 1), false);
    EXPECT_NEAR(dial->CurrentAngle(), 40, 0.5f);
    EXPECT_TRUE(dial->isPressed) << "the start shake should still run";
    // The second grab adds its 30 degrees to the 40 already reached, although the finger starts
    // again at the top of the circle.
    Touch(Arc(0, 30, 1), false);
    EXPECT_NEAR(dial->CurrentAngle(), 70, 0.5f);
    EXPECT_NEAR(Z(dial), 70, 0.5f);
    EXPECT_EQ(begins, 1) << "a grab during the shake is no new start";
    // Lets the start shake finish, so that the next grab counts as a new beginning.
    Frames(30);
    Touch(Arc(0, -20, 1), false);
    EXPECT_NEAR(dial->CurrentAngle(), 50, 0.5f);
    EXPECT_EQ(begins, 2);
}

TEST_F(RotateScene, AClockwiseDialIgnoresTheOtherWayAndTurnsOnFromWhereItIs) {
    auto* dial = MakeDial();
    dial->dirrection = RotateDirrection::CW;
    Touch(Arc(0, 60), false);
    EXPECT_NEAR(Z(dial), 0, 1e-3);
    // The refused 60 degrees left nothing behind, so the full clockwise turn shows: 0 - 60 = -60.
    Touch(Arc(60, 0), false);
    EXPECT_NEAR(Z(dial), -60, 0.5f);
}

TEST_F(RotateScene, ADialDrawnAt350StartsAtMinus10WithoutAJump) {
    auto* dial = MakeDial(350);
    // The drawn 350 is taken as its signed equal, -10, so ten degrees counter-clockwise bring the
    // dial to 0.
    EXPECT_FLOAT_EQ(dial->CurrentAngle(), -10);
    Touch(Arc(0, 10), false);
    EXPECT_NEAR(Z(dial), 0, 0.5f);
}

TEST_F(RotateScene, AStepDialShowsTheNearestStepAndTheRequiredAngleEndsIt) {
    struct Case {
        float current, step, shown;
    } cases[] = {{0, 90, 0}, {40, 90, 0}, {50, 90, 90}, {-100, 90, -90}, {170, 90, 180}, {-25, 45, -45}, {-20, 45, 0}, {10, 45, 0}};
    // The difference is folded before it is compared, so 180 and -180 count as the same drawn
    // angle. The switch lies half a step away: by 45, -20 shows 0 but -25, beyond -22.5, shows
    // -45.
    for (const Case& c : cases)
        EXPECT_NEAR(FingerFollow::SignedAngle(RotateBehaviour::SnappedAngle(c.current, c.step) - c.shown), 0, 1e-3)
            << c.current << " by " << c.step;

    auto* dial = MakeDial();
    dial->isStep = true;
    dial->step = 90;
    dial->isRequired = true;
    dial->required = 100;
    int rotates = 0, required = 0;
    Count(dial->onRotate, rotates);
    Count(dial->onRequired, required);
    // This arc leaves the dial shown at 90, still short of the required 100; the second arc has to
    // carry it past.
    Vec2 at = Arc(0, 60);
    EXPECT_NEAR(Z(dial), 90, 1e-3);
    EXPECT_EQ(rotates, 1);  // snapped once, at the half-way point
    Touch(at, false);
    Touch(Arc(60, 110), false);
    EXPECT_EQ(required, 1);
    EXPECT_TRUE(dial->IsDeactivated());
    EXPECT_FALSE(dial->GetComponent<Collider2D>()->enabled());
}

// ---- ScrubBehaviour ----

class ScrubScene : public BehaviourScene {
protected:
    // Rubs back and forth over the object for the given number of frames, the finger down throughout.
    void Rub(ScrubBehaviour* s, int frames) {
        Vec2 c = Pixel(s->transform().position());
        Touch(c, true);
        Touch({c.x + 20, c.y}, true);  // past the drag threshold
        // The finger stands at +20 when the loop begins, so the first pass goes to -20. That way
        // each frame moves 40 pixels and none is spent at rest.
        for (int i = 0; i < frames; ++i) Touch({c.x + (i % 2 ? 20.0f : -20.0f), c.y}, true);
        Touch(c, false);
    }
};

TEST_F(ScrubScene, ASecondOfRubbingCompletesAndTicksAtMostTwiceASecond) {
    auto* scrub = Make<ScrubBehaviour>({0, 0, 0}, {2, 2});
    scrub->scrubSound = "tick";
    int done = 0;
    Count(scrub->onScrubed, done);
    // At 60 frames a second this is 0.9 seconds: short of completion, but long enough for two
    // ticks half a second apart.
    Rub(scrub, 54);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Played("sndTick"), 2);
    // Progress survives lifting the finger: 54 + 10 = 64 frames pass the full second. Completion
    // then switches the scrub off, so another 60 frames add nothing.
    Rub(scrub, 10);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(scrub->isActive);
    Rub(scrub, 60);
    EXPECT_EQ(done, 1);
}

TEST_F(ScrubScene, AnEndlessResettingScrubCompletesEverySecond) {
    auto* scrub = Make<ScrubBehaviour>({0, 0, 0}, {2, 2});
    scrub->isEndless = true;
    scrub->isResetProgressOnComplete = true;
    int done = 0;
    Count(scrub->onScrubed, done);
    // Three and a half seconds: three completions, with half a second of progress left over that
    // must not count as a fourth.
    Rub(scrub, 3 * 60 + 30);
    EXPECT_EQ(done, 3);
    EXPECT_TRUE(scrub->isActive);
}

TEST_F(ScrubScene, TicksResumeAfterTheObjectWasSwitchedOffMidTick) {
    auto* scrub = Make<ScrubBehaviour>({0, 0, 0}, {2, 2});
    scrub->scrubSound = "tick";
    Rub(scrub, 3);
    // The first short rub has ticked and the pause before the next tick is still running. If
    // switching off cut that pause without resetting it, the second rub would stay silent.
    scrub->gameObject()->SetActive(false);
    scrub->gameObject()->SetActive(true);
    Frames(60);
    Rub(scrub, 3);
    EXPECT_EQ(Played("sndTick"), 2);
}

// ---- TiltBehaviours and ShakePhoneBehaviours ----

struct TiltCase {
    const char* name;
    TiltDirection direction;
    std::vector<std::pair<float, int>> readings;  // accelerometer x, for this many frames (1/60 s)
    bool completes;
};

class TiltHeld : public BehaviourScene, public ::testing::WithParamInterface<TiltCase> {};

// Tilted time adds up over the readings. Six frames are exactly 0.1 seconds and not enough; seven
// are. A level pause of 24 frames keeps the count, so 4 + 4 = 8 completes, while 36 level frames
// drop it and leave 4. Left is negative x, with -0.4 included and -0.39 not; ANY adds up both
// sides.
TEST_P(TiltHeld, CompletesOnlyOnceTiltedLongerThanATenthOfASecond) {
    const TiltCase& c = GetParam();
    auto* tilt = Make<TiltBehaviours>({0, 0, 0});
    tilt->tiltDirection = c.direction;
    int done = 0;
    Count(tilt->onComplete, done);
    Frames(40);  // long enough level to clear the frame of creation
    for (auto [x, frames] : c.readings) {
        Accelerometer({x, 0, -1});
        Frames(frames);
    }
    EXPECT_EQ(done, c.completes ? 1 : 0);
    // Completion also makes the behaviour inactive, and a tilt that fell short stays active.
    EXPECT_EQ(tilt->active(), !c.completes);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, TiltHeld,
    ::testing::Values(TiltCase{"LeftAtTheEdge", TiltDirection::LEFT, {{-0.4f, 7}}, true},
                      TiltCase{"LeftJustShort", TiltDirection::LEFT, {{-0.39f, 60}}, false},
                      TiltCase{"RightTiltedLeft", TiltDirection::RIGHT, {{-0.8f, 60}}, false},
                      TiltCase{"ExactlyATenth", TiltDirection::ANY, {{0.5f, 6}}, false},
                      TiltCase{"JustPastATenth", TiltDirection::ANY, {{0.5f, 7}}, true},
                      TiltCase{"ShortLevelPauseKeepsTheCount", TiltDirection::ANY, {{0.5f, 4}, {0, 24}, {-0.5f, 4}}, true},
                      TiltCase{"LongLevelPauseRestarts", TiltDirection::ANY, {{0.5f, 4}, {0, 36}, {0.5f, 4}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BehaviourScene, AShakeTriggersOnceOnAJoltAndAgainOnlyAfterActivate) {
    auto* shake = Make<ShakePhoneBehaviours>({0, 0, 0});
    int shakes = 0;
    Count(shake->onShakeComplete, shakes);
    Accelerometer({0.25f, 0.25f, -1});  // a phone at rest, a little tilted: squared length 1.125
    Frames(60);
    EXPECT_EQ(shakes, 0);
    Accelerometer({0.5f, 0.5f, -1});  // squared length 1.5
    Frames(1);
    EXPECT_EQ(shakes, 1);
    // The strong reading is still in place during these frames, so it is the spent trigger that
    // keeps the count at 1, not a calmer phone.
    Frames(30);
    EXPECT_EQ(shakes, 1);
    // The reading goes back to rest before the trigger is armed again; otherwise the old jolt
    // would set it off at once.
    Accelerometer({0, 0, -1});
    shake->Activate();
    Frames(10);
    EXPECT_EQ(shakes, 1);
    // A second way to trigger, independent of the accelerometer, which reads level here. It is
    // held for a single frame.
    engine_->injected().shake = true;  // the shake key
    Frames(1);
    engine_->injected().shake = false;
    EXPECT_EQ(shakes, 2);
}

// ---- ValueBehaviours ----

TEST_F(BehaviourScene, ValuePiecesCompleteInTurnAndAWrongOneStartsAgain) {
    // A piece is valid if it continues the value from where it stands, whatever its length: "12"
    // then "3" makes two valid pieces. A wrong piece empties the value, so 1, 3, 1, 2, 3 gives one
    // valid, one wrong, then three valid and a completion: 4, 1, 1.
    struct Case {
        std::vector<std::string> pieces;
        int valid, complete, wrong;
    } cases[] = {
        {{"1", "2", "3"}, 3, 1, 0},
        {{"1", "3", "2"}, 1, 0, 2},  // after 1, 3 the value is empty, so 2 is wrong again
        {{"12", "3"}, 2, 1, 0},
        {{"1234"}, 0, 0, 1},
        {{"1", "3", "1", "2", "3"}, 4, 1, 1},
    };
    for (const Case& c : cases) {
        auto* value = Make<ValueBehaviours>({0, 0, 0});
        value->validValue = "123";
        int valid = 0, complete = 0, wrong = 0;
        Count(value->onPutValidValue, valid);
        Count(value->onComplete, complete);
        Count(value->notCorrectValue, wrong);
        int errorsBefore = Played("sndDz");
        for (auto& p : c.pieces) value->PutValue(p);
        std::string label = ::testing::PrintToString(c.pieces);
        EXPECT_EQ(valid, c.valid) << label;
        EXPECT_EQ(complete, c.complete) << label;
        EXPECT_EQ(wrong, c.wrong) << label;
        EXPECT_EQ(Played("sndDz") - errorsBefore, c.wrong) << label;
        // Completion disables the behaviour; wrong pieces leave it enabled for another try.
        EXPECT_EQ(value->enabled(), c.complete == 0) << label;
        value->gameObject()->SetActive(false);
    }
}

// ---- TapBehaviour ----

class TapRecorder : public TapBehaviour {
public:
    std::vector<Vec2> taps;
    void OnTap(Vec2 at) override { taps.push_back(at); }
};

TEST_F(BehaviourScene, ATapReportsItsScreenPositionAndADragIsNoTap) {
    // Placed off the middle of the screen on purpose: at height 0 a position measured from the
    // wrong edge would look the same.
    auto* tap = Make<TapRecorder>({1, -1, 0});
    Tap(tap->gameObject());
    Stroke(tap->gameObject(), By(0.5f, 0));
    // Still one after the stroke, so the drag reported no tap. The test stops here on a mismatch,
    // before the first entry is read.
    ASSERT_EQ(tap->taps.size(), 1u);
    Vec2 px = Pixel(tap->transform().position());
    float height = engine_->worldCamera().pixelHeight();
    EXPECT_NEAR(tap->taps[0].x, px.x, 1);
    EXPECT_NEAR(tap->taps[0].y, height - px.y, 1);  // screen pixels, origin bottom left
}

}  // namespace
}  // namespace lumi
