// Rooms 91-95: what a play script cannot read: the guide's step after each move, room 92's board model,
// its hint counter and finger, and the swipe directions; room 95's stake sets solving the room.
#include <cmath>

#include "game/rooms/091-095/Rooms091To095.h"
#include "tests/rooms/game_script.h"
#include "tests/rooms/room_guide.h"

namespace lumi {
namespace {

using test::GuideCase;

class Rooms091To095Guide : public test::RoomGuide {};

TEST_P(Rooms091To095Guide, FollowsThePlayer) { PlaySteps(); }

INSTANTIATE_TEST_SUITE_P(
    Rooms, Rooms091To095Guide,
    testing::Values(
        // Items waiting in the bar's middle or right cell are asked for when the hand is tapped.
        GuideCase{"room91", 91,
                  {{"wait 1.5\ntap HandItem\nwait 0.4", 12},
                   {"item HandItem", 13},
                   {"tap Hand", 4},
                   {"tap Floor2/Screw\nwait 0.4", 14},
                   {"tap Floor1/Screw\nwait 0.4\nitem Screw", 13},
                   {"tap Hand", 6},
                   {"item Screw\ntap Hand", 7},
                   {"tap Rack/Tool\nwait 0.4", 15},
                   {"item Tool", 16},
                   {"tap Hand", 8},
                   {"tap OilBox/Oil\nwait 0.4", 9},
                   {"item Oil", 17},
                   {"tap Cylinders/Left", 10},
                   {"tap Cylinders/Right", 3},
                   {"tap Hand", 11},
                   {"tap Panel/Lever", 0}}},
        // Gears out of hint order: the guide waits on the first one still in.
        GuideCase{"room94", 94,
                  {{"tap Motor/Gears/Green\nwait 0.7", 1},
                   {"tap Motor/Gears/Red\nwait 0.7", 2},
                   {"tap Motor/Gears/Blue\nwait 0.7", 4},
                   {"tap Motor/Gears/Yellow\nwait 0.7", 5},
                   {"tap Motor/Gears/Purple\nwait 0.7", 6},
                   {"tap Motor/Cover", 7},
                   {"tap Bag\ntap Bag\nwait 0.6", 9},
                   {"item Key", 10},
                   {"tap Ignition", 0}}},
        GuideCase{"room95", 95,
                  // Off the way (the second before the first, the fifth) the guide waits or asks to undo.
                  {{"tap Stakes/Stake2\nwait 0.7", 1},
                   {"tap Stakes/Stake1\nwait 0.7", 4},
                   {"tap Stakes/Stake5\nwait 0.7", 4},
                   {"tap Stakes/Stake4\nwait 0.7", 5},
                   {"tap Stakes/Stake5\nwait 0.7", 6},
                   {"tap Stakes/Stake6\nwait 0.7", 0}}}));

TEST(Door092Swipe, AnglesCountCounterClockwiseFromRight) {
    struct Case {
        Vec2 to;
        float angle;
    };
    for (const Case& c : {Case{{1, 0}, 0}, Case{{0, 1}, 90}, Case{{-1, 0}, 180}, Case{{0, -1}, 270},
                          Case{{1, -1}, 315}, Case{{-1, 1}, 135}}) {
        SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y);
        EXPECT_NEAR(Door092Item::SwipeAngle({0, 0}, c.to), c.angle, 1e-3);
    }
}

class Room092Board : public RoomGameTest {
protected:
    Room092Board() : RoomGameTest("room092board") {}
    void SetUp() override {
        RoomGameTest::SetUp();
        Enter(92);
        GameObject* room = GameManager::Instance->GetActiveRoom();
        board = room->GetComponent<Door092CellController>();
        ASSERT_NE(board, nullptr);
    }
    // The tiles' numbers square by square, 0 for the gap.
    std::vector<int> Arrangement() const {
        std::vector<int> out;
        for (auto& cell : board->cells) {
            GameObject* tile = cell ? cell->currentElement.Get() : nullptr;
            out.push_back(tile ? std::stoi(tile->name().substr(7)) : 0);
        }
        return out;
    }
    // The swipe that slides the tile on `square` into the gap next to it.
    std::string Swipe(int square, int gap) const {
        GameObject* tile = board->cells[square]->currentElement.Get();
        const char* way = gap == square - 4 ? "0 0.6" : gap == square + 4 ? "0 -0.6" : gap == square - 1 ? "-0.6 0" : "0.6 0";
        return "drag Tiles/" + tile->name() + " " + way + " 0.1\n";
    }
    void ShowGuide() { game_->InRoom("Tutorial")->transform().SetLocalPosition({0, 0, -50}); }
    Door092CellController* board = nullptr;
};

TEST_F(Room092Board, TheHintedMovesSolveTheStartArrangementAndOnlyTheLastOneDoes) {
    const std::vector<int> start = Arrangement();
    ASSERT_EQ(board->a.size(), 46u);
    EXPECT_EQ(start[8], 0) << "the gap starts in square 8";
    int gap = 8;
    std::string script;
    for (size_t k = 0; k < board->a.size(); ++k) {
        int square = board->a[k];
        // Each hinted tile lies next to the gap.
        ASSERT_EQ(std::abs(square % 4 - gap % 4) + std::abs(square / 4 - gap / 4), 1) << "step " << k + 1;
        Run(Swipe(square, gap) + "wait 0.6");
        gap = square;
        if (k + 1 < board->a.size()) {
            ASSERT_FALSE(board->Solved()) << "step " << k + 1;
        }
    }
    EXPECT_TRUE(board->Solved());
    Run("until door == opened 2");
}

TEST_F(Room092Board, TheHintFollowsOnlyWhileTheGuideIsShownAndResetStartsItAgain) {
    GameObject* touch = board->touch.Get();
    ASSERT_NE(touch, nullptr);
    const std::vector<int> start = Arrangement();
    // Hidden guide: a valid move does not count.
    Run(Swipe(12, 8) + "wait 0.6");
    EXPECT_EQ(board->q, 0);
    Run("tap Reset\nwait 0.1");
    EXPECT_EQ(Arrangement(), start);

    ShowGuide();
    Run("tap Reset\nwait 0.1");
    auto near = [](Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y) < 0.6f; };
    EXPECT_TRUE(near(touch->transform().position(), board->cells[12]->transform().position()));
    // On the path: the finger shows the second move (square 13 into the square just emptied, 12).
    Run(Swipe(12, 8) + "wait 0.05");
    EXPECT_EQ(board->q, 1);
    EXPECT_TRUE(near(touch->transform().position(), board->cells[13]->transform().position()));
    // Off the path: the finger waits on the reset button.
    Run(Swipe(8, 12) + "wait 0.6");
    EXPECT_EQ(board->q, 2);
    EXPECT_TRUE(near(touch->transform().position(), game_->InRoom("Reset")->transform().position()));
    Run("tap Reset\nwait 0.1");
    EXPECT_EQ(board->q, 0);
    EXPECT_EQ(Arrangement(), start);
}

class Room095Stakes : public RoomGameTest {
protected:
    Room095Stakes() : RoomGameTest("room095stakes") {}
};

TEST_F(Room095Stakes, EachStakeTappedOnceInAnyOrderLowersAllSix) {
    Enter(95);
    // Back to front: the sets make every stake's net move a single one down, whatever the order.
    Run("tap Stakes/Stake6\nwait 0.7\ntap Stakes/Stake5\nwait 0.7\ntap Stakes/Stake4\nwait 0.7\n"
        "tap Stakes/Stake3\nwait 0.7\ntap Stakes/Stake2\nwait 0.7\nexpect door == closed\ntap Stakes/Stake1\nwait 0.7\n"
        "expect door == opened\nexpect pref LastOpenedRoomID == 96");
}

}  // namespace
}  // namespace lumi
