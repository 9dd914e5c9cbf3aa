// Random taps, drags and back presses all over the screen, from the menu through whatever rooms they
// reach: the game must never crash or log an error, a room at rest always shows the bar's menu button,
// and the back key always finds the way to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/settings/prefs.h"
#include "engine/time/time.h"
#include "game/core/GameManager.h"
#include "game/consent/GDPR.h"
#include "game/game_setup.h"

namespace lumi {
namespace {

bool InRoomAtRest() {
    GameManager* gm = GameManager::Instance;
    return gm && gm->GetActiveRoom() && gm->GetActiveRoom() != gm->menuRoom.Get() &&
           gm->GetGameState() == GameManager::STATE_READY;
}

bool MenuButtonShown() {
    GameManager* gm = GameManager::Instance;
    return gm && gm->inventoryAnimator && gm->inventoryAnimator->IsInState(1, "MenuButtonShow");
}

TEST(Monkey, RandomTouchesNeverBreakTheGame) {
    RegisterGameTypes();
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        EngineConfig config;
        config.drawEveryFrame = false;
        Engine engine(config, nullptr, nullptr);
        // Every room of the first group unlocked, so the level select leads anywhere.
        for (int r = 1; r <= 15; ++r) Prefs::SetInt("Room" + std::string(r < 10 ? "00" : "0") + std::to_string(r) + "State", 1);
        GDPR::RememberConsent();  // a returning player: past the consent screen
        SetupGame(engine);
        int errorsBefore = ErrorCount();
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> x(0, 540), y(0, 960);
        std::uniform_int_distribution<int> action(0, 99);
        for (int frame = 0; frame < 6000;) {
            int a = action(rng);
            RawTouch t{0, x(rng), y(rng), true};
            if (a >= 60 && a < 70) t.y = 860 + t.y / 10;  // the bottom bar draws fingers: menu and store buttons
            if (a < 2) {
                engine.injected().back = true;
                engine.Frame(Time::kFixedStep);
                ++frame;
                continue;
            }
            int hold = a < 70 ? 2 : 20;  // mostly taps, sometimes drags
            float dx = a < 70 ? 0 : x(rng) - t.x, dy = a < 70 ? 0 : y(rng) - t.y;
            for (int i = 0; i <= hold; ++i, ++frame) {
                engine.injected().touches = {{0, t.x + dx * i / hold, t.y + dy * i / hold, true}};
                engine.Frame(Time::kFixedStep);
            }
            engine.injected().touches = {{0, t.x + dx, t.y + dy, false}};
            engine.Frame(Time::kFixedStep);
            for (int i = 0; i < a % 20; ++i, ++frame) engine.Frame(Time::kFixedStep);
            // A frame at rest lets the bar take its last trigger.
            engine.injected().touches.clear();
            engine.Frame(Time::kFixedStep);
            ++frame;
            if (InRoomAtRest() && !MenuButtonShown()) {
                ADD_FAILURE() << "frame " << frame << ": room " << GameManager::Instance->GetActiveRoomId()
                              << " at rest without its menu button";
                break;
            }
        }
        EXPECT_EQ(ErrorCount(), errorsBefore);
        // Wherever the monkey left off, the game comes to rest, a room can be entered, and the back key
        // leads out of it again (an open overlay takes one press first).
        GameManager* gm = GameManager::Instance;
        ASSERT_NE(gm, nullptr);
        engine.injected().touches.clear();
        auto inMenu = [gm] { return gm->GetActiveRoom() == gm->menuRoom.Get(); };
        auto settle = [&] {
            for (int i = 0; i < 180 && gm->GetGameState() != GameManager::STATE_READY; ++i) engine.Frame(Time::kFixedStep);
            for (int i = 0; i < 30; ++i) engine.Frame(Time::kFixedStep);
        };
        settle();
        if (inMenu() && gm->ContinueGame("")) settle();
        EXPECT_FALSE(inMenu());
        EXPECT_TRUE(MenuButtonShown());
        for (int press = 0; press < 3 && !inMenu(); ++press) {
            engine.injected().back = true;
            for (int i = 0; i < 90; ++i) engine.Frame(Time::kFixedStep);
        }
        EXPECT_TRUE(inMenu());
    }
}

}  // namespace
}  // namespace lumi
