// The helpers every file of the game goes through: what a hostile file in place of a real one does.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/io/file_io.h"
#include "tests/engine/full_disk.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;
using fileio::ReadStatus;

// Runs the file reader and the atomic writer on real files, links and FIFOs. Each test gets an
// empty folder of its own, which SetUp makes and TearDown removes; the tests plant their obstacles
// there and compare the status, the reason text and the bytes left on disk.
class FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test runs going on side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("lumi_fileio_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

// Reads with a plain stream, so the writer is not checked through the helpers under test. A file
// that cannot be opened reads as empty.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(FileIo, OnlyARegularFileWithinItsCapIsRead) {
    std::ofstream(dir_ / "good") << "hello";
    std::ofstream(dir_ / "big") << std::string(2000, 'x');
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
    // Endless when read, so it has to be refused for its kind and not by counting bytes up to the
    // cap.
    fs::create_symlink("/dev/zero", dir_ / "zero");
    fs::create_symlink("good", dir_ / "link");
    // A link to itself can't be resolved: it exists, so the status is Unavailable and not Missing.
    fs::create_symlink("loop", dir_ / "loop");
    fs::create_directory(dir_ / "folder");
    struct Case {
        const char* name;
        bool follow;
        ReadStatus status;
    } cases[] = {
        {"good", false, ReadStatus::Good},      {"link", true, ReadStatus::Good},
        {"link", false, ReadStatus::NotRegular}, {"fifo", true, ReadStatus::NotRegular},
        {"zero", true, ReadStatus::NotRegular},  {"folder", true, ReadStatus::NotRegular},
        {"big", true, ReadStatus::TooLarge},     {"nope", true, ReadStatus::Missing},
        {"loop", true, ReadStatus::Unavailable},
    };
    alarm(10);  // a FIFO opened for reading without care waits for ever
    for (const Case& c : cases) {
        fileio::ReadResult r = fileio::ReadFile(Path(c.name), {.maxBytes = 1000, .followLinks = c.follow});
        EXPECT_EQ(r.status, c.status) << c.name << (c.follow ? "" : " (no links)") << ": " << r.why;
        // A refused file hands back no bytes, not even the first 1000 of the one that is too
        // large.
        EXPECT_EQ(r.bytes, r.ok() ? "hello" : "") << c.name;
        EXPECT_EQ(r.why.empty(), r.ok()) << c.name;
    }
    // Cancels the alarm, whose signal would otherwise end the process during a later test.
    alarm(0);
}

// The old file stays whole until every byte of the new one is on disk, and nothing planted beside it
// is written through.
TEST_F(FileIo, AnAtomicWriteLeavesTheOldFileOnAFullDiskAndFollowsNoPlantedLink) {
    ASSERT_EQ(fileio::WriteFileAtomic(Path("push.json"), "old"), "");
    std::ofstream(dir_ / "victim") << "precious";
    // A writer that opened this plain temporary name would write through the link into victim.
    fs::create_symlink(dir_ / "victim", dir_ / "push.json.tmp");
    // Shares the prefix counted at the end, so it also shows that cleaning up leaves files the
    // writer did not make.
    ASSERT_EQ(mkfifo(Path("push.json.tmp-fifo").c_str(), 0644), 0);

    std::string why;
    {
        // Only 4 of the 33 bytes fit, so the write fails partway. The inner scope lifts the limit
        // before the next write, which must succeed.
        FullDisk full(4);
        ASSERT_TRUE(full.applied());
        why = fileio::WriteFileAtomic(Path("push.json"), "a new file longer than four bytes");
    }
    // The writer returns its reason as text, and an empty text means success.
    EXPECT_NE(why.find("write"), std::string::npos) << why;
    EXPECT_EQ(Slurp(dir_ / "push.json"), "old");

    EXPECT_EQ(fileio::WriteFileAtomic(Path("push.json"), "new"), "");
    EXPECT_EQ(Slurp(dir_ / "push.json"), "new");
    EXPECT_EQ(Slurp(dir_ / "victim"), "precious");
    int left = 0;
    // Adds 1 for each name that starts with the prefix, over what both the failed and the
    // successful write left.
    for (const auto& e : fs::directory_iterator(dir_)) left += e.path().filename().string().rfind("push.json.tmp-", 0) == 0;
    EXPECT_EQ(left, 1) << "only the planted FIFO: no temporary file is left behind";
}

}  // namespace
}  // namespace lumi
