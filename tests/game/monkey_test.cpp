// Random taps, drags and back presses all over the screen, from the menu through whatever rooms they
// reach: the game must never crash or log an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/settings/prefs.h"
#include "engine/time/time.h"
#include "game/game_setup.h"

namespace lumi {
namespace {

TEST(Monkey, RandomTouchesNeverBreakTheGame) {
    RegisterGameTypes();
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        EngineConfig config;
        config.drawEveryFrame = false;
        Engine engine(config, nullptr, nullptr);
        // Every room of the first group unlocked, so the level select leads anywhere.
        for (int r = 1; r <= 15; ++r) Prefs::SetInt("Room" + std::string(r < 10 ? "00" : "0") + std::to_string(r) + "State", 1);
        SetupGame(engine);
        int errorsBefore = ErrorCount();
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> x(0, 540), y(0, 960);
        std::uniform_int_distribution<int> action(0, 99);
        for (int frame = 0; frame < 4000;) {
            int a = action(rng);
            RawTouch t{0, x(rng), y(rng), true};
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
        }
        EXPECT_EQ(ErrorCount(), errorsBefore);
    }
}

}  // namespace
}  // namespace lumi
