// The fruit-merge board of the second bonus level, from its real template: rows arranged by hand, one
// swipe, and the board read back; plus the draws of new fruits and the archery level's allowed places.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"
#include "game/game_setup.h"
#include "game/promo/PromoLevel01.h"
#include "game/promo/PromoLevel02.h"
#include "tests/game/touch_scene.h"

namespace lumi {
namespace {

using Stage = PromoLevel02ItemType;

// Each test gets its own engine and a fresh copy of the level, and works on the controller
// directly instead of sending touches. The tests lay fruits out with Clear and SetRow, swipe
// through the controller, and read the result with Row or OnBoard.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineConfig config;
        config.dataDir = test::TestDataDir("lumi_promo_board");
        config.resourceDir = LUMI_RESOURCE_DIR;
        config.drawEveryFrame = false;
        engine_ = std::make_unique<Engine>(config, nullptr, nullptr);
        level_ = TemplateLibrary::Get().Instantiate("PromoLevels/Prefabs/PromoLevel02", engine_->scene());
        ASSERT_NE(level_, nullptr);
        board_ = level_->Find("Play/Board");
        board_->SetActive(true);
        // The first test expects two fruits on the board with no further frames run, so the
        // board's own start has to be over after this one.
        engine_->Frame(Time::kFixedStep);
        controller_ = board_->GetComponent<PromoLevel02Controller>();
        // Seeded after the first frame, so this fixes the draws made by the tests' swipes and not
        // whatever was drawn while the board came up.
        controller_->SeedDraws(7);
    }

    int OnBoard() const {
        int n = 0;
        for (auto& c : controller_->cellsOnLine) n += c->GetChild() ? 1 : 0;
        return n;
    }
    // Called before a layout is set, because SetRow puts a fruit into a cell without looking
    // whether one is already there.
    void Clear() {
        for (auto& c : controller_->cellsOnLine)
            if (PromoLevel02Item* f = c->GetChild()) f->ResetType();
    }
    // A row as text: '.' empty, '1'..'4' the stage.
    void SetRow(int row, const std::string& stages) {
        // The string needs at least four characters, one for each column. A '.' leaves the cell as
        // it is; it does not empty it.
        for (int col = 0; col < 4; ++col) {
            if (stages[col] == '.') continue;
            // Fruits are taken from the controller's own stack, with no check that one is left.
            // The board starts with 2 and the stack with 18, so even a full layout of 16 leaves 4
            // spare.
            PromoLevel02Item* f = controller_->itemsOnStack.back();
            controller_->itemsOnStack.pop_back();
            // The digit is one more than the enum value: '3' becomes 2, which the direction test
            // reads back as THIRD_STAGE.
            f->SetType(static_cast<Stage>(stages[col] - '1'));
            f->gameObject()->SetParent(controller_->GetCell(row, col)->gameObject(), false);
        }
    }
    // The inverse of SetRow: a cleared row set to "1.2." reads back as "1.2.".
    std::string Row(int row) const {
        std::string out;
        for (int col = 0; col < 4; ++col) {
            PromoLevel02Item* f = controller_->GetCell(row, col)->GetChild();
            out += f ? static_cast<char>('1' + static_cast<int>(f->itemType)) : '.';
        }
        return out;
    }

    std::unique_ptr<Engine> engine_;
    GameObject* level_ = nullptr;
    GameObject* board_ = nullptr;
    PromoLevel02Controller* controller_ = nullptr;
};

TEST_F(BoardTest, TheBoardStartsWithTwoFruitsAndEighteenOnTheStack) {
    EXPECT_EQ(OnBoard(), 2);
    EXPECT_EQ(controller_->itemsOnStack.size(), 18u);
}

TEST_F(BoardTest, ALeftSwipePushesMergesOnceAndAddsAFruitOnlyAfterAMove) {
    struct Case {
        std::string row, after;
        bool adds;
    } cases[] = {
        {"11..", "2...", false},  // only a merge: nothing moved
        {".112", "22..", true},   // the grown fruit does not merge again in the same swipe
        {"1111", "22..", true},
        {"2222", "33..", true},
        {"1212", "1212", false},  // nothing can go anywhere
        {"..1.", "1...", true},
        {"3.3.", "4...", true},   // the fourth stage wins
    };
    // The winning row has to stay last in the table: it ends the loop, and the check after the
    // loop needs a completed board.
    for (const Case& c : cases) {
        Clear();
        SetRow(0, c.row);
        controller_->OnLeftSlide();
        // The whole row is compared, so it matters where an added fruit lands. That follows from
        // the seed in SetUp and from the order of the cases.
        EXPECT_EQ(Row(0), c.after) << c.row;
        int fruits = 0;
        // The comparison adds 1 for each filled cell. For ".112" the expected "22.." gives 2, so a
        // total of 3 on the board means one fruit was added.
        for (char ch : c.after) fruits += ch != '.';
        // A new fruit lands on a free cell, possibly in this row: count the rest of the board too.
        int added = OnBoard() - fruits;
        if (c.after == "4...") break;  // the board is won and takes no more swipes
        EXPECT_EQ(added, c.adds ? 1 : 0) << c.row;
    }
    EXPECT_TRUE(controller_->IsComplete());
}

TEST_F(BoardTest, EveryDirectionPushesTowardsItsEdge) {
    struct Case {
        const char* direction;
        int row, col;
    } cases[] = {{"left", 1, 0}, {"right", 1, 3}, {"top", 0, 2}, {"down", 3, 2}};
    // The fruit starts at row 1, column 2. A sideways swipe keeps the row and a vertical one keeps
    // the column, so "top" ends at row 0, column 2, and "down" at row 3, column 2.
    for (const Case& c : cases) {
        Clear();
        SetRow(1, "..3.");
        std::string d = c.direction;
        if (d == "left") controller_->OnLeftSlide();
        if (d == "right") controller_->OnRightSlide();
        if (d == "top") controller_->OnTopSlide();
        if (d == "down") controller_->OnDownSlide();
        PromoLevel02Item* f = controller_->GetCell(c.row, c.col)->GetChild();
        ASSERT_NE(f, nullptr) << c.row << c.col;
        // The stage is checked as well, so a fruit of another stage added to that cell by the
        // swipe would not pass for the pushed one.
        EXPECT_EQ(f->itemType, Stage::THIRD_STAGE);
    }
}

TEST_F(BoardTest, AFullBoardWithNoMoveIgnoresSwipesAndNewFruitsOnlyLandOnFreeCells) {
    Clear();
    // Alternating the two patterns leaves no equal neighbours across or down, and all sixteen
    // cells are filled, so neither a merge nor a push is possible.
    for (int r = 0; r < 4; ++r) SetRow(r, r % 2 ? "2121" : "1212");
    std::vector<std::string> before;
    for (int r = 0; r < 4; ++r) before.push_back(Row(r));
    controller_->OnLeftSlide();
    controller_->OnTopSlide();
    controller_->OnRightSlide();
    controller_->OnDownSlide();
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Row(r), before[r]);
    EXPECT_EQ(controller_->GetFreeCell(), nullptr);

    Clear();
    SetRow(0, "1111");
    SetRow(1, "111.");
    // Seven cells are taken and nine are free, so a draw that ignored the fruits would still pass
    // a single try more often than not. Fifty tries make such luck negligible. Nothing is placed
    // between draws, so the free cells stay the same.
    for (int i = 0; i < 50; ++i) {
        PromoLevel02Cell* free = controller_->GetFreeCell();
        ASSERT_NE(free, nullptr);
        EXPECT_EQ(free->GetChild(), nullptr);
    }
}

TEST_F(BoardTest, SwipesAfterTheWinChangeNothingAndTheTableFollows) {
    Clear();
    SetRow(2, "33..");
    controller_->OnLeftSlide();
    ASSERT_TRUE(controller_->IsComplete());
    std::string won = Row(2);
    // Were it accepted, this swipe would carry the merged fruit from column 0 to the right edge
    // and change the row's text.
    controller_->OnRightSlide();
    EXPECT_EQ(Row(2), won);
    // The change from play to table is checked only after a hundred frames, which bounds its delay
    // without fixing the exact frame.
    for (int i = 0; i < 100; ++i) engine_->Frame(Time::kFixedStep);
    EXPECT_FALSE(level_->Find("Play")->activeSelf());
    EXPECT_TRUE(level_->Find("Table")->activeSelf());
}

TEST(ArcheryPlaces, AnArrowOnTheEdgeOfItsCircleCounts) {
    RegisterGameTypes();
    EngineConfig config;
    config.dataDir = test::TestDataDir("lumi_promo_archery");
    config.resourceDir = LUMI_RESOURCE_DIR;
    config.drawEveryFrame = false;
    Engine engine(config, nullptr, nullptr);
    GameObject* level = TemplateLibrary::Get().Instantiate("PromoLevels/Prefabs/PromoLevel01", engine.scene());
    ASSERT_NE(level, nullptr);
    auto* hit = level->Find("Target/HitRed")->GetComponent<PromoLevel01ArrowInTarget>();
    struct Case {
        Vec3 at;
        bool valid;
    } cases[] = {{{0.75f, 0.75f, 0}, true}, {{1.25f, 0.75f, 0}, true}, {{0.75f, 0.24f, 0}, false},
                 {{-0.75f, 0.75f, 0}, false}};
    // The first place is accepted, and so is one 0.5 to its right. The third is 0.51 below it and
    // is refused, as is the first place mirrored in x. The values 0.75 and 1.25 are exact in
    // binary, so the edge case does not hang on rounding of the inputs.
    for (const Case& c : cases) {
        // No frame runs between the move and the check, so IsValid has to answer from the current
        // position.
        hit->transform().SetLocalPosition(c.at);
        EXPECT_EQ(hit->IsValid(), c.valid) << c.at.x << "," << c.at.y;
    }
}

}  // namespace
}  // namespace lumi
