// Texture memory over the whole game: the every-room flow played headless at 540x960 logical with
// 1080x1920 output pixels, drawing every DRAW_EVERY-th frame, with texture bytes and the process's
// resident memory read a moment after rooms 1, 15, 50 and 100 arrive. budget:0 is the back end
// without a texture budget (how it was), budget:1 the budget it picks from its output size.
// Run: bench_textures --benchmark_filter=EveryRoom   (one iteration is the whole game, a few minutes)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/driver.h"
#include "engine/core/probes.h"
#include "engine/engine.h"
#include "engine/platform/platform.h"
#include "engine/platform/sdl_render_probe.h"
#include "engine/render/render_system.h"
#include "engine/time/time.h"
#include "game/game_setup.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// Every frame would take the run past ten minutes under the software renderer; one in three still
// draws every room many times over and keeps the draw list's recency honest.
constexpr long DRAW_EVERY = 3;
// Read this long after a room arrives, once its sprites have been asked for and uploaded.
constexpr long SETTLE_FRAMES = 90;
const int MARK_ROOMS[] = {1, 15, 50, 100};

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

fs::path FreshDataDir() {
    fs::path dir = fs::temp_directory_path() / ("lumi_bench_textures_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void BM_EveryRoomTextures(benchmark::State& state) {
    const bool budget = state.range(0) != 0;
    const std::string script = fs::path(LUMI_RESOURCE_DIR).parent_path() / "tests" / "play" / "flow" / "every_room.play";
    for (auto _ : state) {
        fs::path data = FreshDataDir();
        EngineConfig config;
        config.width = 540;
        config.height = 960;
        config.dataDir = data.string();
        config.resourceDir = LUMI_RESOURCE_DIR;
        config.drawEveryFrame = false;  // drawn by the step below
        Engine engine(config, CreateOffscreenBackend(540, 960, 2), CreateSilentAudio());
        if (!budget) SetTextureBudget(*engine.render(), 0);
        ScriptDriver driver(engine);
        driver.onStart = [](Engine& e) {
            RegisterGameTypes();
            SetupGame(e);
        };
        long frame = 0;
        std::string room;
        std::map<int, long> markAt;  // room -> frame to read at
        double liveScanUs = 0;
        driver.stepFrame = [&](Engine& e) {
            e.Frame(Time::kFixedStep);
            if (++frame % DRAW_EVERY == 0) e.Draw();
            const auto* read = Probes::GetReader("room");
            std::string now = read ? (*read)() : "";
            if (now != room) {
                room = now;
                for (int mark : MARK_ROOMS)
                    if (now == std::to_string(mark) && !markAt.count(mark)) markAt[mark] = frame + SETTLE_FRAMES;
            }
            for (auto& [mark, at] : markAt) {
                if (at != frame) continue;
                std::string n = std::to_string(mark);
                state.counters["tex_MiB_" + n] = static_cast<double>(e.render()->TextureBytes()) / (1024.0 * 1024.0);
                state.counters["rss_MiB_" + n] = ResidentMiB();
                if (mark == 100) {
                    // What one eviction pass pays to learn the live files.
                    auto t0 = std::chrono::steady_clock::now();
                    size_t files = LiveSpriteFiles(e.scene()).size();
                    liveScanUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
                    state.counters["live_files_100"] = static_cast<double>(files);
                }
            }
        };
        ScriptResult result = driver.Run(script, data.string());
        fs::remove_all(data);
        if (!result.ok) {
            state.SkipWithError(result.Text().c_str());
            return;
        }
        state.counters["frames"] = static_cast<double>(frame);
        state.counters["live_scan_us"] = liveScanUs;
        if (state.counters.count("tex_MiB_15") && state.counters.count("tex_MiB_100"))
            state.counters["tex_100_over_15"] = state.counters["tex_MiB_100"] / state.counters["tex_MiB_15"];
    }
}
BENCHMARK(BM_EveryRoomTextures)->ArgName("budget")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace lumi

BENCHMARK_MAIN();
