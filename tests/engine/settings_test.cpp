#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "engine/settings/settings.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<fs::path> BrokenFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("settings.json.broken-", 0) == 0) found.push_back(entry.path());
    return found;
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() /
                ("lumi_settings_" + std::to_string(getpid()) + "_" + info->name());
        fs::remove_all(root_);
        dir_ = root_ / "nested" / "folder";  // created on demand
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_, dir_;
};

TEST_F(SettingsFile, RoundTripKeepsEveryValueAndThePreviousFile) {
    {
        Settings s(dir_.string());
        s.SetInt("level", 3);
        s.SetInt("min", INT_MIN);
        s.SetInt("max", INT_MAX);
        ASSERT_TRUE(s.Save());
        s.SetInt("level", 4);
        ASSERT_TRUE(s.Save());
    }
    Settings loaded(dir_.string());
    EXPECT_EQ(loaded.All(), (std::map<std::string, int>{{"level", 4}, {"min", INT_MIN}, {"max", INT_MAX}}));
    fs::create_directories(root_ / "previous");
    fs::copy_file(dir_ / "settings.json.bak", root_ / "previous" / "settings.json");
    EXPECT_EQ(Settings((root_ / "previous").string()).GetInt("level"), 3);
    EXPECT_FALSE(fs::exists(dir_ / "settings.json.tmp"));
}

TEST_F(SettingsFile, MissingKeysGiveTheDefaultAndMemoryOnlyNeverWrites) {
    Settings s(dir_.string());
    EXPECT_FALSE(s.HasKey("sound"));
    EXPECT_EQ(s.GetInt("sound", 7), 7);
    s.SetInt("sound", 0);
    EXPECT_TRUE(s.HasKey("sound"));
    EXPECT_EQ(s.GetInt("sound", 7), 0);
    EXPECT_FALSE(fs::exists(dir_ / "settings.json")) << "only Save() writes";

    Settings memory;
    memory.SetInt("a", 1);
    EXPECT_TRUE(memory.Save());
    EXPECT_TRUE(memory.Directory().empty());
}

TEST_F(SettingsFile, MissingFileFallsBackToTheBackup) {
    Settings s(dir_.string());
    s.SetInt("coins", 10);
    ASSERT_TRUE(s.Save());
    ASSERT_TRUE(s.Save());
    fs::remove(dir_ / "settings.json");
    EXPECT_EQ(Settings(dir_.string()).GetInt("coins"), 10);
}

TEST_F(SettingsFile, UnreadableFileIsSetAsideAndTheLastGoodCopyUsed) {
    const std::string bad[] = {
        "{\"coins\": 2",           // cut short
        "",                        // empty
        "[1, 2]",                  // not an object
        "{\"coins\": 2.5}",        // not an integer
        "{\"coins\": \"2\"}",      // a string
        "{\"coins\": true}",       // a boolean
        "{\"coins\": 4294967296}", // does not fit
        "\xff\xfe{garbage",
    };
    for (const std::string& bytes : bad) {
        SCOPED_TRACE(bytes);
        fs::remove_all(root_);
        {
            Settings s(dir_.string());
            s.SetInt("coins", 1);
            ASSERT_TRUE(s.Save());
            s.SetInt("coins", 2);
            ASSERT_TRUE(s.Save());  // the backup now holds coins=1
        }
        WriteFile(dir_ / "settings.json", bytes);

        ::testing::internal::CaptureStderr();
        Settings loaded(dir_.string());
        std::string err = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(loaded.All(), (std::map<std::string, int>{{"coins", 1}}));
        std::vector<fs::path> aside = BrokenFiles(dir_);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), bytes) << "the broken file's bytes must survive";
        EXPECT_FALSE(fs::exists(dir_ / "settings.json"));
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(aside[0].filename().string()), std::string::npos) << err;
    }
}

TEST_F(SettingsFile, WithoutAGoodBackupItStartsEmptyAndNeverOverwritesEvidence) {
    fs::create_directories(dir_);
    // Two breakages within the same second must both be kept.
    for (const std::string bytes : {"first broken", "second broken"}) {
        WriteFile(dir_ / "settings.json", bytes);
        WriteFile(dir_ / "settings.json.bak", "also broken");
        ::testing::internal::CaptureStderr();
        Settings loaded(dir_.string());
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(loaded.All().empty());
    }
    std::set<std::string> kept;
    for (const fs::path& p : BrokenFiles(dir_)) kept.insert(ReadFile(p));
    EXPECT_EQ(kept, (std::set<std::string>{"first broken", "second broken"}));
}

// A process killed at any moment during Save() must never lose a save that had already completed.
TEST_F(SettingsFile, KillDuringSaveNeverLosesACompletedSave) {
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(500, 6000);
    int lastSaved = -1;
    for (int round = 0; round < 30; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            Settings s(dir_.string());
            for (int n = s.GetInt("n", -1) + 1;; ++n) {
                s.SetInt("n", n);
                if (!s.Save()) _exit(2);
                if (write(fds[1], &n, sizeof n) != sizeof n) _exit(3);
            }
        }
        close(fds[1]);
        usleep(useconds_t(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself, status " << status;
        int n;
        while (read(fds[0], &n, sizeof n) == sizeof n) lastSaved = n;
        close(fds[0]);

        ::testing::internal::CaptureStderr();
        Settings loaded(dir_.string());
        std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_GE(loaded.GetInt("n", -1), lastSaved) << "round " << round;
        ASSERT_TRUE(err.empty()) << err;
    }
    EXPECT_GT(lastSaved, 0) << "the child never completed a save";
    EXPECT_TRUE(BrokenFiles(dir_).empty());
}

}  // namespace
}  // namespace lumi
