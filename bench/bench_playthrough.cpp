// The whole game as a player meets it: a fresh install played from the consent screen through all
// hundred rooms by the flow script, headless, timing every frame's main-thread work. What matters on a
// phone is the worst frame and the tail, not the mean, so those are the counters. Run it pinned to two
// cores (`taskset -c 0,1 build/bench_playthrough`) to see a phone-class machine; set
// LUMI_FRAME_TRACE=FILE to get every frame as "frame,room,microseconds".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/driver.h"
#include "engine/engine.h"
#include "engine/time/time.h"
#include "game/core/GameManager.h"
#include "game/game_setup.h"

namespace lumi {
namespace {

struct FrameSample {
    int room;
    double us;
};

std::vector<FrameSample> PlayEveryRoom(benchmark::State& state) {
    std::filesystem::path data = std::filesystem::temp_directory_path() / "lumivale-bench-playthrough";
    std::filesystem::remove_all(data);
    EngineConfig config;
    config.dataDir = data.string();
    config.drawEveryFrame = false;  // headless: the frame's own work, as the game does without a window
    Engine engine(config, CreateOffscreenBackend(config.width, config.height), nullptr);
    ScriptDriver driver(engine);
    driver.onStart = [](Engine& e) {
        RegisterGameTypes();
        SetupGame(e);
    };
    std::vector<FrameSample> frames;
    frames.reserve(1 << 16);
    driver.stepFrame = [&](Engine& e) {
        auto t0 = std::chrono::steady_clock::now();
        e.Frame(Time::kFixedStep);
        double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        int room = GameManager::Instance ? GameManager::Instance->GetActiveRoomId() : -1;
        frames.push_back({room, us});
    };
    ScriptResult r = driver.Run(LUMI_TEST_DIR "/play/flow/every_room.play", (data / "out").string());
    if (!r.ok) state.SkipWithError(r.Text().c_str());
    std::filesystem::remove_all(data);
    return frames;
}

void BM_PlayEveryRoomFrameTimes(benchmark::State& state) {
    std::vector<FrameSample> frames;
    for (auto _ : state) frames = PlayEveryRoom(state);
    if (frames.empty()) return;

    if (const char* trace = std::getenv("LUMI_FRAME_TRACE")) {
        std::ofstream out(trace);
        for (size_t i = 0; i < frames.size(); ++i) out << i << ',' << frames[i].room << ',' << frames[i].us << '\n';
    }
    std::vector<size_t> order(frames.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frames[a].us < frames[b].us; });
    auto at = [&](double q) { return frames[order[static_cast<size_t>(q * (order.size() - 1))]].us; };
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["p999_us"] = at(0.999);
    state.counters["worst_us"] = frames[order.back()].us;
    state.counters["over_1ms"] = static_cast<double>(
        std::count_if(frames.begin(), frames.end(), [](const FrameSample& f) { return f.us > 1000; }));
    // Where the worst frames were, so a regression points at its room.
    std::fprintf(stderr, "worst frames (frame, room, us):");
    for (size_t k = 0; k < std::min<size_t>(8, order.size()); ++k) {
        size_t i = order[order.size() - 1 - k];
        std::fprintf(stderr, " (%zu, %d, %.0f)", i, frames[i].room, frames[i].us);
    }
    std::fprintf(stderr, "\n");
}
BENCHMARK(BM_PlayEveryRoomFrameTimes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace lumi

BENCHMARK_MAIN();
