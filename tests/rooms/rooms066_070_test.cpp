// Rooms 66-70: the guide's step after each move of the player, whatever order the player takes.
#include "tests/rooms/room_guide.h"

namespace lumi {
namespace {

using test::GuideCase;

// Plays rooms 66 to 70 by script and checks which step the guide shows after each row of moves,
// including moves made early, repeated or left half done. The table at the end supplies one
// GuideCase per room to the single test body, which leaves the playing and comparing to PlaySteps.
// Rows share one running room, so each expected number depends on all the rows before it.
class Rooms066To070Guide : public test::RoomGuide {};

// The body is the same for every room; another room needs only another GuideCase in the table.
TEST_P(Rooms066To070Guide, FollowsThePlayer) { PlaySteps(); }

// The expected steps need not rise by one. In room 67 the torch packed early leaves the guide at
// 3, and the book then takes it straight to 5. In room 68 choosing the can gives 4 and choosing it
// again gives 1, as it is no longer held. Moves joined in one row get a single check after the
// last of them, as with the four remaining boards of room 69.
INSTANTIATE_TEST_SUITE_P(
    Rooms, Rooms066To070Guide,
    testing::Values(
        // A handle pressed without turning leaves the guide on the handle.
        GuideCase{"room66", 66,
                  {{"drag Fuel -0.1 0 0.3", 1},
                   {"drag Fuel -0.5 0 0.3", 0},
                   {"wait 0.6", 2},
                   {"tap Fuel", 3},
                   {"press Fuel/Handler\nwait 2.2\nrelease Fuel/Handler", 3},
                   {"turn Fuel/Handler 1080 2.4", 4},
                   {"tap Helicopter/CabinDoor", 0}}},
        // The guide asks for the first thing still out of the bag; the cloth first shows the compass.
        GuideCase{"room67", 67,
                  {{"tap Cupboard", 2},
                   {"tap BagItem", 3},
                   {"drag-to Torch Bag 0.4", 3},
                   {"drag-to Book Bag 0.4", 5},
                   {"drag-to Map Bag 0.4\ndrag-to Cup Bag 0.4", 7},
                   {"drag Cover -1 0 0.3", 0},
                   {"wait 0.6", 8},
                   {"drag-to Compass Bag 0.4", 0}}},
        GuideCase{"room68", 68,
                  {{"tap CanItem\nwait 0.3", 1},
                   {"item CanItem", 4},
                   {"item CanItem", 1},
                   {"item CanItem\ntap CanPlace", 1},
                   {"tap Knife\nwait 0.3", 2},
                   {"item Knife", 3},
                   {"tap CanPlace", 0}}},
        GuideCase{"room69", 69,
                  {{"tap BoardSpot1/Board\nwait 0.3", 1},
                   {"item Board", 3},
                   {"tap Bridge", 1},
                   {"tap BoardSpot2/Board\nwait 0.3\nitem Board\ntap Bridge\ntap BoardSpot3/Board\nwait 0.3\nitem Board\n"
                    "tap Bridge\ntap BoardSpot4/Board\nwait 0.3\nitem Board\ntap Bridge\ntap BoardSpot5/Board\nwait 0.3\n"
                    "item Board\ntap Bridge\nwait 1.1", 4},
                   {"drag-to Puzzle/Plank3 Puzzle/Slot3 0.4", 4},
                   {"drag-to Puzzle/Plank1 Puzzle/Slot1 0.4\ndrag-to Puzzle/Plank2 Puzzle/Slot2 0.4\n"
                    "drag-to Puzzle/Plank4 Puzzle/Slot4 0.4\ndrag-to Puzzle/Plank5 Puzzle/Slot5 0.4\nwait 1.1", 0}}},
        GuideCase{"room70", 70,
                  {{"drag Bush -2.4 0 0.4", 0},
                   {"wait 0.6", 2},
                   {"tap StickItem\nwait 0.3", 3},
                   {"item StickItem", 4},
                   {"tap StickPlace", 5},
                   {"tap Stone\nwait 0.3", 6},
                   {"item Stone", 8},
                   {"tap StickPlace", 7},
                   {"wait 0.2\ntap Rope", 0}}}),
    [](const testing::TestParamInfo<GuideCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lumi
