// Rooms 21-25: the angles a play script cannot read. The real game runs through the script driver;
// the cases read the turned parts' transforms after exact finger moves.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/behaviours/FingerFollow.h"
#include "game/rooms/021-025/Rooms021To025.h"
#include "tests/rooms/game_script.h"

namespace lumi {
namespace {

class Rooms021To025 : public RoomGameTest {
protected:
    Rooms021To025() : RoomGameTest("rooms21-25") {}
};

// One finger move of a single frame, so the board reads exactly the angle of that move.
TEST_F(Rooms021To025, TheCupboardBoardIsFreedOnlyBetween18And25DegreesClockwise) {
    struct Case {
        float pixels;  // downwards: clockwise, one degree per 5 pixels
        bool freed;
        float angle;   // signed local z after the move
    } cases[] = {{-60, false, 0}, {150, false, 0}, {128, false, 0}, {60, false, -12}, {100, true, -20}, {122, true, -24.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        ASSERT_NO_FATAL_FAILURE(Enter(21));
        ASSERT_NO_FATAL_FAILURE(Run("tap Cabinet\nwait 0.6\n"));
        GameObject* board = GameScript::InRoom("Cupboard/Board");
        ASSERT_TRUE(board);
        char move[96];
        std::snprintf(move, sizeof move, "drag Cupboard/Board 0 %.4f 0.016\n", -Units(board, c.pixels));
        ASSERT_NO_FATAL_FAILURE(Run(move));
        EXPECT_NEAR(FingerFollow::SignedAngle(board->transform().localEulerAngles().z), c.angle, 0.5f);
        EXPECT_EQ(board->GetComponent<Door021RotateItem>()->enabled(), !c.freed);
        EXPECT_EQ(board->GetComponent<Door021Slide>()->enabled(), c.freed);
        TearDown();
        SetUp();
    }
}

TEST_F(Rooms021To025, AWireTileThatStopsNearAQuarterIsSnappedToIt) {
    ASSERT_NO_FATAL_FAILURE(Enter(23));
    ASSERT_NO_FATAL_FAILURE(Run("tap Panel\nwait 0.7\n"));
    GameObject* tile = GameScript::InRoom("Plase/Tile5");
    ASSERT_TRUE(tile);
    auto* part = tile->GetComponent<Door023RotatePart>();
    // Knocked a degree off straight: the quarter turn ends at 89, which reads as 90.
    tile->transform().SetLocalEulerAngles({0, 0, 179});
    part->posZ = 179;
    ASSERT_NO_FATAL_FAILURE(Run("tap Plase/Tile5\nwait 0.6\n"));
    EXPECT_EQ(part->posZ, 90);
    EXPECT_EQ(tile->transform().localEulerAngles().z, 90);
    EXPECT_FALSE(part->isRight);
    // From 90 the next quarter is 0: right for a straight tile.
    ASSERT_NO_FATAL_FAILURE(Run("tap Plase/Tile5\nwait 0.6\n"));
    EXPECT_EQ(part->posZ, 0);
    EXPECT_TRUE(part->isRight);
}

}  // namespace
}  // namespace lumi
