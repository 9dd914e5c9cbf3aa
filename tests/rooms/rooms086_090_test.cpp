// Rooms 86-90: the guide's step after each move of the player, where the room works the step out
// itself (room 86 undoes moves off its plan, room 89 asks for the reset after a wrong lever).
#include "tests/rooms/room_guide.h"

namespace lumi {
namespace {

using test::GuideCase;

class Rooms086To090Guide : public test::RoomGuide {};

TEST_P(Rooms086To090Guide, FollowsThePlayer) { PlaySteps(); }

INSTANTIATE_TEST_SUITE_P(
    Rooms, Rooms086To090Guide,
    testing::Values(
        // A move off the plan puts its undoing first: three more quarter turns, or two more passes.
        GuideCase{"room86", 86,
                  {{"tap Bubble\nwait 0.4\ntap Disk1\nwait 0.6", 3},
                   {"tap Disk1\nwait 0.6\ntap Disk1\nwait 0.6", 3},
                   {"tap Disk1\nwait 0.6", 1},
                   {"tap PassButton\ntap PassButton", 1},
                   {"tap PassButton", 1},
                   {"tap PassButton", 2}}},
        // Each item asks for where it goes next; the tool is asked for twice, for the hook and the wire.
        GuideCase{"room88", 88,
                  {{"tap Tool\nwait 0.8", 8},
                   {"item Tool", 9},
                   {"tap Hook\nwait 0.8", 3},
                   {"drag Chains 0 -0.2 0.3\nwait 0.6", 5},
                   {"item Hook", 10},
                   {"tap Stick", 2},
                   {"item Tool", 7},
                   {"tap Wire\nwait 0.8", 11},
                   {"item Wire\ntap Stick", 6},
                   {"tap StickItem\nwait 0.8", 13},
                   {"item StickItem", 14},
                   {"tap KeyWell\nwait 0.8", 15},
                   {"item Key", 16}}},
        // Off the lever sequence the wheels keep the wrong turn: the reset first, then the sequence anew.
        GuideCase{"room89", 89,
                  {{"tap Lever2\nwait 0.6", 1},
                   {"tap Lever2\nwait 0.6", 4},
                   {"tap Reset", 2},
                   {"tap Lever2\nwait 0.6\ntap Lever1\nwait 0.6", 3},
                   {"tap Lever3\nwait 0.6", 5}},
                  2},
        GuideCase{"room90", 90,
                  {{"tap Bubble\nwait 0.4\ntap Hummer\nwait 0.8", 2},
                   {"item Hummer", 6},
                   {"tap Hole", 3},
                   {"tap Hole", 4},
                   {"tap Tuner\nwait 1.1", 7},
                   {"tap Tuner\nwait 1.1", 5}}}),
    [](const testing::TestParamInfo<GuideCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lumi
