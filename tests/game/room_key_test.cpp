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

namespace lumi {
namespace {

class LastRoomKey : public RoomGameTest {
protected:
    LastRoomKey() : RoomGameTest("last-room-key") {}
};

// Whatever reaches the reward in room 100 (a video queued from an earlier room, say) stores nothing
// and leaves the room as it is; Continue still returns to room 100.
TEST_F(LastRoomKey, StoresNothingAndLeavesTheRoomAsItIs) {
    Enter(100);
    SkipReward(GameManager::Instance);
    Run("wait 1.2\nexpect door == closed\nexpect pref LastOpenedRoomID == 100\nexpect pref Room101State missing\n"
        "key back\nuntil room == menu 3\nwait 1\ntap Continue\nuntil room == 100 3\n");
}

}  // namespace
}  // namespace lumi
