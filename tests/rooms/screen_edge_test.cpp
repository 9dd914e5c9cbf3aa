// Nothing the game draws over a room is cut by the screen's edge: the bar of buttons at the top (the
// coin pill with its glow ring among them), and every room's guide, brought into view as the room
// opens, whose hand lies wholly on screen and clear of the ad banner at each step whose object shows
// (the rooms' guide cases check the steps further into each room as the player reaches them); and the
// level select's panel, through which nothing of the menu room behind shows.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/hints/Tips.h"
#include "tests/rooms/game_script.h"
#include "tests/rooms/room_guide.h"

namespace lumi::test {
namespace {

class EveryRoom : public testing::TestWithParam<int> {};

TEST_P(EveryRoom, TheTopBarAndTheGuidesHandStayWhollyOnScreen) {
    int room = GetParam();
    GameDriver game("edge" + std::to_string(room));
    ScriptResult r = game.Run(GameDriver::EnterRoom(room), "edge");
    ASSERT_TRUE(r.ok) << r.Text();
    const Camera& ui = Engine::Current()->uiCamera();
    int drawn = 0;
    for (const char* name : {"StoreButton", "TutorialButton", "RoomLabel"}) {
        GameObject* top = Engine::Current()->scene().FindByName(name);
        ASSERT_NE(top, nullptr) << name;
        std::vector<GameObject*> tree{top};
        for (size_t i = 0; i < tree.size(); ++i) {
            GameObject* o = tree[i];
            for (GameObject* child : o->Children()) tree.push_back(child);
            auto* s = o->GetComponent<SpriteRenderer>();
            if (!s || !o->activeInHierarchy()) continue;
            ++drawn;
            Vec3 c = s->BoundsCenter();
            Vec2 h = s->HalfExtents();
            EXPECT_TRUE(std::fabs(c.x) + h.x <= ui.viewWidth() / 2 && std::fabs(c.y) + h.y <= ui.viewHeight() / 2)
                << o->name() << " of " << name << " reaches " << c.x - h.x << ".." << c.x + h.x << " × " << c.y - h.y << ".."
                << c.y + h.y;
        }
    }
    EXPECT_GE(drawn, 4);
    GameObject* tutorial = GameDriver::ActiveRoomObject("Tutorial");
    ASSERT_NE(tutorial, nullptr);
    auto* guide = tutorial->GetComponent<TutorialGuide>();
    auto* animator = tutorial->GetComponent<Animator>();
    ASSERT_TRUE(guide && animator);
    int was = animator->GetInteger("State");
    for (int step : std::set<int>(guide->states.begin(), guide->states.end())) {
        animator->SetInteger("State", step);
        GameDriver::ExpectHandInSight("room " + std::to_string(room) + ", step " + std::to_string(step));
    }
    animator->SetInteger("State", was);
}

// The level select's panel hides the menu room behind it: between its title and its first row, where
// the menu's door stands behind, the panel shows its own colour as it does beside the door.
TEST(LevelSelectPanel, HidesTheMenusDoorBehindIt) {
    GameScript game("levels-panel");
    ScriptResult r = game.Run("pref GDPR_info = 1\nstart\nuntil room == menu 5\nwait 1\ntap LevelSelect\nwait 1.2\n");
    ASSERT_TRUE(r.ok) << r.Text();
    Engine& e = game.engine();
    GameObject* door = e.scene().FindByName("MenuRoom")->Find("Door");
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(door->activeInHierarchy());
    e.render()->FinishSprites();
    e.Draw();
    const Camera& cam = e.worldCamera();
    float z = door->transform().position().z;
    auto pixel = [&](float x, float y) {
        Vec3 s = cam.WorldToScreenPoint({x, y, z});
        return e.render()->ReadPixel(static_cast<int>(s.x), static_cast<int>(cam.pixelHeight() - s.y));
    };
    for (float y : {3.15f, 3.25f}) {
        uint32_t onDoor = pixel(door->transform().position().x, y), beside = pixel(-1.9f, y);
        EXPECT_EQ(onDoor, beside) << std::hex << "at y " << y << ": 0x" << onDoor << " over the door, 0x" << beside << " beside it";
        EXPECT_EQ(beside, 0x283046ffu) << std::hex << "0x" << beside;
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, EveryRoom, testing::Range(1, Tips::ROOM_COUNT + 1));

}  // namespace
}  // namespace lumi::test
