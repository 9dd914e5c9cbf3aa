#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "engine/settings/prefs.h"
#include "engine/settings/settings.h"
#include "tests/engine/full_disk.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// A missing file and an empty one both come back as an empty string, so callers that care about
// the difference check fs::exists as well.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream closes on return, so the bytes are in the file before the caller opens it. The folder
// must already exist, since ofstream does not create one.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Searching backwards from position 0 can match only at the start of the name, which makes rfind a
// prefix test. Directory order is unspecified, so callers expect a single entry or compare
// contents as a set.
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
        // Process id and test name together keep parallel test processes out of each other's
        // folders. An earlier run that was killed may have left the same path behind, hence the
        // removal before use.
        root_ = fs::temp_directory_path() /
                ("lumi_settings_" + std::to_string(getpid()) + "_" + info->name());
        fs::remove_all(root_);
        dir_ = root_ / "nested" / "folder";  // created on demand
    }
    void TearDown() override { fs::remove_all(root_); }

    // root_ is what gets deleted. dir_ is the settings folder two levels below it, and tests that
    // need another folder put it under root_ so that it is cleaned up too.
    fs::path root_, dir_;
};

// The inner scope ends the first object before the folder is opened again. Saving level 3 and then
// 4 leaves 4 in settings.json and 3 in settings.json.bak.
TEST_F(SettingsFile, RoundTripKeepsEveryValueAndThePreviousFile) {
    {
        Settings s(dir_.string());
        s.SetInt("level", 3);
        // Both ends of the int range have to survive the trip through text.
        s.SetInt("min", INT_MIN);
        s.SetInt("max", INT_MAX);
        ASSERT_TRUE(s.Save());
        s.SetInt("level", 4);
        ASSERT_TRUE(s.Save());
    }
    Settings loaded(dir_.string());
    EXPECT_EQ(loaded.All(), (std::map<std::string, int>{{"level", 4}, {"min", INT_MIN}, {"max", INT_MAX}}));
    // The backup is renamed to settings.json in a folder of its own, so the ordinary loader reads
    // it and proves that it is a complete file.
    fs::create_directories(root_ / "previous");
    fs::copy_file(dir_ / "settings.json.bak", root_ / "previous" / "settings.json");
    EXPECT_EQ(Settings((root_ / "previous").string()).GetInt("level"), 3);
    EXPECT_FALSE(fs::exists(dir_ / "settings.json.tmp"));
}

TEST_F(SettingsFile, MissingKeysGiveTheDefaultAndMemoryOnlyNeverWrites) {
    Settings s(dir_.string());
    EXPECT_FALSE(s.HasKey("sound"));
    EXPECT_EQ(s.GetInt("sound", 7), 7);
    // A stored 0 must count as present: HasKey turns true, and the default of 7 no longer applies.
    s.SetInt("sound", 0);
    EXPECT_TRUE(s.HasKey("sound"));
    EXPECT_EQ(s.GetInt("sound", 7), 0);
    EXPECT_FALSE(fs::exists(dir_ / "settings.json")) << "only Save() writes";

    // Without a folder there is nothing to write, yet Save() reports success, so callers need no
    // special case for a memory-only store.
    Settings memory;
    memory.SetInt("a", 1);
    EXPECT_TRUE(memory.Save());
    EXPECT_TRUE(memory.Directory().empty());
}

TEST_F(SettingsFile, MissingFileFallsBackToTheBackup) {
    Settings s(dir_.string());
    s.SetInt("coins", 10);
    ASSERT_TRUE(s.Save());
    // The second save of the same value leaves coins=10 in the backup too, so deleting the main
    // file loses nothing. The first object is still open when the file is read again: a second one
    // on the folder can read even though it may not write.
    ASSERT_TRUE(s.Save());
    fs::remove(dir_ / "settings.json");
    EXPECT_EQ(Settings(dir_.string()).GetInt("coins"), 10);
}

TEST_F(SettingsFile, UnreadableFileIsSetAsideAndTheLastGoodCopyUsed) {
    const std::string bad[] = {
        "{\"coins\": 2",           // cut short
        "",                        // empty
        "[1, 2]",                  // not an object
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
        // The backup is spoiled again on each pass, so there is no good copy to fall back to.
        WriteFile(dir_ / "settings.json.bak", "also broken");
        ::testing::internal::CaptureStderr();
        Settings loaded(dir_.string());
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(loaded.All().empty());
    }
    // A set ignores directory order. If the second breakage had reused the first one's name, only
    // one string would be left. The spoiled backup's text must not turn up here either.
    std::set<std::string> kept;
    for (const fs::path& p : BrokenFiles(dir_)) kept.insert(ReadFile(p));
    EXPECT_EQ(kept, (std::set<std::string>{"first broken", "second broken"}));
}

// Loads any settings file, main or backup, through the normal loader while another object still
// owns its folder. The copy gets the name settings.json in a subfolder of its own, so opening it
// does not compete for the original.
std::map<std::string, int> ReadValuesOf(const fs::path& file) {
    fs::path copy = file.parent_path() / "copy";
    fs::remove_all(copy);
    fs::create_directories(copy);
    fs::copy_file(file, copy / "settings.json");
    // The temporary Settings ends with this statement, so the subfolder is no longer in use when
    // it is removed.
    std::map<std::string, int> values = Settings(copy.string()).All();
    fs::remove_all(copy);
    return values;
}

// Runs `body` in a child process and returns its exit status (-1 when it was killed, e.g. by the alarm).
template <class F>
int InChild(F body, unsigned timeoutSeconds = 10) {
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // SIGALRM kills the child by default, so a hang ends as -1 instead of blocking the whole
        // run.
        alarm(timeoutSeconds);
        // _exit keeps the child from returning into the test runner and skips the exit handlers it
        // inherited from the parent.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes two saves (coins 1, then 2): settings.json holds 2, the backup 1.
void TwoSaves(const fs::path& dir, std::map<std::string, int> extra = {}) {
    Settings s(dir.string());
    s.SetInt("coins", 1);
    ASSERT_TRUE(s.Save());
    s.SetInt("coins", 2);
    // The extra keys go into the second save only, so the backup does not have them.
    for (auto& [k, v] : extra) s.SetInt(k, v);
    ASSERT_TRUE(s.Save());
}

// While every file handle is taken, settings.json cannot be opened: that says nothing about the file.
TEST_F(SettingsFile, AFileThatCannotBeOpenedIsNeitherSetAsideNorReplaced) {
    TwoSaves(dir_, {{"Room002State", 1}});
    // Both files are read while handles are still available, to compare with later.
    std::string mainBytes = ReadFile(dir_ / "settings.json"), backupBytes = ReadFile(dir_ / "settings.json.bak");
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
    rlimit low = was;
    // Only the soft limit is lowered, so the process may raise it again. 64 keeps the loop that
    // uses up the handles short.
    low.rlim_cur = 64;
    ::testing::internal::CaptureStderr();  // needs a file of its own
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    // dup fails once the limit is reached, which ends the loop with no descriptor left for
    // Settings to open anything.
    for (int fd; (fd = dup(0)) >= 0;) taken.push_back(fd);
    // Has to run before anything else opens a file, including the read of the captured stderr. For
    // the same reason the results in between are stored and checked only afterwards: a fatal check
    // would leave the test with the limit still low.
    auto release = [&] {
        for (int fd : taken) close(fd);
        taken.clear();
        setrlimit(RLIMIT_NOFILE, &was);
    };

    auto s = std::make_unique<Settings>(dir_.string());
    s->SetInt("coins", 5);
    bool savedMeanwhile = s->Save();
    std::string err;
    // Taken now because the successful save further down resets it to None.
    Settings::Trouble trouble = s->trouble();
    release();
    err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(trouble, Settings::Trouble::Unreadable) << err;
    EXPECT_FALSE(savedMeanwhile);
    EXPECT_TRUE(BrokenFiles(dir_).empty()) << err;
    EXPECT_EQ(ReadFile(dir_ / "settings.json"), mainBytes);
    EXPECT_EQ(ReadFile(dir_ / "settings.json.bak"), backupBytes) << "the last good copy must survive";
    EXPECT_EQ(s->GetInt("coins"), 5) << "play goes on from memory";

    // Once the file opens again, it is read and this session's changes are laid over it.
    ASSERT_TRUE(s->Save());
    EXPECT_EQ(s->trouble(), Settings::Trouble::None);
    // Ends the owner so that the next object opens the folder alone.
    s.reset();
    Settings after(dir_.string());
    // The file held coins 2 and Room002State 1, and memory held only coins 5. Writing memory alone
    // would have lost the room, so both keys together prove the merge.
    EXPECT_EQ(after.All(), (std::map<std::string, int>{{"coins", 5}, {"Room002State", 1}}));
}

TEST_F(SettingsFile, AFifoOrFolderInPlaceOfTheFileNeitherHangsNorLosesTheBackup) {
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "folder");
        fs::remove_all(root_);
        TwoSaves(dir_);
        fs::remove(dir_ / "settings.json");
        // Opening a FIFO for reading normally blocks until a writer appears. The load therefore
        // runs in a child with an alarm.
        if (fifo) ASSERT_EQ(mkfifo((dir_ / "settings.json").c_str(), 0644), 0);
        else fs::create_directory(dir_ / "settings.json");
        int status = InChild([&] {
            Settings s(dir_.string());
            return s.GetInt("coins") == 1 && s.Save() ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << "-1: start-up hung";
        // The FIFO or folder itself is moved aside, which frees the name for the child's save.
        EXPECT_EQ(BrokenFiles(dir_).size(), 1u);
        EXPECT_EQ(Settings(dir_.string()).GetInt("coins"), 1);
    }
}

// Progress keys only grow, so a set-aside copy further on than the backup is the better start.
TEST_F(SettingsFile, ABrokenFileFallsBackToTheCopyWithMostProgress) {
    struct Case {
        const char* what;
        int asideRooms;  // rooms in the older set-aside copy
        int expectCoins;
    };
    // With 6 rooms the set-aside copy is valid and has coins 9 plus Room002State to Room007State,
    // against a backup with coins 1 alone, so 9 wins. With 0 rooms it is left without its closing
    // brace, cannot be parsed, and the backup's 1 is used.
    for (Case c : {Case{"set-aside copy further on", 6, 9}, Case{"backup further on", 0, 1}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root_);
        TwoSaves(dir_);  // backup: coins 1 and one key
        std::string aside = "{\"coins\": 9";
        for (int r = 2; r <= c.asideRooms + 1; ++r) aside += ", \"Room00" + std::to_string(r) + "State\": 1";
        WriteFile(dir_ / "settings.json.broken-100", c.asideRooms ? aside + "}" : "{\"coins\": 9");
        // The main file has to be broken as well, or no fallback would be looked for.
        WriteFile(dir_ / "settings.json", "{\"coins\": ");
        ::testing::internal::CaptureStderr();
        Settings loaded(dir_.string());
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded.GetInt("coins"), c.expectCoins);
    }
}

TEST_F(SettingsFile, OneGamePerFolderTheSecondNeverWrites) {
    TwoSaves(dir_);
    std::string bytes = ReadFile(dir_ / "settings.json");
    {
        Settings first(dir_.string());
        ::testing::internal::CaptureStderr();
        // The lock has to hold between two objects in the same process, not just between
        // processes.
        Settings second(dir_.string());
        second.SetInt("coins", 99);
        // Two refused saves must still give only one line on stderr.
        EXPECT_FALSE(second.Save());
        EXPECT_FALSE(second.Save());
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(second.trouble(), Settings::Trouble::InUse);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(second.GetInt("coins"), 99) << "it still plays, from memory";
        EXPECT_EQ(ReadFile(dir_ / "settings.json"), bytes);
        EXPECT_TRUE(first.Save());
    }
    // The lock dies with its process, however that ends.
    int fds[2];
    // The pipe tells the parent when the child has opened the folder. Without it the parent could
    // get there first and see no conflict.
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    if (child == 0) {
        Settings holder(dir_.string());
        char ready = holder.trouble() == Settings::Trouble::None ? 'y' : 'n';
        if (write(fds[1], &ready, 1) != 1) _exit(1);
        // Keeps the child, and with it the lock, alive until the parent kills it.
        pause();
        _exit(0);
    }
    char ready = 0;
    ASSERT_EQ(read(fds[0], &ready, 1), 1);
    EXPECT_EQ(ready, 'y');
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Settings(dir_.string()).trouble(), Settings::Trouble::InUse);
    ::testing::internal::GetCapturedStderr();
    // SIGKILL runs no destructors, so only the system can release the lock. Waiting for the child
    // makes sure that its descriptors are closed before the folder is opened again.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(Settings(dir_.string()).trouble(), Settings::Trouble::None);
}

TEST_F(SettingsFile, ASaveThatCannotBeWrittenKeepsTheFilesAndIsRetried) {
    TwoSaves(dir_);
    std::string bytes = ReadFile(dir_ / "settings.json"), backup = ReadFile(dir_ / "settings.json.bak");
    // Leftovers of saves cut short, and a folder squatting on the old temporary name.
    WriteFile(dir_ / "settings.json.tmp", "stale");
    WriteFile(dir_ / "settings.json.tmp-abc123", "stale");
    fs::create_directory(dir_ / "settings.json.tmp-empty");
    Settings s(dir_.string());
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().rfind("settings.json.tmp", 0), std::string::npos) << e.path();
    fs::create_directory(dir_ / "settings.json.tmp");
    s.SetInt("coins", 3);
    EXPECT_TRUE(s.Save()) << "a folder on the old temporary name does not block saving";

    // A full disk: writes past a few bytes fail.
    bytes = ReadFile(dir_ / "settings.json");
    backup = ReadFile(dir_ / "settings.json.bak");
    bool saved = true;
    {
        FullDisk full(4);
        ASSERT_TRUE(full.applied());
        s.SetInt("coins", 4);
        saved = s.Save() || s.Save();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(s.trouble(), Settings::Trouble::SaveFailed);
    EXPECT_EQ(ReadFile(dir_ / "settings.json"), bytes);
    EXPECT_EQ(ReadFile(dir_ / "settings.json.bak"), backup);
    EXPECT_TRUE(s.Save()) << "the next save tries again";
    EXPECT_EQ(Settings::Trouble::None, s.trouble());
    std::map<std::string, int> stored;
    ASSERT_NO_FATAL_FAILURE(stored = ReadValuesOf(dir_ / "settings.json"));
    EXPECT_EQ(stored["coins"], 4);
}

// The data folder mounted read-only (a private mount in a child; root ignores file permissions).
TEST_F(SettingsFile, AReadOnlyFolderIsToldOnceAndPlayGoesOn) {
    TwoSaves(dir_);
    int status = InChild([&]() -> int {
        bool readOnly = false;
        // An ordinary user only needs the write permission removed. Root needs a mount namespace
        // of its own, made private so that nothing spreads to the rest of the system, and the
        // folder bound onto itself so that there is a mount to change.
        if (geteuid() != 0) {
            readOnly = chmod(dir_.c_str(), 0555) == 0;
        } else if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount(dir_.c_str(), dir_.c_str(), nullptr, MS_BIND, nullptr) == 0) {
            // A bind mount ignores the read-only flag when it is first made, so it takes this
            // second call to apply it.
            readOnly = mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        }
        // 77 tells the parent to skip. The codes 2, 3 and 4 below show which check failed.
        if (!readOnly) return 77;
        Prefs::Open(dir_.string());
        if (Prefs::GetInt("coins") != 2) return 2;
        std::vector<Settings::Trouble> told;
        for (int i = 0; i < 3; ++i) {
            Prefs::SetInt("coins", 10 + i);
            Prefs::Save();
            // The write happens on another thread, so its outcome is certain only after Flush.
            // Three failing saves, of 10, 11 and 12, must give a single notice.
            Prefs::Flush();
            if (PrefsNotice n = Prefs::TakeNotice(); n.trouble != Settings::Trouble::None) told.push_back(n.trouble);
        }
        if (told != std::vector<Settings::Trouble>{Settings::Trouble::SaveFailed}) return 3;
        if (Prefs::GetInt("coins") != 12) return 4;
        return 0;
    });
    // A chmod in the child changes the real folder, so it is undone here for TearDown to be able
    // to delete it.
    chmod(dir_.c_str(), 0755);
    if (status == 77) GTEST_SKIP() << "no way to make a folder read-only here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Settings(dir_.string()).GetInt("coins"), 2);
}

// The game's saves are written on a thread of their own: many in a row land in order with the last one
// on disk, a forked child (which has none of its parent's threads) still saves, and a write that failed
// there is told like any failed save and cleared by the next one that works.
TEST_F(SettingsFile, QueuedSavesLandInOrderAndWorkInAForkedChild) {
    Prefs::Open(dir_.string());
    for (int n = 1; n <= 40; ++n) {
        Prefs::SetInt("n", n);
        Prefs::Save();
    }
    // Without the wait the file could still hold any earlier n.
    Prefs::Flush();
    EXPECT_EQ(ReadValuesOf(dir_ / "settings.json")["n"], 40);

    fs::path other = root_ / "child";
    // The parent's writer thread already exists at this point but is not carried across the fork.
    // A child that relied on it would wait in Flush until the alarm ended it.
    int status = InChild([&] {
        Prefs::Open(other.string());
        Prefs::SetInt("n", 7);
        Prefs::Save();
        Prefs::Flush();
        return Settings(other.string()).GetInt("n") == 7 ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "-1: the child's save hung";

    Settings s(other.string());
    s.SetInt("coins", 5);
    // BeginSave and EndSave are the two halves around the actual writing. Skipping the write and
    // passing an error text to EndSave imitates a failure on the writer thread without needing a
    // bad disk.
    std::optional<Settings::SaveJob> job = s.BeginSave();
    ASSERT_TRUE(job);
    EXPECT_FALSE(s.EndSave(*job, "cannot save (write: No space left on device)"));
    EXPECT_EQ(Settings::Trouble::SaveFailed, s.trouble());
    // The failed job must leave coins marked as unsaved, or this save would have nothing to write.
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(Settings(other.string()).GetInt("coins"), 5);
    // Prefs is shared by the whole process, so it is moved off this folder before TearDown deletes
    // it.
    Prefs::Open("");
}

// A session that loaded an older copy (the file could not be read at start, or another game saved
// meanwhile) writes only what it set, merged onto the file as it is now: nothing newer is taken back.
TEST_F(SettingsFile, AStaleSessionWritesOnlyWhatItSetMergedOntoTheNewestFile) {
    auto grows = [](const std::string& key, int onDisk, int mine) { return key == "coins" ? mine : std::max(onDisk, mine); };
    TwoSaves(dir_, {{"last", 23}, {"room35", 0}});
    Settings stale(dir_.string(), nullptr, grows);
    // Newer progress lands on disk behind this session's back.
    WriteFile(dir_ / "settings.json", R"({"coins": 7, "last": 40, "room35": 1, "room40": 1, "kept": 5})");
    stale.SetInt("last", 24);
    stale.SetInt("room24", 1);
    stale.SetInt("room35", 0);  // a launch repair working from the old copy
    stale.SetInt("coins", 3);   // not progress: the session's value wins
    ASSERT_TRUE(stale.Save());
    std::map<std::string, int> want{{"coins", 3}, {"last", 40}, {"room24", 1}, {"room35", 1}, {"room40", 1}, {"kept", 5}};
    EXPECT_EQ(ReadValuesOf(dir_ / "settings.json"), want);
    EXPECT_EQ(stale.All(), want) << "after a save the session plays on from what is on disk";

    // A key the session did not set this time is the file's, even where memory differs.
    WriteFile(dir_ / "settings.json", R"({"coins": 9, "last": 41})");
    stale.SetInt("room41", 1);
    ASSERT_TRUE(stale.Save());
    EXPECT_EQ(ReadValuesOf(dir_ / "settings.json")["coins"], 9);
    EXPECT_EQ(ReadValuesOf(dir_ / "settings.json")["room40"], 1) << "no key is ever deleted";
}

// The lock is on the folder: removing a file in it, or the folder itself, never lets a second game in.
TEST_F(SettingsFile, TheOneGameLockCannotBeDeletedUnderARunningGame) {
    TwoSaves(dir_);
    Settings first(dir_.string());
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().find("lock") != std::string::npos) fs::remove(e.path());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Settings(dir_.string()).trouble(), Settings::Trouble::InUse);
    // The folder moved away and made again: the running game's next save locks the new one first.
    fs::rename(dir_, root_ / "moved");
    fs::create_directories(dir_);
    first.SetInt("coins", 3);
    EXPECT_TRUE(first.Save());
    Settings second(dir_.string());
    second.SetInt("coins", 1);
    EXPECT_FALSE(second.Save());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(second.trouble(), Settings::Trouble::InUse);
    EXPECT_EQ(ReadValuesOf(dir_ / "settings.json")["coins"], 3);
}

// One value of the wrong type costs that value alone: it comes from the backup when that holds it, or
// is left out, with one line each; a whole number written as a float is that number.
TEST_F(SettingsFile, AValueOfTheWrongTypeIsOneBadValueNotABadFile) {
    TwoSaves(dir_, {{"rooms", 30}});  // the backup: coins 1 and nothing else
    WriteFile(dir_ / "settings.json",
              R"({"PlayerCoinsBalance": 60.0, "coins": "2", "rooms": 40, "a": 2.5, "b": true, "c": 4294967296,
                  "d": null, "e": [1], "f": {"g": 1}, "h": 1e300, "i": -2147483648.0})");
    ::testing::internal::CaptureStderr();
    Settings loaded(dir_.string());
    std::string err = ::testing::internal::GetCapturedStderr();
    std::map<std::string, int> want{{"PlayerCoinsBalance", 60}, {"coins", 1}, {"rooms", 40}, {"i", INT_MIN}};
    EXPECT_EQ(loaded.All(), want);
    EXPECT_TRUE(BrokenFiles(dir_).empty());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 8) << err;  // coins, a, b, c, d, e, f, h: one each
    EXPECT_NE(err.find("\"coins\" is not an integer (\"2\"); the backup's 1 used"), std::string::npos) << err;
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(ReadValuesOf(dir_ / "settings.json"), want) << "the next save writes the repaired file";
}

// A settings.json kept elsewhere through a link is read and saved through it; a loop is told once.
TEST_F(SettingsFile, ALinkedFileIsSavedThroughTheLinkAndALoopIsToldOnce) {
    fs::create_directories(root_ / "elsewhere");
    TwoSaves(root_ / "elsewhere");
    fs::create_directories(dir_);
    fs::create_symlink(root_ / "elsewhere" / "settings.json", dir_ / "settings.json");
    {
        Settings linked(dir_.string());
        EXPECT_EQ(linked.GetInt("coins"), 2);
        linked.SetInt("coins", 5);
        ASSERT_TRUE(linked.Save());
        EXPECT_TRUE(linked.Save());
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / "settings.json"));
    EXPECT_EQ(ReadValuesOf(root_ / "elsewhere" / "settings.json")["coins"], 5);
    EXPECT_EQ(Settings(dir_.string()).GetInt("coins"), 5);

    fs::remove(dir_ / "settings.json");
    fs::create_symlink("settings.json", dir_ / "settings.json");
    ::testing::internal::CaptureStderr();
    {
        Settings loop(dir_.string());
        loop.SetInt("coins", 6);
        EXPECT_FALSE(loop.Save());
        EXPECT_FALSE(loop.Save());
        EXPECT_EQ(loop.trouble(), Settings::Trouble::Unreadable);
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(fs::is_symlink(dir_ / "settings.json"));
}

// A process killed at any moment during Save() must never lose a save that had already completed.
TEST_F(SettingsFile, KillDuringSaveNeverLosesACompletedSave) {
    unsigned seed = std::random_device{}();
    // Shown when a check fails, so that the same series of delays can be used again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(500, 6000);
    // Carries over from round to round, so each load is measured against everything confirmed so
    // far. -1 means that no save has been confirmed.
    int lastSaved = -1;
    for (int round = 0; round < 30; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            Settings s(dir_.string());
            // Continues from what is on disk: an empty folder gives -1 + 1 = 0, and a stored 17
            // gives 18. The numbers therefore only rise across rounds.
            for (int n = s.GetInt("n", -1) + 1;; ++n) {
                s.SetInt("n", n);
                if (!s.Save()) _exit(2);
                // Sent only after Save() has returned, so each number in the pipe stands for a
                // completed save. A write this small goes into the pipe whole or not at all.
                if (write(fds[1], &n, sizeof n) != sizeof n) _exit(3);
            }
        }
        // With the parent's write end closed, the child's death ends the pipe. Otherwise the
        // draining loop below would wait for ever.
        close(fds[1]);
        // The first save of each round is waited for (a slow disk must not turn the test into a no-op),
        // then the kill lands at a random moment among the following ones.
        int n;
        if (read(fds[0], &n, sizeof n) == sizeof n) lastSaved = n;
        usleep(useconds_t(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // Exit codes 2 and 3 mean that a save or a pipe write failed, which would make the round
        // meaningless.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself, status " << status;
        while (read(fds[0], &n, sizeof n) == sizeof n) lastSaved = n;
        close(fds[0]);

        ::testing::internal::CaptureStderr();
        Settings loaded(dir_.string());
        std::string err = ::testing::internal::GetCapturedStderr();
        // At least, not equal: the kill can land after a save has finished but before its number
        // was sent, leaving the disk one ahead.
        ASSERT_GE(loaded.GetInt("n", -1), lastSaved) << "round " << round;
        // A kill must not leave anything behind that the next start has to complain about.
        ASSERT_TRUE(err.empty()) << err;
    }
    EXPECT_GT(lastSaved, 0) << "the child never completed a save";
    EXPECT_TRUE(BrokenFiles(dir_).empty());
}

}  // namespace
}  // namespace lumi
