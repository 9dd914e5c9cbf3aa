// Room 51: the arrow angles a play script cannot set. The real game runs through the script driver;
// the cases put the arrows at exact angles and read what the controller and the guide make of them.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/animator.h"
#include "game/behaviours/TutorialGuide.h"
#include "game/rooms/051-055/Rooms051To055.h"
#include "tests/rooms/game_script.h"

namespace lumi {
namespace {

TEST(Door051Angles, AreReadFrom0To360AndBandedWithTheirEndsIncluded) {
    struct Case {
        float degrees;
        int band;
    } cases[] = {{0, 0},    {10, 0},   {10.5f, -1}, {40, 1},  {50, 1},  {100, 2}, {130, 3}, {145, 3}, {146, -1},
                 {170, 4},  {190, 4},  {225, 5},    {259, -1}, {260, 6}, {280, 6}, {281, -1}, {310, 7}, {320, 7}, {359, -1}};
    for (const Case& c : cases) EXPECT_EQ(ArrowBand(c.degrees), c.band) << c.degrees;
}

class Room051 : public ::testing::Test {
protected:
    void SetUp() override {
        game_.reset();  // one game at a time: the old one's teardown would clear the new one's singletons
        game_ = std::make_unique<GameScript>("room51");
        arrows_.clear();
        ScriptResult r = game_->Run("pref LastOpenedRoomID = 51\npref Room051State = 1\nstart\nwait 1\ntap Continue\n"
                                    "until room == 51 3\nwait 0.5\n");
        ASSERT_TRUE(r.ok) << r.Text();
        for (const char* name : {"RedArrow", "YellowArrow", "BlueArrow"}) {
            arrows_.push_back(GameScript::InRoom(std::string("Field/") + name));
            ASSERT_TRUE(arrows_.back()) << name;
        }
        controller_ = GameScript::InRoom("Field")->GetComponent<Door051Controller>();
        ASSERT_TRUE(controller_);
    }
    void Set(float red, float yellow, float blue) {
        arrows_[0]->transform().SetLocalEulerAngles({0, 0, red});
        arrows_[1]->transform().SetLocalEulerAngles({0, 0, yellow});
        arrows_[2]->transform().SetLocalEulerAngles({0, 0, blue});
    }
    int Guide() { return GameScript::InRoom("Tutorial")->GetComponent<Animator>()->GetInteger("State"); }
    void SetGuide(int state) { GameScript::InRoom("Tutorial")->GetComponent<Animator>()->SetInteger("State", state); }

    std::unique_ptr<GameScript> game_;
    std::vector<GameObject*> arrows_;
    Door051Controller* controller_ = nullptr;
};

// The red test leaves out 260 and 280 themselves; angles come as Euler angles, so -90 is 270.
TEST_F(Room051, ThePanelOpensOnlyWithEveryArrowInsideItsWindow) {
    struct Case {
        float red, yellow, blue;
        bool opens;
    } cases[] = {{270, 315, 0, true},   {-90, -45, 360, true}, {260, 315, 0, false}, {280, 315, 0, false},
                 {261, 306, 9.9f, true}, {270, 305, 0, false}, {270, 325, 0, false}, {270, 315, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.red << " " << c.yellow << " " << c.blue);
        Set(c.red, c.yellow, c.blue);
        controller_->CheckArrow();
        EXPECT_EQ(!controller_->enabled(), c.opens);
        if (!controller_->enabled()) {
            TearDown();
            SetUp();
        }
    }
}

// After a turn, the colour's script sets the guide: on to the next arrow's band once this one is set,
// the reset button (13) for an arrow turned out of order, and nothing new for an angle in no band.
TEST_F(Room051, EachColourPointsTheGuideAtTheArrowStillToSet) {
    struct Case {
        const char* colour;
        float red, yellow, blue;
        int guide;
    } cases[] = {
        {"red", 45, 135, 90, 6},      {"red", 270, 135, 90, 8},   {"red", 280, 180, 90, 9},   {"red", 300, 135, 90, 1},
        {"yellow", 90, 180, 90, 13},  {"yellow", 270, 225, 90, 10}, {"yellow", 270, 315, 135, 8}, {"yellow", 270, 300, 90, 1},
        {"blue", 90, 315, 0, 13},     {"blue", 270, 180, 0, 13},  {"blue", 270, 315, 45, 6},  {"blue", 270, 315, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour << " " << c.red << " " << c.yellow << " " << c.blue);
        Set(c.red, c.yellow, c.blue);
        SetGuide(1);
        std::string colour = c.colour;
        if (colour == "red") arrows_[0]->GetComponent<Door051Red>()->Tutorial();
        if (colour == "yellow") arrows_[1]->GetComponent<Door051Yellow>()->Tutorial();
        if (colour == "blue") arrows_[2]->GetComponent<Door051Blue>()->Tutorial();
        EXPECT_EQ(Guide(), c.guide);
    }
}

// Steps 5 to 12 name only an angle: the guide's hand goes to the mark on the first arrow not yet set.
TEST_F(Room051, TheGuideMarksTheFirstArrowNotYetSet) {
    struct Case {
        float red, yellow, blue;
        int guide;
        const char* mark;
    } cases[] = {{0, 135, 90, 5, "RedMark"}, {270, 135, 90, 8, "YellowMark"}, {270, 315, 90, 7, "BlueMark"},
                 {225, 315, 90, 10, "RedMark"}};
    auto* guide = GameScript::InRoom("Tutorial")->GetComponent<TutorialGuide>();
    ASSERT_TRUE(guide);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        Set(c.red, c.yellow, c.blue);
        controller_->MarkNextArrow();
        SetGuide(c.guide);
        GameObject* target = guide->StepTarget();
        ASSERT_TRUE(target);
        EXPECT_EQ(target->name(), c.mark);
        EXPECT_TRUE(target->activeInHierarchy());
    }
}

}  // namespace
}  // namespace lumi
