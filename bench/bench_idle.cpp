// A frame at rest as a window runs it: input, Update, the frame's steps, and the draw list built and
// compared with the one on screen, but nothing drawn. Against it, the same frame drawn, which is what
// every frame of an idle window cost before unchanged frames were skipped. Software rendering,
// 540x960, on the main menu and in room 1 (its first-run balance glow put out); and room 15 drawn at
// 1080x1920, the busiest room at a phone's full resolution. With a display (a virtual one will do:
// xvfb-run -a -s "-screen 0 1080x1920x24", SDL_RENDER_DRIVER=software), room 15 also in a window of
// 1080x1920 logical pixels, as `lumivale --size 1080x1920` opens it, each frame drawn and presented:
// the median and worst frame by the clock and by the main thread's CPU.
// Run: bench_idle --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "engine/animation/animator.h"
#include "engine/core/probes.h"
#include "engine/engine.h"
#include "engine/platform/sdl_render_probe.h"
#include "engine/sdk/house_ads.h"
#include "engine/settings/prefs.h"
#include "engine/time/time.h"
#include "game/consent/GDPR.h"
#include "game/core/Progress.h"
#include "game/game_setup.h"

namespace {

namespace fs = std::filesystem;
using namespace lumi;

fs::path DataDir() {
    static fs::path dir = fs::temp_directory_path() / ("lumi-bench-idle-" + std::to_string(::getpid()));
    return dir;
}

enum Where { kMenu = 0, kRoom1 = 1, kRoom15 = 15 };

// The game settled at rest in `where`; null with the reason in `why` when it never rests. Drawn
// offscreen at `pixelScale`, or into `window` (made at config's size) when one is given.
std::unique_ptr<Engine> Resting(Where where, std::string& why, int pixelScale = 1, EngineConfig config = {},
                                std::unique_ptr<RenderBackend> window = nullptr) {
    fs::remove_all(DataDir());
    config.dataDir = DataDir().string();
    auto backend = window ? std::move(window) : CreateOffscreenBackend(config.width, config.height, pixelScale);
    auto engine = std::make_unique<Engine>(config, std::move(backend), CreateSilentAudio());
    RegisterGameTypes();
    GDPR::RememberConsent();
    HouseAds::SetReady(AD_INTERSTITIAL, false);  // no card over the menu
    Prefs::SetInt(progress::LAST_OPENED_ROOM, where == kMenu ? 1 : where);
    SetupGame(*engine);
    // Three seconds at least: a rest may be a wait for a delayed call that leads on.
    auto settle = [&] {
        for (int i = 0; i < 600 && (i < 180 || engine->RestSeconds(0.1f) == 0); ++i) {
            engine->Frame(Time::kFixedStep);
            engine->render()->FinishSprites();
            if (GameObject* glow = engine->scene().FindByName("Glow"))
                if (auto* a = glow->GetComponent<Animator>()) a->SetTriggerIfTaken("Hide");
        }
    };
    settle();
    if (where != kMenu) {
        // Continue, where the menu shows it (270, 412 at 540x960).
        const float x = config.width * 0.5f, y = config.height * 412.0f / 960.0f;
        engine->injected().touches.push_back({1, x, y, true});
        engine->Frame(Time::kFixedStep);
        engine->Frame(Time::kFixedStep);
        engine->injected().touches = {{1, x, y, false}};
        settle();
    }
    if (engine->RestSeconds(0.1f) == 0) {
        why = "the scene never came to rest";
        return nullptr;
    }
    const Probes::Reader* room = Probes::GetReader("room");
    if (where != kMenu && (!room || (*room)() != std::to_string(where))) {
        why = "Continue did not lead into room " + std::to_string(where) + ": " + (room ? (*room)() : std::string("no room probe"));
        return nullptr;
    }
    return engine;
}

void RestFrame(benchmark::State& state, bool drawn, int pixelScale = 1) {
    std::string why;
    auto engine = Resting(static_cast<Where>(state.range(0)), why, pixelScale);
    if (!engine) {
        state.SkipWithError(why.c_str());
        return;
    }
    long presented = engine->presentedFrames();
    for (auto _ : state) {
        engine->Frame(Time::kFixedStep);
        if (drawn) engine->Draw();
    }
    state.counters["presented"] = static_cast<double>(engine->presentedFrames() - presented) / state.iterations();
    engine.reset();
    fs::remove_all(DataDir());
}

void BM_RestFrame(benchmark::State& state) { RestFrame(state, false); }
void BM_RestFrameDrawn(benchmark::State& state) { RestFrame(state, true); }
void BM_RestFrameDrawn1080x1920(benchmark::State& state) { RestFrame(state, true, 2); }

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_RestFrameWindow1080x1920(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display (run it under xvfb-run)");
        return;
    }
    EngineConfig config;
    config.width = 1080;
    config.height = 1920;
    WindowOptions options;
    options.width = config.width;
    options.height = config.height;
    options.vsync = false;  // the frame's own cost, not a wait for the display
    std::string why;
    auto window = CreateWindowBackend(options, &why);
    auto engine = window ? Resting(static_cast<Where>(state.range(0)), why, 1, config, std::move(window)) : nullptr;
    if (!engine) {
        state.SkipWithError(why.c_str());
        return;
    }
    SetSkipCovered(*engine->render(), state.range(1) != 0);
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        double c0 = ThreadCpuMs();
        engine->Frame(Time::kFixedStep);
        engine->Draw();
        cpu.push_back(ThreadCpuMs() - c0);
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["wall_median_ms"] = wall[(wall.size() - 1) / 2];
    state.counters["wall_worst_ms"] = wall.back();
    state.counters["cpu_median_ms"] = cpu[(cpu.size() - 1) / 2];
    state.counters["cpu_worst_ms"] = cpu.back();
    engine.reset();
    fs::remove_all(DataDir());
}

BENCHMARK(BM_RestFrame)->ArgName("room")->Arg(kMenu)->Arg(kRoom1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestFrameDrawn)->ArgName("room")->Arg(kMenu)->Arg(kRoom1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestFrameDrawn1080x1920)->ArgName("room")->Arg(kRoom15)->Unit(benchmark::kMillisecond);
// skip 0: every command drawn, also those an opaque sprite hides.
BENCHMARK(BM_RestFrameWindow1080x1920)->ArgNames({"room", "skip"})->Args({kRoom15, 0})->Args({kRoom15, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
