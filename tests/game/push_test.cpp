// Push notifications: opened payloads and the tags they leave (also across a restart), the payloads
// that are refused, the hidden copy gesture and the overlay's place on the screen.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/platform/platform.h"
#include "engine/core/log.h"
#include "engine/sdk/push.h"
#include "engine/sdk/sdk_settings.h"
#include "engine/time/time.h"
#include "game/consent/OpenSignalController.h"
#include "game/game_setup.h"
#include "tests/game/touch_scene.h"
#include "tests/engine/full_disk.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

class PushTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lumi_push_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        PushService::Get().Reset();
        Restart();
    }
    void TearDown() override {
        PushService::Get().Reset();
        fs::remove_all(dir_);
    }
    // The game starting on the same data folder: the push service is initialised anew.
    void Restart() {
        PushService& push = PushService::Get();
        push.StartInit(SdkSettings::Get().pushAppId, dir_.string());
        push.SetNotificationOpenedHandler(OpenSignalController::HandleNotificationOpened);
        push.EndInit();
    }
    std::vector<std::string> Tags() const {
        std::vector<std::string> out;
        for (auto& [name, value] : PushService::Get().Tags()) out.push_back(name + "=" + value);
        return out;
    }

    fs::path dir_;
};

TEST_F(PushTest, PayloadsAddAndDeleteTagsInTheirOrderAndBadOnesChangeNothing) {
    // A refused payload is refused whole: in the case with "ok" and a control character, the good
    // AddTag leaves nothing either. A name of 129 characters is too long, and the last case
    // exceeds the size limit because its padding alone already fills it. Deleting a tag that does
    // not exist still counts as accepted.
    struct Case {
        std::string payload;
        bool accepted;
        std::vector<std::string> after;  // the tags once the payload is opened, starting from {old=1}
    } cases[] = {
        {R"({"AddTag": "winter"})", true, {"old=1", "winter=1"}},
        {R"({"additionalData": {"AddTag": "winter"}})", true, {"old=1", "winter=1"}},
        {R"({"DeleteTag": "old"})", true, {}},
        {R"({"AddTag": "x", "DeleteTag": "x"})", true, {"old=1"}},   // in the payload's order
        {R"({"DeleteTag": "x", "AddTag": "x"})", true, {"old=1", "x=1"}},
        {R"({"addtag": "x", "Other": 5})", true, {"old=1"}},          // keys are exact; others ignored
        {R"({"AddTag": 42})", true, {"42=1", "old=1"}},               // the value's text form
        {R"({"AddTag": true})", true, {"old=1", "true=1"}},
        {R"({"AddTag": [1, 2]})", true, {"[1,2]=1", "old=1"}},
        {R"({"AddTag": null})", true, {"null=1", "old=1"}},
        {R"(["AddTag", "x"])", false, {"old=1"}},
        {R"(not json)", false, {"old=1"}},
        {R"({"AddTag": ""})", false, {"old=1"}},
        {R"({"AddTag": "ok", "DeleteTag": "bad\u0001"})", false, {"old=1"}},
        {"{\"AddTag\": \"" + std::string(129, 'a') + "\"}", false, {"old=1"}},
        {"{\"AddTag\": \"x\", \"pad\": \"" + std::string(PushService::kMaxPayloadBytes, ' ') + "\"}", false, {"old=1"}},
    };
    for (const Case& c : cases) {
        // The service keeps its tags from one case to the next, and a case may have deleted this
        // one. Tags() returns copies, so the loop below can delete from the service while it walks
        // the list.
        PushService::Get().SendTag("old", "1");
        // Start each case from {old=1} alone.
        for (const std::string& t : Tags())
            if (t != "old=1") PushService::Get().DeleteTag(t.substr(0, t.find('=')));
        // The payload is cut to 60 characters in the failure message, since one case is longer
        // than the service's size limit.
        EXPECT_EQ(PushService::Get().Open(c.payload), c.accepted) << c.payload.substr(0, 60);
        EXPECT_EQ(Tags(), c.after) << c.payload.substr(0, 60);
    }
}

TEST_F(PushTest, TagsAndThePlayerIdSurviveARestart) {
    std::string id = PushService::Get().PlayerId();
    EXPECT_EQ(id.size(), 36u);
    PushService::Get().Open(R"({"AddTag": "level10"})");
    // Only the memory side is reset here. The folder stays, so the id and the tag have to be read
    // back from it.
    PushService::Get().Reset();
    Restart();
    EXPECT_EQ(PushService::Get().PlayerId(), id);
    EXPECT_EQ(Tags(), std::vector<std::string>{"level10=1"});
}

// What stands at push.json or its temporary name neither hangs the start, nor is written through, nor
// costs the player id on a full disk.
TEST_F(PushTest, HostileFilesAtTheStoreNeitherHangNorLoseTheIdNorWriteThroughALink) {
    std::string id = PushService::Get().PlayerId();
    std::ofstream(dir_ / "victim") << "precious";
    fs::create_symlink(dir_ / "victim", dir_ / "push.json.tmp");
    alarm(10);  // a FIFO opened without care waits for ever
    PushService::Get().Open(R"({"AddTag": "a"})");
    std::ifstream victim(dir_ / "victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "precious");

    {
        FullDisk full(8);
        ASSERT_TRUE(full.applied());
        PushService::Get().Open(R"({"AddTag": "b"})");
    }
    std::ofstream(dir_ / "push.json.tmp-AbC123") << "a write cut short";
    PushService::Get().Reset();
    Restart();
    EXPECT_EQ(PushService::Get().PlayerId(), id) << "a full disk left push.json whole";
    EXPECT_FALSE(fs::exists(dir_ / "push.json.tmp-AbC123")) << "what a write cut short left is cleared";
    EXPECT_EQ(Tags(), std::vector<std::string>{"a=1"});

    fs::remove(dir_ / "push.json");
    ASSERT_EQ(mkfifo((dir_ / "push.json").c_str(), 0644), 0);
    PushService::Get().Reset();
    Restart();
    alarm(0);
    EXPECT_EQ(PushService::Get().PlayerId().size(), 36u) << "a new id, stored in a real file";
    EXPECT_TRUE(fs::is_regular_file(dir_ / "push.json"));
}

TEST_F(PushTest, ANotificationOpenedBeforeTheGameStartsWaitsForIt) {
    // Undoes the initialisation done by SetUp, so the payload arrives with no handler set. Open
    // still reports it as accepted.
    PushService::Get().Reset();
    EXPECT_TRUE(PushService::Get().Open(R"({"AddTag": "launch"})"));
    Restart();
    EXPECT_EQ(Tags(), std::vector<std::string>{"launch=1"});
}

// The build's id is a UUID; an id of any other form (the empty one of an unset build setting) registers
// nothing and says so once, as a bad ads key does.
TEST_F(PushTest, TheAppIdIsAUuidAndABadOneRegistersNothing) {
    EXPECT_TRUE(IsPushAppId(SdkSettings::Get().pushAppId)) << SdkSettings::Get().pushAppId;
    EXPECT_TRUE(PushService::Get().initialised());
    for (const char* ok : {"6f1c2b8e-4d37-4a95-b2e0-9c5d7a31e846", "6F1C2B8E-4D37-4A95-B2E0-9C5D7A31E846"}) EXPECT_TRUE(IsPushAppId(ok)) << ok;
    for (const char* bad : {"", "app", "6f1c2b8e4d374a95b2e09c5d7a31e846", "6f1c2b8e-4d37-4a95-b2e0-9c5d7a31e84",
                            "6f1c2b8e-4d37-4a95-b2e0-9c5d7a31e8467", "6f1c2b8e-4d37-4a95-b2e0_9c5d7a31e846",
                            "6f1c2b8g-4d37-4a95-b2e0-9c5d7a31e846"})
        EXPECT_FALSE(IsPushAppId(bad)) << bad;
    PushService& push = PushService::Get();
    push.Reset();
    int errors = ErrorCount();
    push.StartInit("", dir_.string());
    push.EndInit();
    EXPECT_EQ(ErrorCount(), errors + 1);
    EXPECT_FALSE(push.initialised());
    EXPECT_EQ(push.PlayerId(), "");
}

// The boxes start 150 and 50 left of the middle: 540 - 150 = 390 and 540 - 50 = 490. For the odd
// width, 1081 / 2 gives 540 and 540 - 25 = 515, where a division in floats would give 515.5.
TEST(PushOverlay, SitsInTheMiddleOfTheScreensTop) {
    EXPECT_EQ(OpenSignalController::BoxRect(1080).x, 390);
    EXPECT_EQ(OpenSignalController::ButtonRect(1080).x, 490);
    EXPECT_EQ(OpenSignalController::VersionRect(1081).x, 515);  // w / 2 is an integer division
}

// Runs the overlay's controller in a real engine, because the tap window is measured over frames.
// The taps call CopyPlayerID directly.
class CopyGesture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineConfig config;
        config.dataDir = test::TestDataDir("lumi_push_gesture");
        fs::remove_all(config.dataDir);
        config.drawEveryFrame = false;
        engine_ = std::make_unique<Engine>(config, nullptr, nullptr);
        // The shared service is reset before the controller exists, so nothing set up by another
        // test reaches it.
        PushService::Get().Reset();
        GameObject* o = engine_->scene().CreateObject("OpenSignal");
        controller_ = o->AddComponent<OpenSignalController>();
        Frames(1);
        // Wiped so that an id copied earlier cannot satisfy the last check.
        SetClipboardText("");
    }
    void TearDown() override { PushService::Get().Reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame(Time::kFixedStep);
    }
    // Taps spread over `seconds`, then waits for the window to close.
    void Taps(int count, float seconds) {
        for (int i = 0; i < count; ++i) {
            controller_->CopyPlayerID();
            // Sixty frames make a second. Six taps over 0.6 s are 36 / 6 = 6 frames apart, and
            // four over 0.5 s are cut from 7.5 to 7.
            Frames(static_cast<int>(seconds * 60 / count));
        }
        // Ten frames more than a second, so a window still open at the last tap runs out before
        // the next series starts.
        Frames(70);
    }

    std::unique_ptr<Engine> engine_;
    OpenSignalController* controller_ = nullptr;
};

TEST_F(CopyGesture, FiveTapsWithinASecondCopyTheIdAndFourOrLateOnesDoNot) {
    Taps(4, 0.5f);
    EXPECT_FALSE(controller_->isShowingGUI);
    EXPECT_EQ(controller_->clickCount, 0);
    // Three taps, the window closes, three more: a new window each time, never five.
    Taps(3, 0.3f);
    Taps(3, 0.3f);
    EXPECT_FALSE(controller_->isShowingGUI);
    // The fifth tap comes 24 frames after the first, well inside the second. The overlay has to
    // survive both the sixth tap and the 70 frames of waiting that follow.
    Taps(6, 0.6f);
    EXPECT_TRUE(controller_->isShowingGUI);
    EXPECT_EQ(GetClipboardText(), PushService::Get().PlayerId());
}

}  // namespace
}  // namespace lumi
