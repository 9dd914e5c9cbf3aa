// The level grid's scrolling, driven through injected touches and wheel turns as a window's would
// arrive: a flick glides on and settles, a finger that rests before lifting leaves the list still, the
// ends give and spring back, the wheel scrolls a row a notch, and a finger on a gliding list catches it.
#include <gtest/gtest.h>

#include "game/menu/MenuController.h"
#include "tests/game/touch_scene.h"

namespace lumi {
namespace {

class ScrollScene : public test::TouchScene {
protected:
    void SetUp() override {
        TouchScene::SetUp();
        GameObject* view = engine_->scene().CreateObject("Viewport");
        GameObject* content = engine_->scene().CreateObject("Content", view);
        scroll_ = view->AddComponent<ScrollView>();
        scroll_->content = content;
        scroll_->viewport = {4.8f, 6.5f};
        scroll_->minY = 1;
        scroll_->maxY = 21;
        content->transform().SetLocalPosition({0, 1, 0});
        Frames(1);
    }
    float Y() const { return scroll_->content->transform().localPosition().y; }
    // The finger goes down at the centre and moves up by `units` over `frames`, staying down.
    Vec2 Pull(float units, int frames) {
        Vec2 from = Pixel({0, 0, 0});
        return PressAndMoveFrom(from, {0, -units * PixelsPerUnit()}, frames);
    }
    void Wheel(float notches, Vec3 over = {0, 0, 0}) {
        Vec2 at = Pixel(over);
        engine_->injected().wheel = notches;
        engine_->injected().wheelX = at.x;
        engine_->injected().wheelY = at.y;
        Frames(1);
    }
    // Runs until the list stands still (at most five seconds); the seconds it took.
    float Settle() {
        for (int i = 1; i <= 300; ++i) {
            Frames(1);
            if (scroll_->Velocity() == 0) return i / 60.0f;
        }
        return 5;
    }
    ScrollView* scroll_ = nullptr;
};

TEST_F(ScrollScene, AFlickGlidesOnAndSlowsDownWhileARestingFingerLeavesTheListStill) {
    Touch(Pull(2, 10), false);  // 2 units in a sixth of a second
    float atRelease = Y();
    EXPECT_NEAR(atRelease, 3, 0.2f);
    Frames(6);
    float early = Y() - atRelease;
    Frames(6);
    float later = Y() - atRelease - early;
    EXPECT_GT(early, 0.5f) << "the list glides on after the finger lifts";
    EXPECT_LT(later, early) << "and slows down";
    EXPECT_LT(Settle(), 3);
    EXPECT_GT(Y(), atRelease + 2);
    EXPECT_LT(Y(), 21);

    float before = Y();
    Vec2 at = Pull(-1, 10);
    for (int i = 0; i < 12; ++i) Touch(at, true);  // held still for a fifth of a second
    Touch(at, false);
    EXPECT_NEAR(Y(), before - 1 + 0.15f, 0.2f);
    Frames(2);
    EXPECT_EQ(scroll_->Velocity(), 0);
}

// On a slow machine a flick may go down, move and lift between two frames: it still moves and glides.
TEST_F(ScrollScene, AFlickWithinOneSlowFrameStillGlides) {
    Vec2 from = Pixel({0, 0, 0});
    auto& touches = engine_->injected().touches;
    touches = {{.id = 1, .x = from.x, .y = from.y, .down = true}};
    engine_->Frame(0.1f);
    touches = {{.id = 1, .x = from.x, .y = from.y - 2 * PixelsPerUnit(), .down = false}};
    engine_->Frame(0.1f);
    touches.clear();
    EXPECT_GT(Y(), 3) << "the whole travel, and the glide has begun";
    float released = Y();
    Frames(30);
    EXPECT_GT(Y(), released + 1);
}

TEST_F(ScrollScene, TheEndsGiveALittleAndSpringBack) {
    struct Case {
        const char* name;
        float pull;  // units the finger pulls, from the first row
        float end;
    } cases[] = {{"past the top", -3, 1}, {"past the bottom", 25, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec2 at = Pull(c.pull, 30);
        float given = std::fabs(Y() - c.end);
        EXPECT_GT(given, 0.1f);
        EXPECT_LT(given, 0.12f * 6.5f) << "an end gives a little, never the whole pull";
        for (int i = 0; i < 12; ++i) Touch(at, true);
        Touch(at, false);
        EXPECT_LT(Settle(), 1.5f);
        EXPECT_FLOAT_EQ(Y(), c.end);
    }
    // A flick that glides into an end overshoots it a little and comes back.
    scroll_->content->transform().SetLocalPosition({0, 17, 0});
    Touch(Pull(1.5f, 6), false);
    EXPECT_LT(Y(), 19.5f);
    float furthest = Y();
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        furthest = std::max(furthest, Y());
    }
    EXPECT_GT(furthest, 21.01f);
    EXPECT_LT(furthest, 21.8f);
    Settle();
    EXPECT_FLOAT_EQ(Y(), 21);
}

TEST_F(ScrollScene, TheWheelScrollsARowANotchOnlyOverTheList) {
    Wheel(-1);
    Settle();
    EXPECT_NEAR(Y(), 2.05f, 0.1f);
    Wheel(-3);
    Settle();
    EXPECT_NEAR(Y(), 5.2f, 0.2f);
    Wheel(1);
    Settle();
    EXPECT_NEAR(Y(), 4.15f, 0.2f);
    Wheel(-1, {4, 0, 0});  // beside the list
    Settle();
    EXPECT_NEAR(Y(), 4.15f, 0.2f);
    Wheel(10);  // far past the top: it stops there
    Settle();
    EXPECT_FLOAT_EQ(Y(), 1);
}

TEST_F(ScrollScene, AStillTapIsATapButAFingerOnAGlidingListCatchesIt) {
    Vec2 centre = Pixel({0, 0, 0});
    Touch(centre, true);
    Touch(centre, false);
    EXPECT_FALSE(ScrollView::ScrolledThisTouch());
    Touch(Pull(2, 10), false);
    EXPECT_TRUE(ScrollView::ScrolledThisTouch());
    Frames(3);
    Touch(centre, true);
    EXPECT_TRUE(ScrollView::ScrolledThisTouch()) << "stopping a glide presses nothing";
    float caught = Y();
    Touch(centre, false);
    Frames(10);
    EXPECT_NEAR(Y(), caught, 1e-4f);
}

}  // namespace
}  // namespace lumi
