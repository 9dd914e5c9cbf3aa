// Render back end costs: a busy full-HD offscreen frame (also under an opaque panel that hides it,
// drawn with and without leaving out what it hides), one sprite drawn plain, turned, translucent
// or flipped by either path, SVG rasterising on the workers, and the main-thread upload of a raster.
// Run: bench_render --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/platform/sdl_render_probe.h"

namespace {

namespace fs = std::filesystem;
using namespace lumi;

// Number of distinct SVG files. The upload benchmark passes this same number to PumpUploads and to
// its per-sprite counter, so both follow when it changes.
constexpr int SPRITE_FILES = 20;

// Flat props of about the complexity the rooms use: a gradient body, outlines, a star, some dots.
std::string PropSvg(int seed) {
    const char* palette[] = {"#e8b923", "#d9534f", "#5bc0de", "#5cb85c", "#8e6cc9", "#f0ad4e"};
    // Wraps round the six colours, so the seed may run past the table: seed 4 with k 3 is entry 7
    // % 6 = 1.
    auto colour = [&](int k) { return palette[(seed + k) % 6]; };
    std::string star;
    // Five to eight points: seed 0 gives 5, seed 3 gives 8, seed 4 is back at 5.
    int points = 5 + seed % 4;
    // Two vertices a point, at radius 70 for even i and 30 for odd, which cuts the notches. The
    // walk starts at the top and runs clockwise: i = 0 lands on (128, 58).
    for (int i = 0; i < points * 2; ++i) {
        double a = i * M_PI / points, r = i % 2 ? 30 : 70;
        star += std::to_string(128 + r * std::sin(a)) + "," + std::to_string(128 - r * std::cos(a)) + " ";
    }
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">)";
    svg += R"(<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color=")" +
           std::string(colour(0)) + R"("/><stop offset="1" stop-color=")" + colour(1) + R"("/></linearGradient></defs>)";
    // The named delimiter is needed here: the text has a closing bracket followed by a quote after
    // url(#g, which would end a plain raw string early.
    svg += R"svg(<rect x="16" y="16" width="224" height="224" rx="40" fill="url(#g)" stroke="#222" stroke-width="8"/>)svg";
    svg += R"(<polygon points=")" + star + R"(" fill=")" + colour(2) + R"(" stroke="#fff" stroke-width="4"/>)";
    // Six dots 35 apart, their heights spread between 171 and 210 by the seed: seed 3 with i = 2
    // gives 47 % 40 = 7, so cy is 203.
    for (int i = 0; i < 6; ++i)
        svg += R"(<circle cx=")" + std::to_string(40 + i * 35) + R"(" cy=")" + std::to_string(210 - (seed * 7 + i * 13) % 40) +
               R"(" r="12" fill=")" + colour(i + 3) + R"("/>)";
    svg += R"(<path d="M40 60 C 80 10, 170 10, 216 60" fill="none" stroke="#333" stroke-width="10" stroke-linecap="round"/>)";
    return svg + "</svg>";
}

const std::vector<std::string>& SpriteFiles() {
    // Runs once a process, on the first call; later calls return the same list and write nothing.
    static const std::vector<std::string> files = [] {
        fs::path dir = fs::temp_directory_path() / "lumi_bench_render";
        fs::create_directories(dir);
        std::vector<std::string> out;
        for (int i = 0; i < SPRITE_FILES; ++i) {
            std::string path = (dir / ("prop" + std::to_string(i) + ".svg")).string();
            // The unnamed stream closes at the end of this statement, so the file is written out
            // before its path is handed on.
            std::ofstream(path) << PropSvg(i);
            out.push_back(path);
        }
        return out;
    }();
    return files;
}

DrawList BusyFrame() {
    DrawList list;
    const auto& files = SpriteFiles();
    // Ten by ten, each file used five times. The tests on i mix the cases: i = 36 sits at (660,
    // 640), is turned 15 degrees and translucent, and is not flipped.
    for (int i = 0; i < 100; ++i) {
        SpriteDraw s;
        s.file = files[i % files.size()];
        s.x = 60.0f + (i % 10) * 100;
        s.y = 100.0f + (i / 10) * 180;
        s.w = s.h = 160;
        s.naturalW = s.naturalH = 160;
        // Multiples of 21 come out at angle 0 too, so 29 of the hundred sprites are really turned.
        s.angle = (i % 3 == 0) ? 15.0f * (i % 7) : 0;
        s.flipX = i % 5 == 0;
        s.color.a = i % 4 == 0 ? 0.7f : 1;
        list.commands.push_back(s);
    }
    const char* texts[] = {"Find the key!", "Найди ключ!", "Finde den Schlüssel!", "找到钥匙！", "Level 12",
                           "Hint", "Settings", "Einstellungen", "Настройки", "Tap the door to open it"};
    // Latin, Cyrillic and Chinese lines, so more than one script is drawn. Only the last has a
    // width set.
    for (int i = 0; i < 10; ++i) {
        TextDraw t;
        t.text = texts[i];
        t.x = 540;
        t.y = 150.0f + i * 170;
        t.w = i == 9 ? 400 : 0;
        t.h = 120;
        t.pixelSize = 48;
        list.commands.push_back(t);
    }
    return list;
}

// A full-screen opaque panel over the busy frame, as a store or a dialog covers a room.
std::string PanelSvg() {
    fs::path path = fs::temp_directory_path() / "lumi_bench_render" / "panel.svg";
    fs::create_directories(path.parent_path());
    std::ofstream(path) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="540" height="960">)"
                        << R"(<rect width="540" height="960" fill="#283046"/><rect x="40" y="300" width="460" height="360" fill="#f2c14e"/></svg>)";
    return path.string();
}

void BM_Frame1080x1920(benchmark::State& state) {
    const bool covered = state.range(0) != 0, skip = state.range(1) != 0;
    auto backend = CreateOffscreenBackend(1080, 1920);
    SetSkipCovered(*backend, skip);
    DrawList list = BusyFrame();
    if (covered) {
        SpriteDraw panel;
        panel.file = PanelSvg();
        panel.x = 540;
        panel.y = 960;
        panel.w = panel.naturalW = 1080;
        panel.h = panel.naturalH = 1920;
        list.commands.push_back(panel);
    }
    backend->Present(list);
    backend->FinishSprites();
    backend->Present(list);  // text textures cached from here on
    for (auto _ : state) backend->Present(list);
    state.counters["left_out"] = CoveredDraws(*backend);
}
BENCHMARK(BM_Frame1080x1920)->ArgNames({"covered", "skip"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// One 360x360 sprite at 1080x1920, by kind (0 plain, 1 turned 15 degrees, 2 translucent, 3 turned
// and translucent, 4 flipped) and path (0 copies, 1 textured triangles for turned and translucent
// ones). per_sprite is the frame's time above an empty frame's, over its SPRITES sprites.
void BM_SpriteCost(benchmark::State& state) {
    constexpr int SPRITES = 20;
    const int kind = static_cast<int>(state.range(0));
    const bool geometry = state.range(1) != 0;
    auto backend = CreateOffscreenBackend(1080, 1920);
    // Both switches get the same value, so in one run turned and translucent sprites take the same
    // path.
    SetGeometrySprites(*backend, geometry, geometry);
    DrawList list;
    // As many sprites as files, so no two share an image. They are 360 wide on a 230 by 330 grid
    // and therefore overlap.
    for (int i = 0; i < SPRITES; ++i) {
        SpriteDraw s;
        s.file = SpriteFiles()[i % SPRITE_FILES];
        s.x = 200.0f + (i % 4) * 230;
        s.y = 200.0f + (i / 4) * 330;
        s.w = s.h = 360;
        s.naturalW = s.naturalH = 360;
        s.angle = kind == 1 || kind == 3 ? 15.0f : 0;
        s.color.a = kind == 2 || kind == 3 ? 0.6f : 1;
        s.flipX = kind == 4;
        list.commands.push_back(s);
    }
    backend->Present(list);
    backend->FinishSprites();
    // Median of 15 presents, the eighth in order, so one slow frame does not shift it. nth_element
    // puts just that element in place, which is enough.
    auto medianMs = [&](const DrawList& l) {
        std::vector<double> ms;
        for (int i = 0; i < 15; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            backend->Present(l);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
        return ms[ms.size() / 2];
    };
    // Measured on the same back end before the timed loop, so that what a frame costs without
    // sprites can be taken off.
    double empty = medianMs(DrawList{});
    // Kept beside the library's own timing, which gives a mean over the iterations; the counter
    // needs a median to set against the empty frame's.
    std::vector<double> frames;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        backend->Present(list);
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
    // A 20 ms frame against 4 ms empty gives 16 / 20 = 0.8 ms a sprite. Noise can put the empty
    // frame above the loaded one, hence the floor at zero.
    state.counters["per_sprite_ms"] = std::max(0.0, frames[frames.size() / 2] - empty) / SPRITES;
}
BENCHMARK(BM_SpriteCost)
    ->ArgNames({"kind", "geometry"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Wall time from queueing 20 new 256x256 sprites until all are textures.
void BM_Rasterise20Sprites(benchmark::State& state) {
    // Fetched before the loop, so writing the files on a first call stays out of the timing.
    const auto& files = SpriteFiles();
    for (auto _ : state) {
        state.PauseTiming();
        // A new back end each round starts without textures; one kept from the round before would
        // have little left to rasterise.
        auto backend = CreateOffscreenBackend(64, 64);
        state.ResumeTiming();
        for (const std::string& f : files) backend->Prefetch(f, 256, 256);
        backend->FinishSprites();
        state.PauseTiming();
        backend.reset();
        state.ResumeTiming();
    }
}
// Wall clock, because the rasterising runs on worker threads, whose time the main thread's CPU
// clock does not count.
BENCHMARK(BM_Rasterise20Sprites)->Unit(benchmark::kMillisecond)->UseRealTime();

// Main-thread cost of turning one finished 256x256 raster into a texture.
void BM_UploadPerSprite(benchmark::State& state) {
    const auto& files = SpriteFiles();
    for (auto _ : state) {
        state.PauseTiming();
        auto backend = CreateOffscreenBackend(64, 64);
        for (const std::string& f : files) backend->Prefetch(f, 256, 256);
        // The rasters have to be finished but not yet uploaded at this point, or the timed call
        // would include work other than the upload.
        WaitForRasters(*backend);
        state.ResumeTiming();
        // The limit equals the number of sprites, so one call may take the whole batch.
        backend->PumpUploads(SPRITE_FILES);
        state.PauseTiming();
        backend.reset();
        state.ResumeTiming();
    }
    // Seconds per uploaded sprite.
    state.counters["per_sprite"] = benchmark::Counter(
        SPRITE_FILES, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UploadPerSprite)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
