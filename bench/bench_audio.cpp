// The sound mix: the clips' loudness spread, and the rooms 1-15 walkthrough's sounds mixed offline as
// the mixer sums them (samples past full scale before the limiter, and after it), plus the limiter's
// cost on one device buffer. The figures are counters of the runs.
// Run: bench_audio --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "app/driver.h"
#include "engine/audio/mix.h"
#include "engine/audio/synth.h"
#include "engine/core/event_log.h"
#include "engine/engine.h"
#include "game/consent/GDPR.h"
#include "game/game_setup.h"

namespace {

namespace fs = std::filesystem;
using namespace lumi;

const std::vector<MixCue>& WalkthroughCues() {
    static const std::vector<MixCue> cues = [] {
        fs::path data = fs::temp_directory_path() / ("lumi-bench-audio-" + std::to_string(::getpid()));
        fs::remove_all(data);
        EngineConfig config;
        config.width = 180;
        config.height = 320;
        config.dataDir = data.string();
        config.drawEveryFrame = false;
        Engine engine(config, CreateOffscreenBackend(config.width, config.height), CreateSilentAudio());
        ScriptDriver driver(engine);
        driver.onStart = [](Engine& e) {
            RegisterGameTypes();
            GDPR::RememberConsent();  // a returning player: past the consent screen
            SetupGame(e);
        };
        fs::path script = fs::path(LUMI_RESOURCE_DIR) / ".." / "tests" / "play" / "flow" / "rooms_1_to_15.play";
        ScriptResult r = driver.Run(script.string(), "");
        fs::remove_all(data);
        if (!r.ok) return std::vector<MixCue>{};
        return MixCuesFromEvents(EventLog::Get().events());
    }();
    return cues;
}

void BM_MixDownRooms1To15(benchmark::State& state) {
    const auto& cues = WalkthroughCues();
    if (cues.empty()) {
        state.SkipWithError("the rooms 1-15 script did not pass");
        return;
    }
    MixReport report;
    for (auto _ : state) {
        report = MixDown(cues);
        benchmark::DoNotOptimize(report);
    }
    state.counters["seconds"] = report.seconds;
    state.counters["over_full_scale"] = double(report.overFullScale);
    state.counters["over_bursts"] = report.overBursts;
    state.counters["sum_peak"] = report.sumPeak;
    state.counters["clipped_after_limiter"] = double(report.clippedAfterLimiter);
    state.counters["limited_peak"] = report.limitedPeak;
}

void BM_ClipLoudnessSpread(benchmark::State& state) {
    std::vector<std::vector<int16_t>> clips;
    for (const auto& name : ClipNames()) clips.push_back(SynthesizeClip(name));
    double lo = 0, hi = 0;
    for (auto _ : state) {
        lo = 1e9, hi = -1e9;
        for (const auto& c : clips) {
            double db = LoudnessDb(c, kSynthRate);
            lo = std::min(lo, db);
            hi = std::max(hi, db);
        }
        benchmark::DoNotOptimize(lo);
    }
    state.counters["quietest_db"] = lo;
    state.counters["loudest_db"] = hi;
    state.counters["spread_db"] = hi - lo;
    // A plainer second opinion: the level of each clip over its whole length.
    double rmsLo = 1e9, rmsHi = -1e9;
    for (const auto& c : clips) {
        double sum = 0;
        for (int16_t v : c) sum += double(v) * v;
        double db = 10 * std::log10(sum / double(c.size()) / (32768.0 * 32768.0));
        rmsLo = std::min(rmsLo, db);
        rmsHi = std::max(rmsHi, db);
    }
    state.counters["rms_spread_db"] = rmsHi - rmsLo;
}

// What the post-mix hook adds to each 1024-frame stereo buffer.
void BM_LimiterBuffer(benchmark::State& state) {
    std::vector<int16_t> clip = SynthesizeClip("sndMachineOpen");
    std::vector<float> source(2048);
    for (size_t i = 0; i < source.size(); ++i) source[i] = 2.5f * clip[(i / 2) % clip.size()] / 32768.0f;
    std::vector<float> buffer(source.size());
    SoftLimiter limiter;
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), buffer.begin());
        limiter.Process(buffer.data(), 1024, 2);
        benchmark::DoNotOptimize(buffer.data());
    }
}

BENCHMARK(BM_MixDownRooms1To15)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ClipLoudnessSpread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LimiterBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
