// Rooms 56-60: the guide's step after each move of the player, and the torch's touch counting, which
// the play scripts see only through sounds.
#include "tests/rooms/room_guide.h"

#include "game/rooms/056-060/Rooms056To060.h"

namespace lumi {
namespace {

using test::GameDriver;
using test::GuideCase;

class Rooms056To060Guide : public test::RoomGuide {};

TEST_P(Rooms056To060Guide, FollowsThePlayer) { PlaySteps(); }

INSTANTIATE_TEST_SUITE_P(
    Rooms, Rooms056To060Guide,
    testing::Values(
        // The cap and the flap share a place: the first step points there for both taps.
        GuideCase{"room56", 56,
                  {{"tap Cover", 1},
                   {"tap CorkItem\nwait 0.8", 3},
                   {"drag Station/Nozzle 2.55 0.4 0.4", 0},
                   {"wait 3.2", 2},
                   {"item CorkItem", 1},
                   {"item CorkItem", 2},
                   {"item CorkItem\ntap Cover", 1},
                   {"tap Cover", 0}}},
        // The wrench goes back to the bar after unscrewing: the guide asks for it again once the spare is on.
        GuideCase{"room57", 57,
                  {{"tap JackItem\nwait 0.3", 5},
                   {"item JackItem", 7},
                   {"tap JackPlace", 7},
                   {"tap JackPlace\nwait 0.3", 4},
                   {"tap KeyItem\nwait 0.3", 2},
                   {"item KeyItem", 9},
                   {"tap CarWrapper/Wheel", 6},
                   {"tap WheelItem\nwait 0.3", 10},
                   {"item WheelItem", 11},
                   {"tap CarWrapper/Wheel", 2},
                   {"item KeyItem", 9},
                   {"tap CarWrapper/Wheel", 3},
                   {"tap JackPlace\nwait 0.8", 0}}},
        GuideCase{"room58", 58,
                  {{"tap Bug\nwait 0.3", 2},
                   {"item Bug", 3},
                   {"tap Glass", 4},
                   {"tap Scrap\nwait 0.3", 5},
                   {"item Scrap", 6},
                   {"tap CarDoor", 0}}},
        GuideCase{"room59", 59, {{"tap KeypadBox\nwait 0.5", 1}, {"type 396", 0}}}),
    [](const testing::TestParamInfo<GuideCase>& info) { return info.param.name; });

// The flags say whether the flame is on a bolt now; the counters how many separate touches it had.
TEST(Room060, TouchFlagsFollowTheFlameAndCountSeparateTouches) {
    struct Step {
        const char* move;
        bool onTop, onBottom;
        int top, bottom;
    };
    const Step steps[] = {
        {"move Gas 2.3 1.0 0.3\n", false, true, 0, 1},   // onto the bottom bolt
        {"move Gas 0.1 0 0.2\n", false, true, 0, 1},     // still on it: no new touch
        {"move Gas -0.1 1.9 0.3\n", true, false, 1, 1},  // up to the top one
        {"move Gas 0 -0.9 0.2\n", false, false, 1, 1},   // between the two
        {"move Gas 0 -1.0 0.2\n", false, true, 1, 2},
    };
    // The finger stays down through the moves, so each step replays the drag up to it.
    std::string moves;
    for (const Step& s : steps) {
        moves += s.move;
        GameDriver game("room60_flags");
        ScriptResult r = game.Run(GameDriver::EnterRoom(60) + "tap Bubble\nwait 0.4\npress Gas\n" + moves, "room60");
        ASSERT_TRUE(r.ok) << r.Text();
        GameObject* torch = GameDriver::ActiveRoomObject("Gas");
        auto* gas = torch ? torch->GetComponent<Door060Gas>() : nullptr;
        ASSERT_NE(gas, nullptr);
        EXPECT_EQ(gas->isActiveTop, s.onTop) << s.move;
        EXPECT_EQ(gas->isActiveBottom, s.onBottom) << s.move;
        EXPECT_EQ(gas->topBolt, s.top) << s.move;
        EXPECT_EQ(gas->bottomBolt, s.bottom) << s.move;
        EXPECT_EQ(GameDriver::State(), 1) << "the door stays shut: " << s.move;
    }
}

}  // namespace
}  // namespace lumi
