// Rooms 6-10: the guide's step after each move of the player, which the play scripts cannot read.
#include "tests/rooms/room_guide.h"

namespace lumi {
namespace {

using test::GuideCase;
using test::RoomGuide;

// Runs once for each case below, in a game of its own. A failed command or a wrong opening step
// ends the case, while a wrong step after a command is recorded and the play goes on.
TEST_P(RoomGuide, FollowsThePlayer) { PlaySteps(); }

// One whole chop is one command, so the guide is read only after the third tap and its wait, not
// between taps.
const std::string kChop = "tap Bush{}\nwait 0.5\ntap Bush{}\nwait 0.5\ntap Bush{}\nwait 0.6\n";

std::string Chop(int bush) {
    std::string out = kChop, b = std::to_string(bush);
    // Each pass fills the first slot left, so Chop(2) taps Bush2 three times. The loop ends
    // because a number never brings in a new pair of braces.
    for (size_t at; (at = out.find("{}")) != std::string::npos;) out.replace(at, 2, b);
    return out;
}

// Leaves and machete count as one move: the first step checked in room 9 is the 3 that follows
// both.
const std::string kToMachete = "drag Leaves 0.3 0 0.3\nwait 0.6\ntap Machete\nwait 0.3\n";

// Steps of a case build on each other, so their order matters. A 0 is compared like other states
// but needs no entry in the guide's list, as in room 8 between the drag and the wait. In room 9
// states 4, 5 and 6 stand for bushes 1, 2 and 3: chopping 2 first leaves 4, then chopping 1 skips
// to 6. The case name ends up in the test name and the data folder, so it must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rooms, RoomGuide,
    testing::Values(
        GuideCase{"room6", 6,
                  {{"tap MatchBox\nwait 0.3", 1},
                   {"tap Scrap\nwait 0.3", 2},
                   {"item Scrap", 3},
                   {"tap Chest", 3},
                   {"tap DynamiteItem\nwait 0.3", 4},
                   {"item DynamiteItem", 7},
                   {"tap Spot", 5},
                   {"tap MatchBox\nwait 0.3", 6},
                   {"item MatchBox", 7},
                   {"tap Spot", 0}}},
        GuideCase{"room7", 7,
                  {{"tap WheelItem\nwait 0.3", 2},
                   {"item WheelItem", 3},
                   {"tap Door/WheelMount", 4},
                   {"rub Door/WheelMount 0.5", 4},
                   {"rub Door/WheelMount 1.0", 0}}},
        GuideCase{"room8", 8,
                  {{"drag Magazine -0.1 0 0.3", 1},
                   {"drag Magazine -0.3 0 0.3", 0},
                   {"wait 0.7", 2},
                   {"tap BataryItem\nwait 0.3", 3},
                   {"item BataryItem", 4},
                   {"tap BatterySlot", 5},
                   {"tap Disk\nwait 0.3", 6},
                   {"item Disk", 7},
                   {"tap DiskSlot", 0}}},
        // The guide always points at the first bush still standing, whatever the order.
        GuideCase{"room9_in_order", 9,
                  {{kToMachete, 3}, {"item Machete", 4}, {Chop(1), 5}, {Chop(2), 6}, {Chop(3), 0}}},
        GuideCase{"room9_last_bush_first", 9,
                  {{kToMachete, 3}, {"item Machete", 4}, {Chop(3), 4}, {Chop(1), 5}, {Chop(2), 0}}},
        GuideCase{"room9_middle_bush_first", 9,
                  {{kToMachete, 3}, {"item Machete", 4}, {Chop(2), 4}, {Chop(1), 6}, {Chop(3), 0}}},
        GuideCase{"room10", 10,
                  {{"tap Wood\nwait 0.3", 2},
                   {"item Wood", 3},
                   {"tap Rag", 2},
                   {"item Torch", 4},
                   {"tap Flame", 2},
                   {"item TorchFire", 5},
                   {"tap Tiger", 6},
                   {"drag BurningTorch 1.5 0.6 0.4\ndrag BurningTorch -1.5 -0.6 0.4", 6},
                   {"drag BurningTorch 1.5 0.6 0.4\ndrag BurningTorch -1.5 -0.6 0.4", 6},
                   {"drag BurningTorch 1.5 0.6 0.4", 0}}}),
    [](const testing::TestParamInfo<GuideCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lumi
