// A frame at rest as a window runs it: input, Update, the frame's steps, and the draw list built and
// compared with the one on screen, but nothing drawn. Against it, the same frame drawn, which is what
// every frame of an idle window cost before unchanged frames were skipped. Software rendering,
// 540x960, on the main menu and in room 1 (its first-run balance glow put out); and room 15 drawn at
// 1080x1920, the busiest room at a phone's full resolution.
// Run: bench_idle --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <filesystem>

#include <unistd.h>

#include "engine/animation/animator.h"
#include "engine/core/probes.h"
#include "engine/engine.h"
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

// The game settled at rest in `where`; null with the reason in `why` when it never rests.
std::unique_ptr<Engine> Resting(Where where, std::string& why, int pixelScale = 1) {
    fs::remove_all(DataDir());
    EngineConfig config;
    config.dataDir = DataDir().string();
    auto engine = std::make_unique<Engine>(config, CreateOffscreenBackend(config.width, config.height, pixelScale), CreateSilentAudio());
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
        // Continue, where the menu shows it at 540x960.
        engine->injected().touches.push_back({1, 270, 412, true});
        engine->Frame(Time::kFixedStep);
        engine->Frame(Time::kFixedStep);
        engine->injected().touches = {{1, 270, 412, false}};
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

BENCHMARK(BM_RestFrame)->ArgName("room")->Arg(kMenu)->Arg(kRoom1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestFrameDrawn)->ArgName("room")->Arg(kMenu)->Arg(kRoom1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestFrameDrawn1080x1920)->ArgName("room")->Arg(kRoom15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
