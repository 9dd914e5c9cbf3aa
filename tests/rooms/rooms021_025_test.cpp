// Rooms 21-25: the angles a play script cannot read. The real game runs through the script driver;
// the cases read the turned parts' transforms after exact finger moves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/driver.h"
#include "engine/engine.h"
#include "engine/platform/platform.h"
#include "game/behaviours/FingerFollow.h"
#include "game/core/GameManager.h"
#include "game/game_setup.h"
#include "game/rooms/021-025/Rooms021To025.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

class Rooms021To025 : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lumi-rooms21-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        EngineConfig config;
        config.width = 180;
        config.height = 320;
        config.dataDir = (dir_ / "data").string();
        config.resourceDir = LUMI_RESOURCE_DIR;
        config.drawEveryFrame = false;
        engine_ = std::make_unique<Engine>(config, CreateOffscreenBackend(180, 320), CreateSilentAudio());
        driver_ = std::make_unique<ScriptDriver>(*engine_);
        driver_->onStart = [](Engine& e) {
            RegisterGameTypes();
            SetupGame(e);
        };
    }
    void TearDown() override {
        driver_.reset();
        engine_.reset();
        fs::remove_all(dir_);
    }

    void Run(const std::string& text) {
        ScriptResult r = driver_->RunText(text, "rooms021_025", "");
        ASSERT_TRUE(r.ok) << r.Text();
    }
    void Enter(int room) {
        std::string n = std::to_string(room);
        Run("pref LastOpenedRoomID = " + n + "\npref Room0" + n + "State = 1\nstart\nwait 1\ntap Continue\nuntil room == " +
            n + " 3\nwait 0.5\n");
    }
    GameObject* Find(const std::string& path) const {
        GameObject* room = GameManager::Instance ? GameManager::Instance->GetActiveRoom() : nullptr;
        return room ? room->Find(path) : nullptr;
    }
    // World units on the object's plane for a number of screen pixels.
    float Units(GameObject* o, float pixels) const {
        return pixels / engine_->worldCamera().PixelsPerUnit(o->transform().position().z);
    }

    fs::path dir_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<ScriptDriver> driver_;
};

// One finger move of a single frame, so the board reads exactly the angle of that move.
TEST_F(Rooms021To025, TheCupboardBoardIsFreedOnlyBetween18And25DegreesClockwise) {
    struct Case {
        float pixels;  // downwards: clockwise, one degree per 5 pixels
        bool freed;
        float angle;   // signed local z after the move
    } cases[] = {{-60, false, 0}, {150, false, 0}, {128, false, 0}, {60, false, -12}, {100, true, -20}, {122, true, -24.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        ASSERT_NO_FATAL_FAILURE(Enter(21));
        ASSERT_NO_FATAL_FAILURE(Run("tap Cabinet\nwait 0.6\n"));
        GameObject* board = Find("Cupboard/Board");
        ASSERT_TRUE(board);
        char move[96];
        std::snprintf(move, sizeof move, "drag Cupboard/Board 0 %.4f 0.016\n", -Units(board, c.pixels));
        ASSERT_NO_FATAL_FAILURE(Run(move));
        EXPECT_NEAR(FingerFollow::SignedAngle(board->transform().localEulerAngles().z), c.angle, 0.5f);
        EXPECT_EQ(board->GetComponent<Door021RotateItem>()->enabled(), !c.freed);
        EXPECT_EQ(board->GetComponent<Door021Slide>()->enabled(), c.freed);
        TearDown();
        SetUp();
    }
}

TEST_F(Rooms021To025, AWireTileThatStopsNearAQuarterIsSnappedToIt) {
    ASSERT_NO_FATAL_FAILURE(Enter(23));
    ASSERT_NO_FATAL_FAILURE(Run("tap Panel\nwait 0.7\n"));
    GameObject* tile = Find("Plase/Tile5");
    ASSERT_TRUE(tile);
    auto* part = tile->GetComponent<Door023RotatePart>();
    // Knocked a degree off straight: the quarter turn ends at 89, which reads as 90.
    tile->transform().SetLocalEulerAngles({0, 0, 179});
    part->posZ = 179;
    ASSERT_NO_FATAL_FAILURE(Run("tap Plase/Tile5\nwait 0.6\n"));
    EXPECT_EQ(part->posZ, 90);
    EXPECT_EQ(tile->transform().localEulerAngles().z, 90);
    EXPECT_FALSE(part->isRight);
    // From 90 the next quarter is 0: right for a straight tile.
    ASSERT_NO_FATAL_FAILURE(Run("tap Plase/Tile5\nwait 0.6\n"));
    EXPECT_EQ(part->posZ, 0);
    EXPECT_TRUE(part->isRight);
}

}  // namespace
}  // namespace lumi
