// No dead buttons: everything drawn as a button (it has the press effect) does something when tapped,
// in the menu at launch and after a return from a room, and in the room between.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "game/menu/MenuController.h"
#include "tests/game/launched_game.h"

namespace lumi {
namespace {

void CollectDeadButtons(GameObject* o, std::vector<std::string>& dead) {
    if (!o->activeInHierarchy()) return;
    auto* press = o->GetComponent<UpDownButton>();
    auto* item = o->GetComponent<Clickable>();
    // The press effect itself listens to the press and the release, once each.
    if (press && item && item->clickBindings.empty() && item->pressBindings.empty() && item->releaseBindings.empty() &&
        item->upBindings.empty() && item->OnClick.Count() == 0 && item->OnUp.Count() == 0 && item->OnDown.Count() <= 1 &&
        item->OnRelease.Count() <= 1)
        dead.push_back(o->Path());
    for (GameObject* child : o->Children()) CollectDeadButtons(child, dead);
}

class DeadButtons : public LaunchedGame {
protected:
    std::vector<std::string> Dead() {
        std::vector<std::string> dead;
        for (GameObject* root : engine_->scene().Roots()) CollectDeadButtons(root, dead);
        return dead;
    }
};

TEST_F(DeadButtons, EveryButtonOnScreenDoesSomething) {
    EXPECT_EQ(Dead(), std::vector<std::string>{}) << "menu at launch";
    EnterRoom(1);
    EXPECT_EQ(Dead(), std::vector<std::string>{}) << "room 1";
    GameManager::Instance->ShowMenu();
    Run(1.5f);
    ASSERT_TRUE(GameManager::Instance->isMenuRoomActive());
    EXPECT_EQ(Dead(), std::vector<std::string>{}) << "menu after a room";
}

}  // namespace
}  // namespace lumi
