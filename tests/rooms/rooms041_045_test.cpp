// Rooms 41-45: the limits a play script cannot hit exactly. The levers of room 43 read single-frame
// finger moves of known pixels; the stones of rooms 26 and 41 are let go right on the side limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"
#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomHelpers.h"
#include "game/rooms/041-045/Rooms041To045.h"
#include "tests/rooms/game_script.h"

namespace lumi {
namespace {

class Rooms041To045 : public RoomGameTest {
protected:
    Rooms041To045() : RoomGameTest("rooms41-45") {}
};

// Each lever is pulled only inside its window; past it, or turned the other way, it snaps back upright.
// The handle is put on beforehand, so the press is taken without the stick selected.
TEST_F(Rooms041To045, EachLeverPullsOnlyInsideItsWindow) {
    struct Case {
        const char* lever;
        float pixels;  // downwards; half a degree each
        bool pulled;
        float angle;   // local z after the move, in [0, 360)
    } cases[] = {
        {"Stick1Wrapper", 20, false, 10},  {"Stick1Wrapper", 36, true, 18},    {"Stick1Wrapper", 56, false, 28},
        {"Stick1Wrapper", 80, false, 0},   {"Stick1Wrapper", -20, false, 0},
        {"Stick2Wrapper", 30, false, 345}, {"Stick2Wrapper", 50, true, 335},   {"Stick2Wrapper", 90, false, 0},
        {"Stick2Wrapper", -20, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lever) + " " + std::to_string(c.pixels));
        ASSERT_NO_FATAL_FAILURE(Enter(43));
        GameObject* lever = GameScript::InRoom(c.lever);
        ASSERT_TRUE(lever);
        EnableCollider(lever, true);
        GameScript::InRoom(std::string(c.lever) + "/Stick")->SetActive(true);
        char move[96];
        std::snprintf(move, sizeof move, "drag %s 0 %.4f 0.016\n", c.lever, -Units(lever, c.pixels));
        ASSERT_NO_FATAL_FAILURE(Run(move));
        float a = std::fmod(lever->transform().localEulerAngles().z + 360.0f, 360.0f);
        EXPECT_NEAR(a, c.angle, 0.6f);
        EXPECT_EQ(!lever->GetComponent<Collider2D>()->enabled(), c.pulled);
        TearDown();
        SetUp();
    }
}

// Without the stick selected and without a handle on, the lever takes no press at all.
TEST_F(Rooms041To045, ALeverWithoutItsHandleDoesNotTurn) {
    ASSERT_NO_FATAL_FAILURE(Enter(43));
    GameObject* lever = GameScript::InRoom("Stick1Wrapper");
    ASSERT_TRUE(lever);
    char move[96];
    std::snprintf(move, sizeof move, "drag Stick1Wrapper 0 %.4f 0.016\n", -Units(lever, 36));
    ASSERT_NO_FATAL_FAILURE(Run(move));
    EXPECT_NEAR(lever->transform().localEulerAngles().z, 0, 1e-3f);
    EXPECT_FALSE(lever->GetComponent<Door043Stick>()->isBtnActive);
    EXPECT_TRUE(lever->GetComponent<Collider2D>()->enabled());
}

// Let go right on the side limit a stone stays in the room; a hair beyond, it fades and is gone.
TEST(DraggedAsideTest, TheLimitItselfKeepsTheStone) {
    struct Case {
        float x;
        bool gone;
    } cases[] = {{2.5f, false}, {-2.5f, false}, {2.501f, true}, {-2.501f, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Engine engine({}, nullptr, nullptr);
        GameObject* stone = engine.scene().CreateObject("Stone");
        stone->AddComponent<SpriteRenderer>();
        stone->transform().SetLocalPosition({c.x, -1, 0});
        int calls = 0;
        EXPECT_EQ(FadeIfDraggedAside(stone, 2.5f, [&] { ++calls; }), c.gone);
        for (int i = 0; i < 30; ++i) engine.Frame(Time::kFixedStep);
        EXPECT_EQ(stone->activeSelf(), !c.gone);
        EXPECT_EQ(calls, c.gone ? 1 : 0);
    }
}

}  // namespace
}  // namespace lumi
