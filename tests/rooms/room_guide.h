#pragma once
// Plays the real game through the script driver, one command at a time, and reads the tutorial
// "State" of the room on screen after each: the guide's step, which the play scripts cannot read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/driver.h"
#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/platform/platform.h"
#include "game/behaviours/TutorialGuide.h"
#include "game/core/GameManager.h"
#include "game/game_setup.h"

namespace lumi::test {

struct Step {
    std::string command;
    int state;  // the guide's "State" once the command has run
};

struct GuideCase {
    std::string name;
    int room;
    std::vector<Step> steps;
};

inline void PrintTo(const GuideCase& c, std::ostream* os) { *os << c.name; }

// A fresh game in its own data folder, driven by script text.
class GameDriver {
public:
    explicit GameDriver(const std::string& name) {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() / ("lumi-guide-" + name + "-" + std::to_string(::getpid()));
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
    ~GameDriver() {
        driver_.reset();
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    ScriptResult Run(const std::string& text, const std::string& name) { return driver_->RunText(text, name, ""); }

    // Script lines that continue the game into room `room`, as a returning player would.
    static std::string EnterRoom(int room) {
        std::string n = std::to_string(room);
        std::string digits = std::string(3 - n.size(), '0') + n;
        return "pref LastOpenedRoomID = " + n + "\npref Room" + digits + "State = 1\nstart\nwait 1\ntap Continue\nuntil room == " +
               n + " 3\nwait 0.5\n";
    }

    static GameObject* ActiveRoomObject(const std::string& path) {
        GameObject* room = GameManager::Instance ? GameManager::Instance->GetActiveRoom() : nullptr;
        return room ? room->Find(path) : nullptr;
    }
    static int State() {
        GameObject* guide = ActiveRoomObject("Tutorial");
        Animator* a = guide ? guide->GetComponent<Animator>() : nullptr;
        return a ? a->GetInteger("State") : -1;
    }
    static bool HasStep(int state) {
        GameObject* guide = ActiveRoomObject("Tutorial");
        auto* g = guide ? guide->GetComponent<TutorialGuide>() : nullptr;
        return g && std::find(g->states.begin(), g->states.end(), state) != g->states.end();
    }

private:
    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<ScriptDriver> driver_;
};

// Enters the case's room and checks the guide's step after every command.
class RoomGuide : public testing::TestWithParam<GuideCase> {
protected:
    void PlaySteps() {
        const GuideCase& c = GetParam();
        GameDriver game(c.name);
        ScriptResult r = game.Run(GameDriver::EnterRoom(c.room), c.name);
        ASSERT_TRUE(r.ok) << r.Text();
        ASSERT_EQ(GameDriver::State(), 1);
        for (const Step& s : c.steps) {
            r = game.Run(s.command, c.name);
            ASSERT_TRUE(r.ok) << r.Text();
            EXPECT_EQ(GameDriver::State(), s.state) << "after: " << s.command;
            // Every step the room shows must be one its guide can point at.
            if (s.state != 0) {
                EXPECT_TRUE(GameDriver::HasStep(s.state)) << "no guide step for State " << s.state << " after: " << s.command;
            }
        }
    }
};

}  // namespace lumi::test
