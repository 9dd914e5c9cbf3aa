// The real game binary, from outside: its window's display dies under it, and it is killed again and
// again while it solves rooms.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <set>
#include <random>
#include <vector>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/settings/settings.h"
#include "game/core/Progress.h"
#include "game/consent/GDPR.h"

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
        seed.SetInt(GDPR::kConsentKey, 1);  // a returning player: straight into the game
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
        // Under ASan with its slow unwinder (tools/sanitize.sh), Mesa's software GL allocates from
        // inside the system unwinder and the two deadlock; this run ends in _exit, with no leak check.
        unsetenv("ASAN_OPTIONS");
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

// The progress a settings file holds, or -1 when it does not read as one.
long ProgressIn(const fs::path& file) {
    nlohmann::json j = nlohmann::json::parse(ReadAll(file), nullptr, false);
    if (!j.is_object()) return -1;
    std::map<std::string, int> values;
    for (auto& [k, v] : j.items())
        if (v.is_number_integer()) values[k] = v.get<int>();
    return progress::Measure(values);
}

// The whole-game script cut at its "# N: ..." lines: what comes before room 1, then one part per room.
std::vector<std::string> RoomParts() {
    std::stringstream in(ReadAll(fs::path(LUMI_TEST_DIR) / "play" / "flow" / "every_room.play"));
    std::vector<std::string> parts(1);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# ", 0) == 0 && line.find(':') != std::string::npos && std::isdigit(static_cast<unsigned char>(line[2])))
            parts.emplace_back();
        parts.back() += line + "\n";
    }
    return parts;
}

// A save cut short leaves its temporary file behind: settings.json.tmp-… or push.json.tmp-….
std::set<std::string> TempFiles(const fs::path& data) {
    std::set<std::string> found;
    std::error_code none;
    for (const auto& e : fs::directory_iterator(data, none))
        if (e.path().filename().string().find(".tmp-") != std::string::npos) found.insert(e.path().filename().string());
    return found;
}
bool SaveInFlight(const fs::path& data) { return !TempFiles(data).empty(); }

// Runs the game headless on `data` with `script`; kills it after `killAfter` (never when zero) while
// watching settings.json, or with `atSave`, at the first save it catches being written after that.
// Returns the most progress seen in a complete file meanwhile.
long RunGame(const fs::path& data, const fs::path& script, std::chrono::microseconds killAfter, int* exitStatus,
             bool atSave = false) {
    pid_t game = fork();
    if (game == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // An output folder: some rooms' parts take screenshots.
        std::string out = (data.parent_path() / "out").string();
        execl(LUMI_GAME_BINARY, LUMI_GAME_BINARY, "--headless", "--data-dir", data.c_str(), "--script", script.c_str(), "--out",
              out.c_str(), (char*)nullptr);
        _exit(127);
    }
    auto start = std::chrono::steady_clock::now();
    long seen = -1;
    int status = 0;
    while (waitpid(game, &status, WNOHANG) == 0) {
        seen = std::max(seen, ProgressIn(data / "settings.json"));
        if (killAfter.count() > 0 && std::chrono::steady_clock::now() - start >= killAfter) {
            // Watching the folder alone, as fast as it can, for at most a second of play.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            bool ended = false;
            while (atSave && !SaveInFlight(data) && std::chrono::steady_clock::now() < until)
                if ((ended = waitpid(game, &status, WNOHANG) == game)) break;
            if (!ended) {
                kill(game, SIGKILL);
                waitpid(game, &status, 0);
            }
            break;
        }
    }
    if (exitStatus) *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return seen;
}

// The whole flow, rooms 1 to 100, killed at random moments and at saves caught mid-write, again and
// again: no kill may cost a save that was on disk, nor progress across a restart, nor the push player
// id. LUMI_KILLS sets how many kills (tools/kill_campaign.sh runs 10,000).
TEST(RealGame, KilledAgainAndAgainWhileSolvingRoomsItKeepsEverySave) {
    fs::path dir = fs::temp_directory_path() / ("lumi_kill_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string> parts = RoomParts();
    const int rooms = static_cast<int>(parts.size()) - 1;
    ASSERT_EQ(rooms, progress::LAST_ROOM);
    const char* wanted = std::getenv("LUMI_KILLS");
    const int target = wanted && std::atoi(wanted) > 0 ? std::atoi(wanted) : 120;
    // From the menu into room `from`, then every room from there on.
    auto scriptFrom = [&](int from) {
        std::string text = "pref GDPR_info = 1\nstart\nuntil room == menu 3\nwait 1\ntap Continue\nuntil room == " + std::to_string(from) + " 3\nwait 0.5\n";
        for (int r = from; r <= rooms; ++r) text += parts[r];
        std::ofstream(dir / "round.play") << text;
        return dir / "round.play";
    };

    // One whole run first: the script passes, and its length sets when the kills land.
    int status = 0;
    auto t0 = std::chrono::steady_clock::now();
    RunGame(dir / "whole", scriptFrom(1), {}, &status);
    ASSERT_EQ(status, 0) << "the rooms script does not pass as a whole";
    auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);

    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    long wholeUs = std::max<long>(2, whole.count());
    fs::path data = dir / "data";
    long before = 0;
    std::string playerId;
    int kills = 0, midSave = 0, campaigns = 0, highest = 0;
    bool finished = true;
    for (int round = 0; kills < target && round < 3 * target; ++round) {
        int from = 1;
        if (!finished && fs::exists(data / "settings.json")) {
            Settings stored(data.string());
            from = stored.GetInt(progress::LAST_OPENED_ROOM, 1);
        }
        if (finished) {  // through every room: start a new player
            fs::remove_all(data);
            before = 0;
            playerId.clear();
            from = 1;
            ++campaigns;
        }
        highest = std::max(highest, from);
        // Later rooms start later in a run from room 1: a kill is drawn over what is left of the flow.
        long left = std::max<long>(2, std::uniform_int_distribution<long>(1, wholeUs)(rng) * (rooms + 1 - from) / rooms);
        bool atSave = round % 3 == 2;
        std::set<std::string> tempsBefore = TempFiles(data);
        auto runStart = std::chrono::steady_clock::now();
        long seen = RunGame(data, scriptFrom(from), std::chrono::microseconds(left), &status, atSave);
        finished = status == 0;
        // A machine that got faster since the first whole run lets runs end before their kill: later
        // kills are drawn over the flow as long as it takes now.
        if (finished) {
            long took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - runStart).count();
            wholeUs = std::max<long>(2, std::min(wholeUs, took * rooms / (rooms + 1 - from)));
        }
        bool killed = status == -SIGKILL;
        kills += killed;
        std::set<std::string> temps = TempFiles(data);
        midSave += killed && std::any_of(temps.begin(), temps.end(), [&](const std::string& t) { return !tempsBefore.count(t); });
        SCOPED_TRACE("round " + std::to_string(round) + " from room " + std::to_string(from));
        ASSERT_TRUE(finished || killed) << "the game failed by itself, status " << status;
        std::error_code none;
        for (const auto& e : fs::directory_iterator(data, none))
            ASSERT_EQ(e.path().filename().string().find("broken"), std::string::npos) << "a file was set aside: " << e.path();
        if (!fs::exists(data / "settings.json")) {
            ASSERT_LE(seen, 0) << "a save was seen, then lost";
            continue;
        }
        Settings restart(data.string());
        ASSERT_EQ(restart.trouble(), Settings::Trouble::None);
        long now = progress::Measure(restart.All());
        ASSERT_GE(now, seen) << "a save seen on disk before the kill is gone after it";
        ASSERT_GE(now, before) << "progress fell across a restart";
        before = std::max(before, now);
        nlohmann::json push = nlohmann::json::parse(ReadAll(data / "push.json"), nullptr, false);
        std::string id = push.is_object() && push.contains("playerId") && push["playerId"].is_string() ? push["playerId"].get<std::string>() : "";
        if (playerId.empty()) playerId = id;
        ASSERT_EQ(id, playerId) << "the push player id changed";
    }
    EXPECT_GE(kills, target) << "too few runs were cut short to mean much";
    EXPECT_GE(highest, 90) << "the kills never reached the late rooms";
    EXPECT_GE(midSave, 1) << "no kill landed in the middle of a save";
    std::printf("kills %d (%d mid-save) over %d players, rooms 1-%d\n", kills, midSave, campaigns, highest);
    RecordProperty("kills", kills);
    RecordProperty("mid_save", midSave);
    RecordProperty("campaigns", campaigns);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace lumi
