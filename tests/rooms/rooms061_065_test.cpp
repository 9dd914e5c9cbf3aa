// Rooms 61-65: the guide's step after each move of the player, and the lock's dial readings, which the
// walkthrough cannot set exactly.
#include "tests/rooms/room_guide.h"

#include "game/rooms/061-065/Rooms061To065.h"

namespace lumi {
namespace {

using test::GameDriver;
using test::GuideCase;

// Plays rooms 61 to 65 by script and compares the guide's step number after each move with a
// table, then tries room 61's lock at exact angles. Each GuideCase below reaches the one
// parameterized test, whose PlaySteps call comes from the shared fixture. The rows of a case run
// in order and build on each other, so a row moved or dropped changes what the later ones should
// expect. The dial test stands apart: it drives a game of its own for each angle.
class Rooms061To065Guide : public test::RoomGuide {};

// Runs once for each GuideCase, so a failing room does not keep the others from being played.
TEST_P(Rooms061To065Guide, FollowsThePlayer) { PlaySteps(); }

INSTANTIATE_TEST_SUITE_P(
    Rooms, Rooms061To065Guide,
    testing::Values(
        GuideCase{"room61", 61,
                  {{"tap StoolItem\nwait 0.3", 2},
                   {"item StoolItem", 3},
                   {"tap StoolPlace", 4},
                   {"tap ScrapItem\nwait 0.3", 5},
                   {"item ScrapItem", 8},
                   {"tap Lock", 6},
                   {"drag Lock 0 -0.3 0.3\nwait 0.6", 7},
                   {"drag StairTrack/StairItem 0 -0.5 0.3", 0}}},
        // Switching off says what comes next: the box, the knife, the knife in the bar, the cable.
        GuideCase{"room62", 62,
                  {{"tap Switch", 1},
                   {"tap Switch", 2},
                   {"drag BoxTrack/Box -0.5 0 0.3\nwait 0.6", 2},
                   {"tap Switch", 3},
                   {"tap Knife\nwait 0.3", 4},
                   {"item Knife", 5},
                   {"tap Lamp", 4},
                   {"item Knife\ntap Lamp", 6},
                   {"tap Switch", 2},
                   {"tap Switch", 6},
                   {"tap Cabel\nwait 0.3", 8},
                   {"item Cabel", 9},
                   {"drag Lamp 1.2 -0.3 0.3", 4},
                   {"item Cabel\ndrag-to Lamp Red 0.5", 2},
                   {"tap Switch", 0}}},
        GuideCase{"room63", 63,
                  {{"drag Machine 0.8 0 0.2", 0},
                   {"wait 0.5", 1},
                   {"drag Machine 0.8 0 0.2\nwait 0.5", 2},
                   {"tap Water\nwait 0.3", 3},
                   {"item Water", 4},
                   {"tap Glass", 4},
                   {"tap Glass\nwait 0.3", 5},
                   {"item Glass", 8},
                   {"tap Men", 6},
                   {"tap Map", 0},
                   {"wait 0.6", 7},
                   {"tap LargeMap\nwait 0.6", 0}}},
        GuideCase{"room64", 64,
                  {{"tap Bit\nwait 0.3", 2},
                   {"item Bit", 3},
                   {"tap Case", 3},
                   {"tap AxeItem\nwait 0.3", 4},
                   {"item AxeItem", 5},
                   {"tap Box", 6},
                   {"tap Tools\nwait 0.3", 7},
                   {"item Tools", 8},
                   {"tap Chains", 0}}},
        GuideCase{"room65", 65,
                  {{"tap MopItem\nwait 0.3", 2},
                   {"item MopItem", 3},
                   {"tap MopCollider", 4},
                   {"drag Mop 1.75 2.3 0.5", 5},
                   {"drag Mop 0 -4 0.5\nwait 0.6", 0}}}),
    [](const testing::TestParamInfo<GuideCase>& info) { return info.param.name; });

// The lock reads its angle as a dial: up past 7 degrees, or down to 350 and below in one go, the bar
// springs back to 7; 350 to 355 is left alone; 355 and on springs the lock.
TEST(Room061, LockDialSnapsHoldsOrSprings) {
    struct Case {
        float dial;
        float after;  // the dial once pressed (-1: sprung)
    };
    // The cases sit close to the limits: 350 still snaps to 7 while 350.5 stays, and 354.5 stays
    // while 355.2 springs. 3 lies below 7 and is left as it is.
    for (Case c : {Case{8, 7}, Case{180, 7}, Case{350, 7}, Case{350.5f, 350.5f}, Case{354.5f, 354.5f},
                   Case{355.2f, -1}, Case{359.5f, -1}, Case{3, 3}}) {
        SCOPED_TRACE(c.dial);
        // Built inside the loop, so a lock sprung by one case cannot carry over, and the old game
        // is destroyed before the next one starts.
        GameDriver game("room61_dial");
        // The same six moves that open room 61's guide case; they bring the scrap into the lock.
        ScriptResult r = game.Run(GameDriver::EnterRoom(61) +
                                      "tap StoolItem\nwait 0.3\nitem StoolItem\ntap StoolPlace\ntap ScrapItem\nwait 0.3\n"
                                      "item ScrapItem\ntap Lock\n",
                                  "room61");
        ASSERT_TRUE(r.ok) << r.Text();
        GameObject* lock = GameDriver::ActiveRoomObject("Lock");
        ASSERT_NE(lock, nullptr);
        lock->transform().SetLocalEulerAngles({0, 0, c.dial});
        // Carries on in the same game, keeping the angle just set. The move is tiny, so the lock
        // handles a drag while the dial stays practically where it was put.
        r = game.Run("press Lock\nmove Lock 0 -0.001 0.05\nrelease Lock\n", "room61");
        ASSERT_TRUE(r.ok) << r.Text();
        auto* scrap = lock->GetComponent<Door061Scrap>();
        if (c.after < 0) {
            EXPECT_FALSE(scrap->enabled());
            continue;
        }
        EXPECT_TRUE(scrap->enabled());
        // Negative readings go back onto the dial before comparing: -9.5 becomes 350.5, while 7
        // stays 7.
        float z = FingerFollow::SignedAngle(lock->transform().localEulerAngles().z);
        EXPECT_NEAR(z < 0 ? z + 360 : z, c.after, 0.2f);
    }
}

}  // namespace
}  // namespace lumi
