// Stored progress the game cannot write, or that no play could have produced: the player is told on
// screen and plays on, and impossible values are repaired at launch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"
#include "engine/settings/prefs.h"
#include "engine/time/time.h"
#include "game/core/GameManager.h"
#include "game/core/Progress.h"
#include "game/game_setup.h"
#include "game/consent/GDPR.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// Launches the whole game on a data folder of the test's own and checks what it makes of the
// progress found there. A test first writes values through a short-lived Settings object, then
// Launch builds the engine on that folder and runs it to the menu, and the results are read back
// through Prefs and the notice panel. Prefs is shared static state, so it is pointed away from the
// folder before the folder is deleted. The merge rule for saves is checked at the end by direct
// calls, without an engine.
class ProgressSafety : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test processes running side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("lumi_safety_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        RegisterGameTypes();
    }
    void TearDown() override {
        engine_.reset();
        Prefs::Open("");
        fs::remove_all(dir_);
    }
    // Not part of SetUp, because a test has to fill the folder before the game reads it. A failed
    // assertion here returns only from Launch, so the caller's next lines still run.
    void Launch() {
        EngineConfig config;
        config.dataDir = dir_.string();
        config.drawEveryFrame = false;
        engine_ = std::make_unique<Engine>(config, nullptr, nullptr);
        GDPR::RememberConsent();  // a returning player: past the consent screen
        SetupGame(*engine_);
        Run(1.2f);
        ASSERT_NE(GameManager::Instance, nullptr);
    }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame: 1.2 seconds gives 72 frames, even if the float
        // product falls just under 72.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) engine_->Frame(Time::kFixedStep);
    }
    GameObject* Notice() {
        GameObject* notice = engine_->scene().FindByName("ProgressNotice", true);
        return notice ? notice->Find("Panel") : nullptr;
    }
    // A missing panel, child or label gives an empty text, so the caller's expectation fails
    // instead of the test crashing.
    std::string NoticeText() {
        GameObject* text = Notice() ? Notice()->Find("Text") : nullptr;
        return text && text->GetComponent<TextLabel>() ? text->GetComponent<TextLabel>()->text : "";
    }

    fs::path dir_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(ProgressSafety, ASecondGameOnTheSameFolderSaysSoOnScreenAndWritesNothing) {
    {
        Settings seed(dir_.string());
        seed.SetInt(progress::RoomStateKey(2), 1);
        seed.SetInt(progress::LAST_OPENED_ROOM, 2);
        ASSERT_TRUE(seed.Save());
    }
    // The seeding object is gone by now, so this one holds the folder. It lives to the end of the
    // test, past the second game's shutdown.
    Settings first(dir_.string());  // the game already running
    Launch();
    ASSERT_NE(Notice(), nullptr);
    EXPECT_TRUE(Notice()->activeInHierarchy());
    EXPECT_NE(NoticeText().find("already open"), std::string::npos) << NoticeText();
    // It is read on its own, clear of the menu's title.
    auto span = [](GameObject* o) {
        // Half the height in world units. A centre at 3 with size 2 and scale 1 spans 2 to 4.
        float half = o->GetComponent<SpriteRenderer>()->size.y * o->transform().lossyScale().y / 2;
        return std::pair{o->transform().position().y - half, o->transform().position().y + half};
    };
    GameObject* banner = GameManager::Instance->menuRoom->Find("Title/Banner");
    ASSERT_NE(banner, nullptr);
    auto [noticeLow, noticeHigh] = span(Notice());
    auto [titleLow, titleHigh] = span(banner);
    // Two spans are apart when one ends below the start of the other, so the notice may sit on
    // either side of the title.
    EXPECT_TRUE(noticeHigh < titleLow || noticeLow > titleHigh) << noticeLow << ".." << noticeHigh << " meets the title's " << titleLow << ".." << titleHigh;
    EXPECT_EQ(Prefs::GetInt(progress::LAST_OPENED_ROOM), 2) << "it plays on the stored progress";
    Run(6);
    EXPECT_FALSE(Notice()->activeInHierarchy()) << "the notice goes after a few seconds";
    progress::UnlockAfter(2);
    Run(1);
    EXPECT_FALSE(Notice()->activeInHierarchy()) << "told once, not at every save";
    // Engine and Prefs are closed first, so anything written on the way out would already be on
    // disk when a fresh Settings reads the folder.
    engine_.reset();
    Prefs::Open("");
    EXPECT_EQ(Settings(dir_.string()).GetInt(progress::LAST_OPENED_ROOM), 2) << "the second game wrote nothing";
}

TEST_F(ProgressSafety, NothingIsShownWhileSavingWorks) {
    Launch();
    progress::UnlockAfter(1);
    Run(1);
    // Proves the panel exists, so the check for it being hidden cannot pass merely because nothing
    // was found.
    ASSERT_NE(Notice(), nullptr);
    EXPECT_FALSE(Notice()->activeInHierarchy());
}

TEST_F(ProgressSafety, ImpossibleStoredValuesAreRepairedAtLaunchWithOneLogLine) {
    struct Case {
        std::string key;
        int stored, repaired;
        int unlocked = 0;  // a room also stored as unlocked
    };
    // Room 101 with room 37 unlocked becomes 37, while 250 with nothing unlocked becomes 1. Room
    // 50 is in range and stays, though no room is stored as unlocked.
    const Case cases[] = {
        {progress::LAST_OPENED_ROOM, 0, 1},      {progress::LAST_OPENED_ROOM, -3, 1},
        {progress::LAST_OPENED_ROOM, 50, 50},
        // Above the last room: the highest room unlocked, never a locked one.
        {progress::LAST_OPENED_ROOM, 250, 1},    {progress::LAST_OPENED_ROOM, 101, 37, 37},
        {progress::LAST_OPENED_ROOM, 101, 100, 100},
        {progress::RoomStateKey(5), 7, 1},       {progress::RoomStateKey(5), -2, 0},
        {progress::COINS, -5, 0},                {progress::COINS, -1, 60},  // -1 is "missing": the first-start coins
        {progress::COINS, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " = " + std::to_string(c.stored));
        // SetUp runs once for the whole table, so each case clears the folder itself, or the
        // previous case's values would carry over.
        engine_.reset();
        Prefs::Open("");
        fs::remove_all(dir_);
        {
            Settings seed(dir_.string());
            seed.SetInt(c.key, c.stored);
            if (c.unlocked) seed.SetInt(progress::RoomStateKey(c.unlocked), 1);
            ASSERT_TRUE(seed.Save());
        }
        std::vector<std::string> warnings;
        // The sink holds a reference to this pass's list, so it must be removed before the list
        // goes out of scope.
        SetLogSink([&](LogLevel level, const std::string& text) {
            if (level == LogLevel::Warning && text.find("repaired") != std::string::npos) warnings.push_back(text);
        });
        int errors = ErrorCount();
        Launch();
        SetLogSink(nullptr);
        EXPECT_EQ(Prefs::GetInt(c.key), c.repaired);
        // Coins of -5 become 0 with one warning; 50 stays 50 with none. Coins of -1 change to 60
        // but count as a first start, not a repair.
        EXPECT_EQ(warnings.size(), c.stored == c.repaired || c.stored == -1 ? 0u : 1u);
        EXPECT_EQ(ErrorCount(), errors);
    }
}

// A room reached below 1 says nothing: the rooms unlocked say how far the player got.
TEST_F(ProgressSafety, ALastRoomBelowOneIsRepairedToTheHighestUnlockedRoom) {
    // INT_MIN is the extreme case, where negating or subtracting would overflow.
    for (int stored : {0, -5, INT_MIN}) {
        SCOPED_TRACE(stored);
        engine_.reset();
        Prefs::Open("");
        fs::remove_all(dir_);
        {
            Settings seed(dir_.string());
            for (int room = 1; room <= 40; ++room) seed.SetInt(progress::RoomStateKey(room), 1);
            seed.SetInt(progress::LAST_OPENED_ROOM, stored);
            ASSERT_TRUE(seed.Save());
        }
        SetLogSink([](LogLevel, const std::string&) {});
        Launch();
        SetLogSink(nullptr);
        EXPECT_EQ(Prefs::GetInt(progress::LAST_OPENED_ROOM), 40);
        // Repairing the last room must leave the unlocked rooms as they were.
        EXPECT_EQ(Prefs::GetInt(progress::RoomStateKey(35)), 1);
    }
}

// What a save keeps when the file on disk holds another value than this session set.
TEST(ProgressMerge, ProgressKeysNeverGoBackBySave) {
    struct Case {
        std::string key;
        int onDisk, mine, saved;
    };
    // For progress keys the higher valid value wins: 40 on disk against 23 here saves 40. For
    // other keys this session's value wins, so consent taken back from 1 to 0 stays 0.
    const Case cases[] = {
        {progress::LAST_OPENED_ROOM, 40, 23, 40}, {progress::LAST_OPENED_ROOM, 23, 40, 40},
        {progress::LAST_OPENED_ROOM, 900, 24, 24},  // out of range on disk: no progress to keep
        {progress::RoomStateKey(35), 1, 0, 1},    {progress::RoomStateKey(35), 0, 1, 1},
        {progress::RoomHelpKey(7), 1, 0, 1},      {progress::RoomTipKey(7), 1, 0, 1},
        {progress::PROMO, 2, 1, 2},               {progress::COINS, 60, 40, 40},  // coins are not progress
        {"Room35State", 1, 0, 0},                 {progress::CONSENT, 1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progress::MergeSaved(c.key, c.onDisk, c.mine), c.saved) << c.key << " " << c.onDisk << " " << c.mine;
}

}  // namespace
}  // namespace lumi
