// Start-up to the first presented frame, headless: back ends, engine, the game's types and setup,
// then frames until the first scene is in and drawn. Template caches are cleared every time, so each
// start is cold (as a fresh process would be, minus loading the executable).
// Run: bench_startup --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <filesystem>

#include <unistd.h>

#include "engine/engine.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"
#include "game/consent/GDPR.h"
#include "game/game_setup.h"

namespace {

namespace fs = std::filesystem;
using namespace lumi;

fs::path DataDir() {
    static fs::path dir = fs::temp_directory_path() / ("lumi-bench-startup-" + std::to_string(::getpid()));
    return dir;
}

// The frame as a player would first see it (sprites still rasterising are not waited for), or with
// every sprite of the scene finished first.
void StartToFirstFrame(benchmark::State& state, bool waitForSprites) {
    for (auto _ : state) {
        fs::remove_all(DataDir());
        TemplateLibrary::Get().ClearCache();
        EngineConfig config;
        config.dataDir = DataDir().string();
        config.drawEveryFrame = false;
        Engine engine(config, CreateOffscreenBackend(config.width, config.height), CreateSilentAudio());
        RegisterGameTypes();
        GDPR::RememberConsent();  // a returning player: past the consent screen
        SetupGame(engine);
        // The first scene switches in at the start of the next frame.
        for (int i = 0; i < 10 && engine.sceneIndex() < 0; ++i) engine.Frame(Time::kFixedStep);
        if (waitForSprites) engine.render()->FinishSprites();
        engine.Draw();
        benchmark::DoNotOptimize(engine.lastDrawList());
    }
    fs::remove_all(DataDir());
}

void BM_StartupToFirstFrame(benchmark::State& state) { StartToFirstFrame(state, false); }
void BM_StartupToFirstCompleteFrame(benchmark::State& state) { StartToFirstFrame(state, true); }

BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToFirstCompleteFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
