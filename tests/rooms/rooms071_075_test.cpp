// Rooms 71-75: the guide's step after each move of the player, where the choice is the room's own
// (room 71 reads which gear lies on which peg and which bar cell still holds one).
#include "tests/rooms/room_guide.h"

namespace lumi {
namespace {

using test::GuideCase;

class Rooms071To075Guide : public test::RoomGuide {};

TEST_P(Rooms071To075Guide, FollowsThePlayer) { PlaySteps(); }

INSTANTIATE_TEST_SUITE_P(
    Rooms, Rooms071To075Guide,
    testing::Values(
        // A wrong gear on a peg asks for that gear back; a right one points on along the chain, unless
        // a gear still waits in the middle cell of the bar.
        GuideCase{"room71", 71,
                  {{"tap RedGear\nwait 0.3", 16},
                   {"item RedGear", 9},
                   {"tap Blue\nwait 0.2", 10},
                   {"tap RedGear\nwait 0.3", 16},
                   {"tap BlueGear\nwait 0.3", 13},
                   {"item BlueGear\ntap Yellow\nwait 0.2", 4},
                   {"tap BlueGear\nwait 0.3", 13},
                   {"item BlueGear\ntap Blue\nwait 0.2", 5},
                   {"tap GreenGear\nwait 0.3\ntap YellowGear\nwait 0.3", 14},
                   {"item YellowGear\ntap Yellow\nwait 0.2", 11},
                   {"item GreenGear\ntap Red\nwait 0.2", 8}},
                  // the crank's step is 1, so the room opens on the first gear's
                  13},
        // The key asks for the screw still loose, whichever was tightened first.
        GuideCase{"room73", 73,
                  {{"tap Floor1/ScrewItem\ntap Floor2/ScrewItem\ntap KeyItem\nwait 0.4", 14},
                   {"item ScrewItem\ntap Screw1\nitem ScrewItem\ntap Screw2", 6},
                   {"item KeyItem", 5},
                   {"tap Screw1", 4},
                   {"item KeyItem", 7},
                   {"tap Screw2", 9}}},
        // The guide asks for the first tool in hint order still missing, whatever was hung.
        GuideCase{"room75", 75,
                  {{"tap Tools/Wrench\nwait 0.3", 7},
                   {"item Wrench\ntap Spots/Wrench", 1},
                   {"tap Tools/Hammer\nwait 0.3\nitem Hammer\ntap Spots/Hammer", 4},
                   {"tap Tools/Saw\nwait 0.3\nitem Saw\ntap Spots/Saw", 8}}}),
    [](const testing::TestParamInfo<GuideCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lumi
