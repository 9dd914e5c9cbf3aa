#pragma once
// A fixture for tests that need the whole game running headless: its own data folder, the game
// launched to the menu, simulated time, the event log recording, and a way into a room.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "engine/core/event_log.h"
#include "engine/engine.h"
#include "engine/settings/prefs.h"
#include "engine/time/time.h"
#include "game/core/GameManager.h"
#include "game/core/Progress.h"
#include "game/consent/GDPR.h"
#include "game/game_setup.h"

namespace lumi {

class LaunchedGame : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("lumi_game_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        RegisterGameTypes();
        EngineConfig config;
        config.dataDir = dir_.string();
        config.drawEveryFrame = false;
        engine_ = std::make_unique<Engine>(config, nullptr, nullptr);
        EventLog::Get().Clear();
        EventLog::Get().SetRecording(true);
        GDPR::RememberConsent();  // a returning player: past the consent screen
        SetupGame(*engine_);
        Run(1.2f);
        ASSERT_NE(GameManager::Instance, nullptr);
    }
    void TearDown() override {
        EventLog::Get().SetRecording(false);
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) engine_->Frame(Time::kFixedStep);
    }
    // Unlocks room N and goes in as a level button would.
    void EnterRoom(int n) {
        Prefs::SetInt(progress::RoomStateKey(n), 1);
        GameManager::Instance->ContinueGame(progress::DoorPath(n));
        Run(1.5f);
        ASSERT_EQ(GameManager::Instance->GetActiveRoomId(), n);
    }
    int Sounds(const std::string& clip) const {
        int n = 0;
        for (auto& e : EventLog::Get().events())
            if (e.value("type", "") == "sound" && e.value("clip", "") == clip) ++n;
        return n;
    }

    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace lumi
