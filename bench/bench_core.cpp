// Engine core costs: a 150-object room instantiated from the cached template (goal: 100 us or less)
// and destroyed again, one engine frame of three such rooms with 50 tweens running (against the 16.7 ms of a 60 Hz frame),
// and loading + compiling a template from its file with an empty cache.
// Run: bench_core --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/engine.h"
#include "engine/render/render_system.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/game_setup.h"

namespace lumi {
namespace {

// The benchmark room's own components: a controller the items refer to, and items that update.
class BenchController : public Component {
public:
    Ref<GameObject> door;
    std::vector<Ref<GameObject>> items;
    int level = 0;
    int picks = 0;
    void Pick() { ++picks; }
    static void Describe(TypeInfo<BenchController>& t) {
        t.Field("door", &BenchController::door).Field("items", &BenchController::items).Field("level", &BenchController::level)
            .Method("Pick", &BenchController::Pick);
    }
};

class BenchItem : public Component {
public:
    Ref<BenchController> controller;
    int id = 0;
    Vec3 spot;
    float age = 0;
    void Update() override { age += Time::deltaTime; }
    static void Describe(TypeInfo<BenchItem>& t) {
        t.Field("controller", &BenchItem::controller).Field("id", &BenchItem::id).Field("spot", &BenchItem::spot);
    }
};

const std::string FIXTURES = LUMI_RESOURCE_DIR "/../tests/engine/fixtures/resources";
constexpr const char* ROOM = "Bench/Room150";

void RegisterBenchTypes() {
    TypeRegistry::Global().Register<BenchController>("BenchController");
    TypeRegistry::Global().Register<BenchItem>("BenchItem");
}

struct Bench {
    Engine engine;
    std::shared_ptr<const Template> room;
    explicit Bench(EngineConfig config = {}) : engine(config, nullptr, nullptr) {
        RegisterBenchTypes();
        TemplateLibrary::Get().SetRoot(FIXTURES);
        room = TemplateLibrary::Get().Load(ROOM);
    }
    ~Bench() { TemplateLibrary::Get().SetRoot(LUMI_RESOURCE_DIR); }
};

void BM_InstantiateRoom150(benchmark::State& state) {
    Bench b;
    if (!b.room) {
        state.SkipWithError("Bench/Room150 did not load");
        return;
    }
    for (auto _ : state) {
        GameObject* room = TemplateLibrary::Get().Instantiate(*b.room, b.engine.scene());
        benchmark::DoNotOptimize(room);
        state.PauseTiming();
        b.engine.scene().DestroyImmediate(room);
        b.engine.scene().RunStarts();  // drops the destroyed components' queued Starts
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(b.room->NodeCount()) + " objects");
}
BENCHMARK(BM_InstantiateRoom150)->Unit(benchmark::kMicrosecond);

// The other half of a room switch: the old room's OnDisable/OnDestroy and freeing its tree.
void BM_DestroyRoom150(benchmark::State& state) {
    Bench b;
    if (!b.room) {
        state.SkipWithError("Bench/Room150 did not load");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* room = TemplateLibrary::Get().Instantiate(*b.room, b.engine.scene());
        state.ResumeTiming();
        b.engine.scene().DestroyImmediate(room);
        state.PauseTiming();
        b.engine.scene().RunStarts();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DestroyRoom150)->Unit(benchmark::kMicrosecond);

// Three rooms (front, the back room through the doorway, one parked off screen), every item updating,
// 50 endless yoyo tweens; `drawList` adds building the frame's draw commands.
void Frame(benchmark::State& state, bool drawList) {
    EngineConfig config;
    config.drawEveryFrame = false;
    Bench b(config);
    if (!b.room) {
        state.SkipWithError("Bench/Room150 did not load");
        return;
    }
    const Vec3 places[] = {{0, 0, 0}, {0, 0.5f, 50}, {12, 0, 0}};
    std::vector<GameObject*> items;
    for (const Vec3& at : places) {
        GameObject* room = TemplateLibrary::Get().Instantiate(*b.room, b.engine.scene());
        room->transform().SetLocalPosition(at);
        if (at.z > 0) room->transform().SetLocalScale({0.8f, 0.8f, 0.8f});
        for (GameObject* shelf : room->Children())
            for (GameObject* item : shelf->Children()) items.push_back(item);
    }
    for (int i = 0; i < 50; ++i) {
        GameObject* o = items[(i * 7) % items.size()];
        tween::LocalMoveY(o, o->transform().localPosition().y + 0.3f, 0.4f + 0.01f * i).SetLoops(-1, LoopType::Yoyo);
    }
    b.engine.Frame(Time::kFixedStep);  // Starts
    DrawList list;
    auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        b.engine.Frame(Time::kFixedStep);
        if (drawList) BuildDrawList(b.engine.scene(), b.engine.worldCamera(), b.engine.uiCamera(), list);
        benchmark::ClobberMemory();
    }
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count() /
                static_cast<double>(state.iterations());
    state.counters["pct_of_16.7ms"] = us / (1e6 / 60.0) * 100.0;
    state.counters["tweens"] = static_cast<double>(TweenManager::Get().Count());
    state.counters["updaters"] = static_cast<double>(b.engine.scene().UpdaterCount());
    if (drawList) state.counters["draws"] = static_cast<double>(list.commands.size());
}

void BM_FrameThreeRooms50Tweens(benchmark::State& state) { Frame(state, false); }
BENCHMARK(BM_FrameThreeRooms50Tweens)->Unit(benchmark::kMicrosecond);

void BM_FrameThreeRooms50TweensWithDrawList(benchmark::State& state) { Frame(state, true); }
BENCHMARK(BM_FrameThreeRooms50TweensWithDrawList)->Unit(benchmark::kMicrosecond);

// Reading, merging and compiling with nothing cached: the game's template with the most objects,
// and the benchmark room.
void LoadAndCompile(benchmark::State& state, const std::string& root, std::string path) {
    Engine engine(EngineConfig{}, nullptr, nullptr);
    RegisterGameTypes();
    RegisterBenchTypes();
    auto& lib = TemplateLibrary::Get();
    lib.SetRoot(root);
    if (path.empty()) {
        size_t most = 0;
        for (const auto& p : lib.AllTemplatePaths())
            if (auto t = lib.Load(p); t && t->NodeCount() > most) {
                most = t->NodeCount();
                path = p;
            }
    }
    auto t = path.empty() ? nullptr : lib.Load(path);
    if (!t) {
        state.SkipWithError("no template to compile");
        lib.SetRoot(LUMI_RESOURCE_DIR);
        return;
    }
    for (auto _ : state) {
        lib.ClearCache();
        benchmark::DoNotOptimize(lib.Load(path));
    }
    state.SetLabel(path + ", " + std::to_string(t->NodeCount()) + " objects");
    lib.SetRoot(LUMI_RESOURCE_DIR);
}

void BM_LoadAndCompileLargestGameTemplate(benchmark::State& state) { LoadAndCompile(state, LUMI_RESOURCE_DIR, ""); }
BENCHMARK(BM_LoadAndCompileLargestGameTemplate)->Unit(benchmark::kMicrosecond);

void BM_LoadAndCompileRoom150(benchmark::State& state) { LoadAndCompile(state, FIXTURES, ROOM); }
BENCHMARK(BM_LoadAndCompileRoom150)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumi

BENCHMARK_MAIN();
