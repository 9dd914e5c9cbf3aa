#pragma once
// Plays the real game through the script driver, one command at a time, and reads the tutorial
// "State" of the room on screen after each: the guide's step, which the play scripts cannot read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"
#include "game/behaviours/TutorialGuide.h"
#include "tests/rooms/game_script.h"

namespace lumi::test {

struct Step {
    std::string command;
    int state;  // the guide's "State" once the command has run
};

struct GuideCase {
    std::string name;
    int room;
    std::vector<Step> steps;
    int start = 1;  // the guide's step as the room opens (1 in most rooms)
};

inline void PrintTo(const GuideCase& c, std::ostream* os) { *os << c.name; }

// A fresh game in its own data folder, driven by script text, with the guide's step readable.
class GameDriver {
public:
    explicit GameDriver(const std::string& name) : game_("guide-" + name) {}

    ScriptResult Run(const std::string& text, const std::string&) { return game_.Run(text); }

    // Script lines that continue the game into room `room`, as a returning player would.
    static std::string EnterRoom(int room) {
        std::string n = std::to_string(room);
        std::string digits = std::string(3 - n.size(), '0') + n;
        return "pref LastOpenedRoomID = " + n + "\npref Room" + digits + "State = 1\nstart\nwait 1\ntap Continue\nuntil room == " +
               n + " 3\nwait 0.5\n";
    }

    static GameObject* ActiveRoomObject(const std::string& path) { return GameScript::InRoom(path); }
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

    // The guide, brought into view now, shows its hand wholly on screen and clear of the ad banner
    // through its whole gesture; then it goes back out of view as it was.
    static void ExpectHandInSight(const std::string& when) {
        GameObject* tutorial = ActiveRoomObject("Tutorial");
        auto* g = tutorial ? tutorial->GetComponent<TutorialGuide>() : nullptr;
        Engine* engine = Engine::Current();
        if (!g || !g->hand || !engine) return;
        Vec3 was = tutorial->transform().localPosition();
        tutorial->transform().SetLocalPosition({0, was.y, was.z});
        g->Update();
        if (g->CurrentTarget()) {
            const Camera& ui = engine->uiCamera();
            float bottom = -ui.viewHeight() / 2;
            GameObject* banner = tutorial->scene()->FindByName("HouseBanner");
            if (auto* s = banner && banner->activeInHierarchy() ? banner->GetComponent<SpriteRenderer>() : nullptr)
                bottom = s->BoundsCenter().y + s->HalfExtents().y;
            TutorialGuide::Box r = g->HandReach();
            EXPECT_GE(r.left, -ui.viewWidth() / 2) << when;
            EXPECT_LE(r.right, ui.viewWidth() / 2) << when;
            EXPECT_GE(r.bottom, bottom) << when << " (over the banner)";
            EXPECT_LE(r.top, ui.viewHeight() / 2) << when;
            // The hand drawn now lies within what its gesture covers.
            auto* hand = g->hand->GetComponent<SpriteRenderer>();
            Vec3 c = hand->BoundsCenter();
            Vec2 h = hand->HalfExtents();
            EXPECT_TRUE(c.x - h.x >= r.left - 1e-3f && c.x + h.x <= r.right + 1e-3f && c.y - h.y >= r.bottom - 1e-3f &&
                        c.y + h.y <= r.top + 1e-3f)
                << when;
        }
        tutorial->transform().SetLocalPosition(was);
        g->Update();
    }

private:
    GameScript game_;
};

// Enters the case's room and checks the guide's step after every command.
class RoomGuide : public testing::TestWithParam<GuideCase> {
protected:
    void PlaySteps() {
        const GuideCase& c = GetParam();
        GameDriver game(c.name);
        ScriptResult r = game.Run(GameDriver::EnterRoom(c.room), c.name);
        ASSERT_TRUE(r.ok) << r.Text();
        ASSERT_EQ(GameDriver::State(), c.start);
        GameDriver::ExpectHandInSight("as the room opens");
        for (const Step& s : c.steps) {
            r = game.Run(s.command, c.name);
            ASSERT_TRUE(r.ok) << r.Text();
            EXPECT_EQ(GameDriver::State(), s.state) << "after: " << s.command;
            GameDriver::ExpectHandInSight("after: " + s.command);
            // Every step the room shows must be one its guide can point at.
            if (s.state != 0) {
                EXPECT_TRUE(GameDriver::HasStep(s.state)) << "no guide step for State " << s.state << " after: " << s.command;
            }
        }
    }
};

}  // namespace lumi::test
