// A frame of room 3 with the help store open: with its probe answered, and while the probe waits on a
// site that never answers. The frame polls the worker and never waits for it, so both cost the same.
#include <benchmark/benchmark.h>

#include "app/loopback_site.h"
#include "engine/engine.h"
#include "engine/sdk/http_get.h"
#include "engine/sdk/sdk_settings.h"
#include "engine/settings/prefs.h"
#include "engine/time/time.h"
#include "game/core/GameManager.h"
#include "game/core/Progress.h"
#include "game/consent/GDPR.h"
#include "game/game_setup.h"
#include "game/hints/Store.h"

namespace lumi {
namespace {

void BM_StoreFrame(benchmark::State& state) {
    bool hanging = state.range(0) != 0;
    LoopbackSite site;
    site.Start(hanging ? LoopbackSite::Mode::Silent : LoopbackSite::Mode::Answers);
    SdkSettings saved = SdkSettings::Get();
    SdkSettings::Get().probeHost = "127.0.0.1";
    SdkSettings::Get().probePort = site.port();
    SdkSettings::Get().probeTimeoutSeconds = 600;  // the hanging probe outlasts the run
    RegisterGameTypes();
    EngineConfig c;
    c.drawEveryFrame = false;
    auto engine = std::make_unique<Engine>(c, nullptr, nullptr);
    GDPR::RememberConsent();  // a returning player: past the consent screen
    SetupGame(*engine);
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) engine->Frame(Time::kFixedStep);
    };
    run(70);
    Prefs::SetInt(progress::RoomStateKey(3), 1);
    GameManager::Instance->ContinueGame(progress::DoorPath(3));
    run(90);
    StoreController::Instance->ShowStore();
    if (!hanging) HttpGet::WaitUntilIdle();
    run(30);
    for (auto _ : state) engine->Frame(Time::kFixedStep);
    state.SetLabel(hanging ? "probe hanging" : "probe answered");
    state.counters["probes_in_flight"] = HttpGet::InFlight();
    engine.reset();
    site.Stop();  // the hanging request now fails and its worker ends
    HttpGet::WaitUntilIdle();
    SdkSettings::Get() = saved;
}
BENCHMARK(BM_StoreFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumi

BENCHMARK_MAIN();
