// Room 16's pieces: which angles a working piece straightens and when it counts as right, and the
// check the close-up makes of every piece when it opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/driver.h"
#include "engine/engine.h"
#include "engine/platform/platform.h"
#include "game/core/GameManager.h"
#include "game/consent/GDPR.h"
#include "game/game_setup.h"
#include "game/rooms/016-020/Rooms016To020.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

TEST(Door016RotatePartTest, StraightensNearZeroAndNinetyAndCountsOnlyItsRightAngles) {
    struct Case {
        float posZ;
        bool working;
        float angleAfter;
        bool right;
    };
    // The piece's right angles are 90 and 270.
    for (Case c : {Case{86, true, 90, true}, Case{105, true, 90, true}, Case{106, true, 106, false},
                   Case{84, true, 84, false}, Case{10, true, 0, false}, Case{359, true, 359, false},
                   Case{180, true, 180, false}, Case{270, true, 270, true}, Case{90, false, 90, false}}) {
        Engine engine({}, nullptr, nullptr);
        GameObject* o = engine.scene().CreateObject("Part");
        auto* part = o->AddComponent<Door016RotatePart>();
        part->rightPos1 = 90;
        part->rightPos2 = 270;
        part->isWorking = c.working;
        part->posZ = c.posZ;
        o->transform().SetLocalEulerAngles({0, 0, c.posZ});
        part->CheckPosition();
        EXPECT_EQ(o->transform().localEulerAngles().z, c.angleAfter) << c.posZ;
        EXPECT_EQ(part->posZ, c.angleAfter) << c.posZ;
        EXPECT_EQ(part->isRight, c.right) << c.posZ << (c.working ? "" : " (not working)");
    }
}

TEST(Door016FieldTest, PiecesThatAlreadyStandRightOpenTheDoorWhenTheCloseUpOpens) {
    fs::path dir = fs::temp_directory_path() / ("lumi-door016-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    EngineConfig config;
    config.width = 180;
    config.height = 320;
    config.dataDir = (dir / "data").string();
    config.resourceDir = LUMI_RESOURCE_DIR;
    config.drawEveryFrame = false;
    {
        Engine engine(config, CreateOffscreenBackend(180, 320), CreateSilentAudio());
        ScriptDriver driver(engine);
        driver.onStart = [](Engine& e) {
            RegisterGameTypes();
            GDPR::RememberConsent();  // a returning player: past the consent screen
            SetupGame(e);
        };
        auto run = [&](const std::string& text) {
            ScriptResult r = driver.RunText(text, "door016", "");
            ASSERT_TRUE(r.ok) << r.Text();
        };
        ASSERT_NO_FATAL_FAILURE(run("pref LastOpenedRoomID = 16\npref Room016State = 1\nstart\nwait 1\ntap Continue\n"
                                    "until room == 16 3\nwait 0.5\n"));
        auto* pieces = GameManager::Instance->GetActiveRoom()->GetComponent<Door016Controller>();
        ASSERT_NE(pieces, nullptr);
        // The close-up has not been open yet: the pieces read their angles when it first opens.
        for (auto& part : pieces->parts)
            part->transform().SetLocalEulerAngles({0, 0, static_cast<float>(part->rightPos2)});
        run("expect door == closed\ntap Field\nuntil door == opened 1.2\nexpect pref LastOpenedRoomID == 17\n");
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace lumi
