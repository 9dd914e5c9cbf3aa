// The back key with something open over a room (the store, a keypad, a clue card, a close-up): it
// closes that and the player stays in the room, the puzzle as it was; pressed again with nothing open,
// it goes back to the menu.
#include <gtest/gtest.h>

#include "game/core/RoomOverlay.h"
#include "game/hints/Store.h"
#include "tests/rooms/game_script.h"

namespace lumi {
namespace {

struct OpenCase {
    const char* name;
    int room;
    std::string open;  // commands that open it
    // Room 63's map close-up is the room's last step: closing it, by tap or back key, opens the door.
    const char* doorAfter = "closed";
    // A puzzle board put away half done: commands that find it as it was left and bring it back.
    std::string reopen = "";
};

bool SomethingOpen() {
    GameManager* gm = GameManager::Instance;
    return (StoreController::Instance && StoreController::Instance->IsOpen()) || FindOpenOverlay(gm->GetActiveRoom());
}

class BackKey : public RoomGameTest, public testing::WithParamInterface<OpenCase> {
protected:
    BackKey() : RoomGameTest(std::string("back-key-") + GetParam().name) {}
};

TEST_P(BackKey, ClosesWhatIsOpenAndKeepsTheRoom) {
    const OpenCase& c = GetParam();
    const std::string n = std::to_string(c.room);
    Enter(c.room);
    Run(c.open);
    ASSERT_TRUE(SomethingOpen()) << "nothing opened";
    Run("key back\nwait 1.2\nexpect room == " + n + "\nexpect door == " + c.doorAfter + "\n");
    EXPECT_FALSE(SomethingOpen());
    if (!c.reopen.empty()) {
        Run(c.reopen);
        ASSERT_TRUE(SomethingOpen()) << "its opener did not bring it back";
        Run("key back\nwait 1.2\nexpect room == " + n + "\n");
        EXPECT_FALSE(SomethingOpen());
    }
    Run("key back\nuntil room == menu 3\n");
}

std::string Keypad(int room) { return "tap @Door0" + std::to_string(room) + "KeyboardButton\nwait 0.6\n"; }

INSTANTIATE_TEST_SUITE_P(
    Rooms, BackKey,
    testing::Values(OpenCase{"store", 10, "tap StoreButton\nwait 0.6\n"},
                    OpenCase{"card15", 15, "tap Card\nwait 0.6\n"},
                    OpenCase{"closeUp16", 16, "tap Field\nwait 0.7\n"},
                    OpenCase{"closeUp21", 21, "tap Cabinet\nwait 0.7\n"},
                    OpenCase{"closeUp23", 23, "tap Panel\ntap Panel\nwait 0.8\n"},
                    OpenCase{"closeUp50", 50, "tap Map\nwait 0.7\n"},
                    OpenCase{"closeUp63", 63,
                             "hold Machine 0.5\ntap Glass\ntap Men\ndrag Machine 0.8 0 0.2\ndrag Machine -0.8 0 0.1\nwait 0.3\n"
                             "drag Machine 0.8 0 0.2\nwait 0.5\ntap Water\nwait 0.3\nitem Water\ntap Men\ntap Glass\ntap Glass\n"
                             "wait 0.3\nitem Glass\ntap Men\ntap Map\nwait 0.6\n",
                             "opened"},
                    OpenCase{"board51", 51, "tap CarDoor\ntap Screw\nwait 0.3\nitem Screw\ntap Wheel\nwait 1.1\ntap Field/RedArrow\nwait 0.6\n",
                             "closed", "expect lpos Field.x ~= 6\nexpect items == []\ntap Wheel\nwait 1.1\nexpect lpos Field.x ~= 0\n"
                             "expect rot Field/RedArrow.z ~= 45\n"},
                    OpenCase{"board54", 54, "drag Floor/Box 0.3 0\nwait 0.6\ntap Floor/Disk\nwait 0.3\nitem Disk\ntap Computer\nwait 1.1\n",
                             "closed", "expect active Monitors == false\nexpect items == []\ntap Computer\nwait 1.1\nexpect scale Monitors.x ~= 1\n"},
                    OpenCase{"board77", 77, "tap MapItem\nwait 1.2\ndrag-to Puzzle/Piece1 Puzzle/Slot1\n", "closed",
                             "expect lpos Puzzle.y ~= 10\nexpect guide == 1\ntap MapItem\nwait 1.2\nexpect lpos Puzzle.y ~= -0.5\n"
                             "expect enabled Puzzle/Slot1.SpriteRenderer == true\nexpect active Puzzle/Piece1 == false\n"},
                    OpenCase{"board78", 78, "tap Cap\ntap Cap\nwait 1.2\ntap Field/Pipe9\nwait 0.6\n", "closed",
                             "expect lpos Field.y ~= 10\nexpect guide == 2\ntap Cap\nwait 1.2\nexpect lpos Field.y ~= 0\n"
                             "expect rot Field/Pipe9.z ~= 270\n"},
                    OpenCase{"keypad15", 15, Keypad(15)}, OpenCase{"keypad28", 28, Keypad(28)},
                    OpenCase{"keypad59", 59, Keypad(59)}, OpenCase{"keypad76", 76, Keypad(76)},
                    OpenCase{"keypad81", 81, Keypad(81)}, OpenCase{"keypad85", 85, Keypad(85)},
                    OpenCase{"keypad87", 87, Keypad(87)}, OpenCase{"keypad90", 90, Keypad(90)},
                    OpenCase{"keypad93", 93, Keypad(93)}, OpenCase{"keypad96", 96, Keypad(96)}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumi
