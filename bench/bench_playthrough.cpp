// The whole game as a player meets it: a fresh install played from the consent screen through all
// hundred rooms by the flow script, headless, timing every frame's main-thread work. What matters on a
// phone is the worst frame and the tail, not the mean, so those are the counters. Run it pinned to two
// cores (`taskset -c 0,1 build/bench_playthrough`) to see a phone-class machine; set
// LUMI_FRAME_TRACE=FILE to get every frame as "frame,room,wall us,cpu us,templates read on the spot,
// voluntary switches,start ns (CLOCK_MONOTONIC),involuntary switches".
// The argument is the pace: 1 plays at a phone's 60 frames a second (what a player feels, and the
// time the workers get to rasterise and compile ahead; about ten minutes), 4 four times as fast, 0 as
// fast as the frames go (a stress: background work piles up behind the main thread).
// BM_PlayEveryRoomDrawn plays the same flow drawing every frame with the software renderer at 540x960,
// as a window without a GPU does. Both report the arrival window (the frames two before to two after
// each room switch, per room and all together), the zoom window (the frames before a switch), frames
// that waited rather than worked (wall time far above CPU time, with the voluntary context switches
// they made) and the peak resident memory of the process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "app/driver.h"
#include "engine/engine.h"
#include "engine/platform/raster_cache.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"
#include "game/core/GameManager.h"
#include "game/game_setup.h"

namespace lumi {
namespace {

struct FrameSample {
    int room;
    double us;     // wall clock: what the player sees, preemption by anything else on the machine included
    double cpuUs;  // the main thread's own CPU time: the game's work alone
    int readHere;  // templates the frame read from disk itself, none of it read ahead
    long waits;    // voluntary context switches of the main thread during the frame
    long preempted;  // involuntary ones: the core was taken from it
    long long startNs;  // CLOCK_MONOTONIC at the frame's start, to line the trace up with `perf record -k CLOCK_MONOTONIC`
};

struct Switches {
    long voluntary, involuntary;
};
Switches ThreadSwitches() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return {u.ru_nvcsw, u.ru_nivcsw};
}

double ThreadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

std::vector<FrameSample> PlayEveryRoom(benchmark::State& state, int speedUp, bool drawn) {
    // Its own folder, so two runs at once (paced beside flat out) do not wipe each other's.
    std::filesystem::path data = std::filesystem::temp_directory_path() / ("lumivale-bench-playthrough-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    EngineConfig config;
    config.dataDir = data.string();
    config.drawEveryFrame = drawn;  // headless: the frame's own work, as the game does without a window
    auto backend = CreateOffscreenBackend(config.width, config.height);
    // Off unless LUMI_RASTER_CACHE names a folder: run twice with one to see the flow from a warm cache.
    if (const char* cache = std::getenv("LUMI_RASTER_CACHE")) UseRasterCache(*backend, std::string(cache) == "off" ? "" : cache);
    Engine engine(config, std::move(backend), nullptr);
    ScriptDriver driver(engine);
    driver.onStart = [](Engine& e) {
        RegisterGameTypes();
        SetupGame(e);
    };
    std::vector<FrameSample> frames;
    frames.reserve(1 << 16);
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(speedUp > 0 ? 16667 / speedUp : 0);
    auto next = Clock::now();
    driver.stepFrame = [&](Engine& e) {
        auto t0 = Clock::now();
        timespec mono{};
        clock_gettime(CLOCK_MONOTONIC, &mono);
        double c0 = ThreadCpuUs();
        size_t read0 = TemplateLibrary::Get().CompiledOnTheSpot();
        Switches switches0 = ThreadSwitches();
        e.Frame(Time::kFixedStep);
        double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        Switches switches = ThreadSwitches();
        int room = GameManager::Instance ? GameManager::Instance->GetActiveRoomId() : -1;
        frames.push_back({room, us, ThreadCpuUs() - c0, static_cast<int>(TemplateLibrary::Get().CompiledOnTheSpot() - read0),
                          switches.voluntary - switches0.voluntary, switches.involuntary - switches0.involuntary, mono.tv_sec * 1000000000LL + mono.tv_nsec});
        next += period;
        if (speedUp > 0) std::this_thread::sleep_until(next);
    };
    ScriptResult r = driver.Run(LUMI_TEST_DIR "/play/flow/every_room.play", (data / "out").string());
    if (!r.ok) state.SkipWithError(r.Text().c_str());
    std::filesystem::remove_all(data);
    return frames;
}

// Median and worst of one field over a set of frames.
struct Spread {
    double median = 0, worst = 0;
};
Spread SpreadOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v[(v.size() - 1) / 2], v.back()};
}

void Report(benchmark::State& state, const std::vector<FrameSample>& frames) {
    if (const char* trace = std::getenv("LUMI_FRAME_TRACE")) {
        std::ofstream out(trace);
        for (size_t i = 0; i < frames.size(); ++i)
            out << i << ',' << frames[i].room << ',' << frames[i].us << ',' << frames[i].cpuUs << ',' << frames[i].readHere << ','
                << frames[i].waits << ',' << frames[i].startNs << ',' << frames[i].preempted << '\n';
    }
    auto report = [&](const char* prefix, double FrameSample::*field) {
        std::vector<size_t> order(frames.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frames[a].*field < frames[b].*field; });
        auto at = [&](double q) { return frames[order[static_cast<size_t>(q * (order.size() - 1))]].*field; };
        std::string p = prefix;
        state.counters[p + "median_us"] = at(0.5);
        state.counters[p + "p99_us"] = at(0.99);
        state.counters[p + "p999_us"] = at(0.999);
        state.counters[p + "worst_us"] = frames[order.back()].*field;
        state.counters[p + "over_1ms"] = static_cast<double>(
            std::count_if(frames.begin(), frames.end(), [&](const FrameSample& f) { return f.*field > 1000; }));
        // Where the worst frames were, so a regression points at its room.
        std::fprintf(stderr, "%sworst frames (frame, room, us):", prefix);
        for (size_t k = 0; k < std::min<size_t>(8, order.size()); ++k) {
            size_t i = order[order.size() - 1 - k];
            std::fprintf(stderr, " (%zu, %d, %.0f)", i, frames[i].room, frames[i].*field);
        }
        std::fprintf(stderr, "\n");
    };
    state.counters["frames"] = static_cast<double>(frames.size());
    int readHere = 0;
    for (const FrameSample& f : frames) readHere += f.readHere;
    state.counters["read_on_the_spot"] = readHere;
    report("", &FrameSample::us);
    report("cpu_", &FrameSample::cpuUs);

    // The switches: the first frame showing a new room. Arrival: two frames either side of it;
    // zoom: the forty frames before it, where the door grows to fill the screen.
    constexpr int kArrivalBefore = 2, kArrivalAfter = 2, kZoomFrames = 40;
    std::vector<size_t> swaps;
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i].room != frames[i - 1].room && frames[i].room > 0) swaps.push_back(i);
    std::vector<double> arrivalCpu, arrivalWall, zoomWall;
    std::map<int, double> arrivalWorstByRoom;  // room arrived in -> heaviest arrival frame's CPU
    for (size_t s : swaps) {
        for (long k = -kArrivalBefore; k <= kArrivalAfter; ++k) {
            long i = static_cast<long>(s) + k;
            if (i < 0 || i >= static_cast<long>(frames.size())) continue;
            arrivalCpu.push_back(frames[i].cpuUs);
            arrivalWall.push_back(frames[i].us);
            double& worst = arrivalWorstByRoom[frames[s].room];
            worst = std::max(worst, frames[i].cpuUs);
        }
        for (long i = std::max(0L, static_cast<long>(s) - kZoomFrames); i < static_cast<long>(s); ++i) zoomWall.push_back(frames[i].us);
    }
    Spread cpu = SpreadOf(arrivalCpu), wall = SpreadOf(arrivalWall), zoom = SpreadOf(zoomWall);
    state.counters["switches"] = static_cast<double>(swaps.size());
    state.counters["arrival_cpu_median_us"] = cpu.median;
    state.counters["arrival_cpu_worst_us"] = cpu.worst;
    state.counters["arrival_cpu_over_500us"] =
        static_cast<double>(std::count_if(arrivalCpu.begin(), arrivalCpu.end(), [](double v) { return v > 500; }));
    state.counters["arrival_wall_worst_us"] = wall.worst;
    state.counters["zoom_median_us"] = zoom.median;
    state.counters["zoom_worst_us"] = zoom.worst;
    state.counters["zoom_over_16ms"] =
        static_cast<double>(std::count_if(zoomWall.begin(), zoomWall.end(), [](double v) { return v > 16667; }));
    std::fprintf(stderr, "arrival window, heaviest frame's CPU per room (room: us):");
    for (const auto& [room, us] : arrivalWorstByRoom) std::fprintf(stderr, " %d:%.0f", room, us);
    std::fprintf(stderr, "\n");

    // Frames that waited: far longer on the clock than on the CPU.
    int stalls = 0;
    long stallWaits = 0;
    std::fprintf(stderr, "stalls over 3 ms wall with under half of it CPU (frame, room, wall us, cpu us, waits, preempted):");
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].us <= 3000 || frames[i].cpuUs * 2 > frames[i].us) continue;
        ++stalls;
        stallWaits += frames[i].waits;
        if (stalls <= 12)
            std::fprintf(stderr, " (%zu, %d, %.0f, %.0f, %ld, %ld)", i, frames[i].room, frames[i].us, frames[i].cpuUs, frames[i].waits,
                         frames[i].preempted);
    }
    std::fprintf(stderr, "\n");
    state.counters["stalls"] = stalls;
    state.counters["stall_waits"] = static_cast<double>(stallWaits);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_mib"] = static_cast<double>(u.ru_maxrss) / 1024.0;  // the whole process so far: run one at a time
    state.counters["process_cpu_s"] = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                                      static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_PlayEveryRoomFrameTimes(benchmark::State& state) {
    std::vector<FrameSample> frames;
    for (auto _ : state) frames = PlayEveryRoom(state, static_cast<int>(state.range(0)), false);
    if (!frames.empty()) Report(state, frames);
}
BENCHMARK(BM_PlayEveryRoomFrameTimes)->Arg(0)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlayEveryRoomDrawn(benchmark::State& state) {
    std::vector<FrameSample> frames;
    for (auto _ : state) frames = PlayEveryRoom(state, static_cast<int>(state.range(0)), true);
    if (!frames.empty()) Report(state, frames);
}
BENCHMARK(BM_PlayEveryRoomDrawn)->Arg(0)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace lumi

BENCHMARK_MAIN();
