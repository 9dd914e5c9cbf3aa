// The real game binary, from outside: its window's display dies under it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/settings/settings.h"
#include "game/core/Progress.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && ::access((fs::path(d) / program).c_str(), X_OK) == 0) return true;
    return false;
}

// Starts a private X server and returns its pid; `display` gets ":N". -1 when none starts.
pid_t StartXvfb(std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x1000x24", "-nolisten", "tcp", (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    display = ":" + number;
    return pid;
}

TEST(RealGame, ItsDisplayDyingSavesAndEndsCleanly) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "no Xvfb to give the game a window";
    fs::path dir = fs::temp_directory_path() / ("lumi_display_" + std::to_string(getpid()));
    fs::remove_all(dir);
    {
        Settings seed((dir / "data").string());
        seed.SetInt(progress::RoomStateKey(4), 1);
        ASSERT_TRUE(seed.Save());
    }
    std::string display;
    pid_t x = StartXvfb(display);
    ASSERT_GT(x, 0) << "Xvfb did not start";

    pid_t game = fork();
    if (game == 0) {
        int err = open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        int out = open("/dev/null", O_WRONLY);
        dup2(out, 1);
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(LUMI_GAME_BINARY, LUMI_GAME_BINARY, "--data-dir", (dir / "data").c_str(), "--frames", "100000", (char*)nullptr);
        _exit(127);
    }
    // The game is up once its first-start save is on disk; then let the menu run a moment.
    for (int i = 0; i < 600 && ReadAll(dir / "data" / "settings.json").find(progress::COINS) == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(x, SIGKILL);
    waitpid(x, nullptr, 0);
    int status = 0;
    for (int i = 0; i < 200 && waitpid(game, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (waitpid(game, &status, WNOHANG) == 0) {
        kill(game, SIGKILL);
        waitpid(game, &status, 0);
        FAIL() << "the game did not end after its display went";
    }
    std::string err = ReadAll(dir / "stderr");
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    EXPECT_NE(err.find("display connection was lost"), std::string::npos) << err;
    EXPECT_EQ(err.find("XIO"), std::string::npos) << "Xlib's own exit: " << err;
    Settings after((dir / "data").string());
    EXPECT_EQ(after.trouble(), Settings::Trouble::None);
    EXPECT_EQ(after.GetInt(progress::RoomStateKey(4)), 1);
    EXPECT_GE(after.GetInt(progress::COINS, -1), 0) << "the game's own first-start save is on disk";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace lumi
