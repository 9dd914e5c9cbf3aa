// Rooms 96-100: the magic-square check of room 97, the wheel table of room 99, and the guide's step
// after each move in rooms 97-99.
#include <gtest/gtest.h>

#include "game/rooms/096-100/Rooms096To100.h"
#include "tests/rooms/room_guide.h"

namespace lumi {
namespace {

TEST(Door097Square, OpensOnlyForEveryRowColumnAndBothDiagonals) {
    struct Case {
        const char* what;
        std::vector<int> squares;
        bool magic;
    };
    const Case cases[] = {
        {"the guide's square", {2, 7, 6, 9, 5, 1, 4, 3, 8}, true},
        {"the poster's example", {4, 9, 2, 3, 5, 7, 8, 1, 6}, true},
        {"the room's start", {7, 2, 6, 9, 5, 8, 4, 3, 1}, false},
        // two columns swapped: rows and columns still 15, the diagonals not
        {"rows and columns only", {7, 2, 6, 5, 9, 1, 3, 4, 8}, false},
        {"one diagonal wrong", {2, 7, 6, 9, 5, 1, 4, 8, 3}, false},
        {"a square left empty", {2, 7, 6, 9, 5, 1, 4, 3, 0}, false},
        {"too few squares", {2, 7, 6, 9, 5, 1, 4, 3}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Door097CellsController::IsMagic(c.squares), c.magic) << c.what;
}

TEST(Door099Wheels, FourTapsComeBackRoundAndUnknownNamesTurnAsWheel4) {
    for (const char* wheel : {"Wheel1", "Wheel2", "Wheel3", "Wheel4"}) {
        for (int start = 1; start <= 4; ++start) {
            int p = start;
            for (int tap = 0; tap < 4; ++tap) p = Door099Whell::StepFor(wheel, p).next;
            EXPECT_EQ(p, start) << wheel << " from " << start;
        }
    }
    const auto& odd = Door099Whell::StepFor("Crank", 2);
    const auto& four = Door099Whell::StepFor("Wheel4", 2);
    EXPECT_EQ(&odd, &four);
    // Position 3 of the first wheel sends its second and third weights to the bottom.
    const auto& s = Door099Whell::StepFor("Wheel1", 3);
    EXPECT_EQ(s.angle, 90);
    EXPECT_EQ(s.cargo[1], Door099Cargo::LOWEST);
    EXPECT_EQ(s.cargo[2], Door099Cargo::LOWEST);
    // The third wheel drives one weight only.
    EXPECT_EQ(Door099Whell::StepFor("Wheel3", 2).cargo[1], 0);
}

using test::GuideCase;

class Rooms096To100Guide : public test::RoomGuide {};

TEST_P(Rooms096To100Guide, FollowsThePlayer) { PlaySteps(); }

INSTANTIATE_TEST_SUITE_P(
    Rooms, Rooms096To100Guide,
    testing::Values(
        // Off the guide's two swaps the hand goes to the bubble; undone, it is back on the path.
        GuideCase{"room97", 97,
                  {{"drag-to Board/Tile4 Board/Tile3", 3},
                   {"drag-to Board/Tile4 Board/Tile3", 1},
                   {"drag-to Board/Tile7 Board/Tile2", 2}}},
        // The left bush first: its step is 3 whatever the right bush did.
        GuideCase{"room98", 98,
                  {{"drag RightBush 1.3 0\nwait 0.6", 2},
                   {"drag LeftBush -0.3 0\nwait 0.6", 3},
                   {"tap Shovel\nwait 0.5", 4},
                   {"item Shovel", 5},
                   {"tap Sand", 6},
                   {"tap Bucket\nwait 0.5", 7},
                   {"item Bucket", 8}}},
        // Wheel 2 until it stands at 1, wheel 1 until the last weight is down, then wheel 3.
        GuideCase{"room99", 99,
                  {{"tap Wheel1\nwait 0.6", 2},
                   {"tap Wheel1\nwait 0.6\ntap Wheel1\nwait 0.6\ntap Wheel1\nwait 0.6", 2},
                   {"tap Wheel2\nwait 0.6\ntap Wheel2\nwait 0.6", 1},
                   {"tap Wheel1\nwait 0.6", 3}},
                  2}),
    [](const testing::TestParamInfo<GuideCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lumi
