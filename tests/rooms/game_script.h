#pragma once
// The real game on a small offscreen screen with its own data folder, driven by play-script text in
// this process, for tests that read what a play script cannot.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/driver.h"
#include "engine/engine.h"
#include "engine/platform/platform.h"
#include "game/core/GameManager.h"
#include "game/consent/GDPR.h"
#include "game/game_setup.h"

namespace lumi {

class GameScript {
public:
    // Drags are in screen pixels, so a walkthrough played as is wants the size the play scripts run at.
    explicit GameScript(const std::string& name, int width = 180, int height = 320) : name_(name) {
        dir_ = std::filesystem::temp_directory_path() / ("lumi-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        EngineConfig config;
        config.width = width;
        config.height = height;
        config.dataDir = (dir_ / "data").string();
        config.resourceDir = LUMI_RESOURCE_DIR;
        config.drawEveryFrame = false;
        engine_ = std::make_unique<Engine>(config, CreateOffscreenBackend(width, height), CreateSilentAudio());
        driver_ = std::make_unique<ScriptDriver>(*engine_);
        driver_->onStart = [](Engine& e) {
            RegisterGameTypes();
            GDPR::RememberConsent();  // a returning player: past the consent screen
            SetupGame(e);
        };
    }
    ~GameScript() {
        driver_.reset();
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    ScriptResult Run(const std::string& text) { return driver_->RunText(text, name_, ""); }
    Engine& engine() { return *engine_; }
    // An object of the room on screen, by path below the room.
    static GameObject* InRoom(const std::string& path) {
        GameObject* room = GameManager::Instance ? GameManager::Instance->GetActiveRoom() : nullptr;
        return room ? room->Find(path) : nullptr;
    }

private:
    std::string name_;
    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<ScriptDriver> driver_;
};

// A fixture on the real game, made afresh for each test (TearDown and SetUp again between table rows).
class RoomGameTest : public ::testing::Test {
protected:
    explicit RoomGameTest(std::string name) : name_(std::move(name)) {}
    void SetUp() override { game_ = std::make_unique<GameScript>(name_); }
    void TearDown() override { game_.reset(); }

    void Run(const std::string& text) {
        ScriptResult r = game_->Run(text);
        ASSERT_TRUE(r.ok) << r.Text();
    }
    // Started at room N as a player continuing there would, the room on screen.
    void Enter(int room) {
        std::string n = std::to_string(room);
        std::string key = (room < 10 ? "Room00" : room < 100 ? "Room0" : "Room") + n + "State";
        Run("pref LastOpenedRoomID = " + n + "\npref " + key + " = 1\nstart\nwait 1\ntap Continue\nuntil room == " + n +
            " 3\nwait 0.5\n");
    }
    // World units on the object's plane for a number of screen pixels.
    float Units(GameObject* o, float pixels) {
        return pixels / game_->engine().worldCamera().PixelsPerUnit(o->transform().position().z);
    }

    std::string name_;
    std::unique_ptr<GameScript> game_;
};

}  // namespace lumi
