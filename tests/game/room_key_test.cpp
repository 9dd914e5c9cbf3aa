// The room key (the skip bought with a video) in every room: afterwards the doorway takes the tap a
// solved room's doorway takes, on the centre of its arrow, and the next room arrives.
#include <gtest/gtest.h>

#include "game/hints/Store.h"
#include "tests/rooms/game_script.h"

namespace lumi {
namespace {

class RoomKey : public RoomGameTest, public testing::WithParamInterface<int> {
protected:
    RoomKey() : RoomGameTest("room-key-" + std::to_string(GetParam())) {}
};

TEST_P(RoomKey, LeavesTheDoorwayWalkable) {
    const int n = GetParam();
    Enter(n);
    SkipReward(GameManager::Instance);
    Run("wait 1.2\nexpect door == opened\nexpect active SwithLevelRegion/Arrow == true\ntap SwithLevelRegion/Arrow\nuntil room == " +
        std::to_string(n + 1) + " 3\n");
}

INSTANTIATE_TEST_SUITE_P(Rooms, RoomKey, testing::Range(1, 100),
                         [](const testing::TestParamInfo<int>& info) { return "room" + std::to_string(info.param); });

}  // namespace
}  // namespace lumi
