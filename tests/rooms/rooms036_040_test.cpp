// Rooms 36-40: the guide's step after each move of the player, and the edges the walkthroughs
// cannot reach exactly (the gate a hair below its hold, the bounds of a hit, two rubbing fingers).
#include "tests/rooms/room_guide.h"

#include "engine/input/input.h"
#include "engine/time/time.h"
#include "game/core/RoomHelpers.h"
#include "game/rooms/036-040/Rooms036To040.h"
#include "tests/game/touch_scene.h"

namespace lumi {
namespace {

using test::GameDriver;
using test::GuideCase;

class Rooms036To040Guide : public test::RoomGuide {};

TEST_P(Rooms036To040Guide, FollowsThePlayer) { PlaySteps(); }

INSTANTIATE_TEST_SUITE_P(
    Rooms, Rooms036To040Guide,
    testing::Values(
        // A shot leaves the bow deselected in the bar: after a miss the guide asks for it again.
        GuideCase{"room36", 36,
                  {{"tap BowItem\nwait 0.3", 2},
                   {"item BowItem", 3},
                   {"item BowItem", 2},
                   {"item BowItem\ndrag ShootingArea 0 2 0.5\nwait 0.6", 2},
                   {"item BowItem\ndrag ShootingArea 0 3.85 0.5\nwait 1.2", 3},
                   {"until door == opened 2", 0}}},
        // The guide points at the first tile still wrong, whichever tile was tapped.
        GuideCase{"room37", 37,
                  {{"tap Tile3", 1},
                   {"tap Tile1\ntap Tile1", 2},
                   {"tap Tile2", 4},
                   {"tap Tile4\ntap Tile4", 5},
                   {"tap Tile1", 1},
                   {"tap Tile1\ntap Tile1\ntap Tile1\ntap Tile1\ntap Tile1", 5},
                   {"tap Tile5\ntap Tile5", 6},
                   {"tap Tile6", 0}}},
        GuideCase{"room38_right_ball_first", 38, {{"rub Ball2 0.8", 1}, {"rub Ball1 0.8", 0}}},
        GuideCase{"room38_left_ball_first", 38, {{"rub Ball1 0.8", 2}, {"rub Ball2 0.8", 0}}},
        GuideCase{"room39", 39,
                  {{"tap StickItem\nwait 0.3", 2},
                   {"item StickItem", 3},
                   {"press GateTrack/SlideDoor\nrelease GateTrack/SlideDoor", 3},
                   {"drag GateTrack/SlideDoor 0 3.3 0.3", 4},
                   {"wait 2.5", 3},
                   {"drag GateTrack/SlideDoor 0 1.0 0.3\ntap StickPlace", 0},
                   {"wait 1.5\ndrag GateTrack/SlideDoor 0 3.6 0.3\ntap StickPlace", 0}}},
        GuideCase{"room40", 40,
                  {{"tap StickItem1\nwait 0.3", 2},
                   {"item StickItem1", 3},
                   {"tap StickPlace", 4},
                   {"tap StickItem2\nwait 0.3", 5},
                   {"item StickItem2", 6},
                   {"rub StickPlace 1.0", 6},
                   {"rub StickPlace 1.0", 0}}}),
    [](const testing::TestParamInfo<GuideCase>& info) { return info.param.name; });

// The stick holds the gate from local y 1.7 up, not a hair below.
TEST(Room039, StickHoldsTheGateFromItsHoldUp) {
    struct Case {
        float gateY;
        bool opens;
    };
    for (Case c : {Case{1.69f, false}, Case{1.7f, true}, Case{2.0f, true}}) {
        SCOPED_TRACE(c.gateY);
        GameDriver game("room39_gate");
        ScriptResult r = game.Run(GameDriver::EnterRoom(39) + "tap StickItem\nwait 0.3\nitem StickItem\n", "room39");
        ASSERT_TRUE(r.ok) << r.Text();
        GameObject* gate = GameDriver::ActiveRoomObject("GateTrack/SlideDoor");
        ASSERT_NE(gate, nullptr);
        Vec3 p = gate->transform().localPosition();
        gate->transform().SetLocalPosition({p.x, c.gateY, p.z});
        std::string then = c.opens ? "expect sound sndTick\nexpect door == opened\nexpect items == []\n"
                                   : "expect sound sndDz\nexpect door == closed\nexpect items == [StickItem]\n";
        r = game.Run("tap StickPlace\n" + then, "room39");
        EXPECT_TRUE(r.ok) << r.Text();
    }
}

TEST(Room036, HitWindowIncludesItsBounds) {
    struct Case {
        Vec3 arrow;
        bool hit;
    };
    for (Case c : {Case{{0.1f, 2.65f, 0}, true}, Case{{-0.8f, 2.3f, 0}, true}, Case{{1, 3, 0}, true},
                   Case{{-0.81f, 2.65f, 0}, false}, Case{{1.01f, 2.65f, 0}, false}, Case{{0.1f, 2.29f, 0}, false},
                   Case{{0.1f, 3.01f, 0}, false}, Case{{0, -0.2f, 0}, false}}) {
        EXPECT_EQ(Door036Bow::IsHit(c.arrow), c.hit) << c.arrow.x << ", " << c.arrow.y;
    }
}

// Every finger on the screen rubs, not only the one on the object; a lifted one ends the rub.
class TouchRubbing : public test::TouchScene {
protected:
    void Fingers(std::initializer_list<RawTouch> touches) {
        engine_->injected().touches = touches;
        Frames(1);
    }
};

TEST_F(TouchRubbing, CountsEveryMovingFingerAndStopsOnALiftedOne) {
    float total = 0;
    Fingers({{.id = 1, .x = 50, .y = 100, .down = true}, {.id = 2, .x = 120, .y = 100, .down = true}});
    Fingers({{.id = 1, .x = 50, .y = 100, .down = true}, {.id = 2, .x = 120, .y = 100, .down = true}});
    EXPECT_TRUE(AddTouchRub(total));
    EXPECT_FLOAT_EQ(total, 0) << "fingers held still rub nothing";
    Fingers({{.id = 1, .x = 60, .y = 100, .down = true}, {.id = 2, .x = 110, .y = 100, .down = true}});
    EXPECT_TRUE(AddTouchRub(total));
    EXPECT_FLOAT_EQ(total, 2 * Time::deltaTime);
    Fingers({{.id = 1, .x = 70, .y = 100, .down = true}, {.id = 2, .x = 110, .y = 100, .down = false}});
    EXPECT_FALSE(AddTouchRub(total));
    EXPECT_FLOAT_EQ(total, 3 * Time::deltaTime);
}

}  // namespace
}  // namespace lumi
