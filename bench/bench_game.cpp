// The game's hot moments: a room arriving (the successor created and parked), a frame of the room
// switch, and start-up to the menu.
#include <cstdlib>
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/engine.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"
#include "game/core/GameManager.h"
#include "game/core/RoomController.h"
#include "game/consent/GDPR.h"
#include "game/game_setup.h"

namespace lumi {
namespace {

struct Game {
    // With a renderer, creating a room also queues its sprites for the rasteriser workers.
    explicit Game(bool withRenderer = false) {
        RegisterGameTypes();
        EngineConfig c;
        c.drawEveryFrame = false;
        engine = std::make_unique<Engine>(c, withRenderer ? CreateOffscreenBackend(540, 960) : nullptr, nullptr);
        GDPR::RememberConsent();  // a returning player: past the consent screen
        SetupGame(*engine);
        Run(70);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine->Frame(Time::kFixedStep);
    }
    std::unique_ptr<Engine> engine;
};

// Instantiating a room template and parking it behind: what the arriving room's frame adds. `ahead`
// 1: its tree was built ahead over the frames before (as the game's next rooms are), so the frame only
// places and wakes it.
void BM_CreateAndParkBackRoom(benchmark::State& state) {
    const bool ahead = state.range(1) != 0;
    Game g(state.range(0) != 0);
    GameManager& gm = *GameManager::Instance;
    std::string largest;
    size_t most = 0;
    for (const auto& path : TemplateLibrary::Get().AllTemplatePaths()) {
        if (path.rfind("Doors/", 0) != 0) continue;
        auto t = TemplateLibrary::Get().Load(path);
        if (t && t->NodeCount() > most) {
            most = t->NodeCount();
            largest = path;
        }
    }
    // LUMI_BENCH_ROOM=Doors/Door071 measures that room instead of the largest.
    if (const char* pick = std::getenv("LUMI_BENCH_ROOM"); pick && *pick) {
        largest = pick;
        auto picked = TemplateLibrary::Get().Load(largest);
        most = picked ? picked->NodeCount() : 0;
    }
    auto t = TemplateLibrary::Get().Load(largest);
    if (!t) {
        state.SkipWithError(("no template " + largest).c_str());
        return;
    }
    TemplateLibrary::Get().SetBuildAhead(ahead);
    auto buildAhead = [&] {
        if (!ahead) return;
        TemplateLibrary::Get().Prepare(largest);
        for (int i = 0; i < 600 && TemplateLibrary::Get().BuildingAhead(); ++i) g.Run(1);
    };
    buildAhead();
    for (auto _ : state) {
        GameObject* room = TemplateLibrary::Get().Instantiate(*t, g.engine->scene(), gm.doors.Get());
        room->transform().SetLocalPosition(gm.backRoomTargetLocalPosition);
        room->transform().SetLocalScale(gm.backRoomTargetLocalScale);
        state.PauseTiming();
        g.engine->scene().DestroyImmediate(room);
        buildAhead();
        state.ResumeTiming();
    }
    TemplateLibrary::Get().SetBuildAhead(true);
    state.SetLabel(largest + ", " + std::to_string(most) + " objects");
}
BENCHMARK(BM_CreateAndParkBackRoom)->ArgNames({"renderer", "ahead"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// One frame while SwitchRooms runs (two rooms moving, fades running).
void BM_SwitchRoomsFrame(benchmark::State& state) {
    Game g;
    GameManager& gm = *GameManager::Instance;
    gm.ContinueGame("Doors/Door004");
    g.Run(10);
    for (auto _ : state) {
        g.engine->Frame(Time::kFixedStep);
        if (gm.GetGameState() == GameManager::STATE_READY) {
            state.PauseTiming();
            gm.ShowMenu();
            g.Run(70);
            gm.ContinueGame("Doors/Door004");
            g.Run(10);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SwitchRoomsFrame)->Unit(benchmark::kMicrosecond);

// From nothing to the menu on screen (headless, no drawing): scene loads, templates, the menu.
void BM_StartToMenu(benchmark::State& state) {
    for (auto _ : state) {
        TemplateLibrary::Get().ClearCache();
        Game g;
        benchmark::DoNotOptimize(GameManager::Instance);
    }
}
BENCHMARK(BM_StartToMenu)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumi

BENCHMARK_MAIN();
