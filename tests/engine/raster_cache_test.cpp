// The disk cache of SVG rasters, seen through the offscreen back end: what it draws from the cache
// is what it draws without one, and the cache's files are never trusted blindly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/platform/raster_cache.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

constexpr int W = 90, H = 160;

class RasterCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lumi_raster_cache_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        cache = dir / "cache";
        quads = Write("quads.svg", "#ff0000", "#00ff00");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Four quadrants, two of them in the given colours, with a soft edge for the filter to blend.
    std::string Write(const std::string& name, const char* a, const char* b) {
        std::string path = (dir / name).string();
        std::ofstream(path) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">)"
                            << "<rect width=\"32\" height=\"32\" fill=\"" << a << "\"/>"
                            << "<rect x=\"32\" width=\"32\" height=\"32\" fill=\"" << b << "\"/>"
                            << R"(<circle cx="32" cy="44" r="18" fill="#0000ff" opacity="0.5"/></svg>)";
        return path;
    }

    // Draws the sprite (rasterised or from the cache) scaled up, and returns the frame.
    std::vector<uint32_t> Frame(const std::string& file, bool cached, uint64_t maxBytes = 0) {
        auto b = CreateOffscreenBackend(W, H);
        if (cached) UseRasterCache(*b, cache.string(), maxBytes);
        SpriteDraw s;
        s.file = file;
        s.x = 45;
        s.y = 80;
        s.w = 80;
        s.h = 120;
        s.naturalW = s.naturalH = 96;
        DrawList list;
        list.clear = {0, 0, 0, 1};
        list.commands = {s};
        b->Present(list);
        b->FinishSprites();
        b->Present(list);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) pixels.push_back(b->ReadPixel(x, y));
        return pixels;
    }

    std::vector<fs::path> CacheFiles() const {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(cache))
            if (e.path().extension() == ".lumiraster") files.push_back(e.path());
        return files;
    }

    static ino_t Inode(const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    static std::string Bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir, cache;
    std::string quads;
};

// A second run draws from the file the first one wrote (the same file, only touched) and shows the
// same pixels as a run without a cache.
TEST_F(RasterCacheTest, AHitDrawsWhatAFreshRasterDraws) {
    const std::vector<uint32_t> fresh = Frame(quads, false);
    EXPECT_EQ(Frame(quads, true), fresh);
    std::vector<fs::path> files = CacheFiles();
    ASSERT_EQ(files.size(), 1u);
    ino_t written = Inode(files[0]);
    auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(files[0], old);

    EXPECT_EQ(Frame(quads, true), fresh);
    EXPECT_EQ(CacheFiles().size(), 1u);
    EXPECT_EQ(Inode(files[0]), written);               // read, not made again
    EXPECT_GT(fs::last_write_time(files[0]), old);     // and marked as used for the trimming
}

// Whatever is wrong with a cache file, the sprite draws as if there were none, and the file is made
// anew, byte for byte what a sound one holds.
TEST_F(RasterCacheTest, ABrokenOrHostileFileIsIgnoredAndRewritten) {
    const std::vector<uint32_t> fresh = Frame(quads, false);
    Frame(quads, true);
    ASSERT_EQ(CacheFiles().size(), 1u);
    const fs::path file = CacheFiles()[0];
    const std::string sound = Bytes(file);
    ASSERT_GT(sound.size(), 96u * 4);
    struct Damage {
        const char* name;
        std::function<std::string(std::string)> apply;
    };
    const Damage damages[] = {
        {"empty", [](std::string) { return std::string(); }},
        {"not a raster", [](std::string) { return std::string("<svg>not pixels</svg>"); }},
        {"cut short", [](std::string s) { return s.substr(0, s.size() - 1); }},
        {"a byte too long", [](std::string s) { return s + '\0'; }},
        {"a pixel changed", [](std::string s) { s[s.size() / 2] ^= 0x40; return s; }},
        {"wrong magic", [](std::string s) { s[0] = 'X'; return s; }},
        // The width field (after magic and version, format, bucket) claims a raster past the bucket.
        {"too wide", [](std::string s) { return s.replace(8 + 8 * 4 + 1, 1, "\x7f"); }},
        {"header only", [](std::string s) { return s.substr(0, 88); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << d.apply(sound);
        EXPECT_EQ(Frame(quads, true), fresh);
        EXPECT_EQ(Bytes(file), sound);
    }
}

// An edited drawing misses: it draws its new colours and is stored beside the old one.
TEST_F(RasterCacheTest, AChangedDrawingMisses) {
    Frame(quads, true);
    const std::vector<uint32_t> before = Frame(quads, true);
    Write("quads.svg", "#ffffff", "#00ff00");
    const std::vector<uint32_t> after = Frame(quads, false);
    ASSERT_NE(after, before);
    EXPECT_EQ(Frame(quads, true), after);
    EXPECT_EQ(CacheFiles().size(), 2u);
}

// Past its size the folder drops the rasters used longest ago, and only its own files.
TEST_F(RasterCacheTest, TheFolderKeepsToItsSizeDroppingTheOldest) {
    Frame(quads, true);
    const fs::path first = CacheFiles()[0];
    const uintmax_t one = fs::file_size(first), most = 3 * one + one / 2;
    std::ofstream(cache / "notes.txt") << "not the cache's";
    std::vector<fs::path> before = CacheFiles(), newest;
    for (const char* c : {"#111111", "#222222", "#333333", "#444444", "#555555"}) {
        Frame(Write(std::string("d") + (c + 1) + ".svg", c, "#00ff00"), true, most);
        std::vector<fs::path> now = CacheFiles();
        newest.clear();
        for (const fs::path& p : now)
            if (std::find(before.begin(), before.end(), p) == before.end()) newest.push_back(p);
        before = now;
    }
    uintmax_t total = 0;
    for (const fs::path& p : CacheFiles()) total += fs::file_size(p);
    EXPECT_LE(total, most);
    EXPECT_FALSE(fs::exists(first));
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_TRUE(fs::exists(newest[0]));
    EXPECT_TRUE(fs::exists(cache / "notes.txt"));
}

// The folder is the user's cache (never a relative path, which would land in the working copy), a
// folder named by the setting, or none at all.
TEST(RasterCacheDir, UserCacheSettingOrOff) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* setting;
        const char* want;
    };
    const Case cases[] = {
        {"/x/cache", "/home/p", nullptr, "/x/cache/Lumivale/rasters"},
        {nullptr, "/home/p", nullptr, "/home/p/.cache/Lumivale/rasters"},
        {"relative/cache", "/home/p", nullptr, "/home/p/.cache/Lumivale/rasters"},
        {nullptr, nullptr, nullptr, ""},
        {"/x/cache", "/home/p", "/tmp/mine", "/tmp/mine"},
        {"/x/cache", "/home/p", "off", ""},
    };
    auto keep = [](const char* name) { const char* v = std::getenv(name); return v ? std::optional<std::string>(v) : std::nullopt; };
    const std::optional<std::string> saved[] = {keep("XDG_CACHE_HOME"), keep("HOME"), keep("LUMI_RASTER_CACHE")};
    const char* names[] = {"XDG_CACHE_HOME", "HOME", "LUMI_RASTER_CACHE"};
    auto set = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
    for (const Case& c : cases) {
        set(names[0], c.xdg);
        set(names[1], c.home);
        set(names[2], c.setting);
        EXPECT_EQ(RasterCacheDir(), c.want) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-") << " " << (c.setting ? c.setting : "-");
    }
    for (int i = 0; i < 3; ++i) set(names[i], saved[i] ? saved[i]->c_str() : nullptr);
}

}  // namespace
}  // namespace lumi
