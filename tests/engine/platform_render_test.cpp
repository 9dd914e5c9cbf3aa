// Render back ends checked by probing pixels of small frames (no golden images), plus the window's
// input bookkeeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/platform/sdl_render_input.h"
#include "engine/platform/sdl_render_probe.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// A logical frame small enough to read back pixel by pixel. Its centre is (45, 80), where many of
// the tests put their sprite and probe for it.
constexpr int W = 90, H = 160;
const Rgba BLACK{0, 0, 0, 1};

struct Rgb {
    int r, g, b;
};

Rgb ToRgb(uint32_t rgba) {
    // Pixels are packed with red in the top byte and alpha in the lowest, so opaque black reads as
    // 0x000000FF. Alpha is dropped here.
    return {static_cast<int>(rgba >> 24), static_cast<int>(rgba >> 16 & 0xFF), static_cast<int>(rgba >> 8 & 0xFF)};
}

::testing::AssertionResult Near(uint32_t actual, Rgb want, int tolerance = 24) {
    // Each channel is judged on its own and alpha is ignored. The result carries both colours for
    // the failure message, and it also serves as a plain bool in loops and counts.
    Rgb a = ToRgb(actual);
    if (std::abs(a.r - want.r) <= tolerance && std::abs(a.g - want.g) <= tolerance &&
        std::abs(a.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << a.r << "," << a.g << "," << a.b << ") want (" << want.r
                                         << "," << want.g << "," << want.b << ")";
}

// Bounding box of pixels that differ from the background.
struct Ink {
    // The minimums start far too high and the maximums too low, so the first differing pixel sets
    // all four. With no ink at all, count stays 0 and Width() and Height() are negative, so a
    // lower bound on either fails too.
    int count = 0, minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
    Rgb brightest{0, 0, 0};
    // Both ends are inclusive: ink from x 5 to x 7 is 3 wide.
    int Width() const { return maxX - minX + 1; }
    int Height() const { return maxY - minY + 1; }
    float CentreX() const { return (minX + maxX) * 0.5f; }
};

Ink FindInk(RenderBackend& b, uint32_t background) {
    Ink ink;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            uint32_t p = b.ReadPixel(x, y);
            // The comparison is exact, so faint antialiased edge pixels count as ink as well.
            // Callers pass the colour of pixel (0, 0), which means their drawing has to stay clear
            // of that corner.
            if (p == background) continue;
            Rgb c = ToRgb(p);
            if (c.r + c.g + c.b > ink.brightest.r + ink.brightest.g + ink.brightest.b) ink.brightest = c;
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
}

// Width and height from a PNG's header; (-1, -1) when the file is no PNG.
std::pair<int, int> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), 24);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A missing file or one shorter than 24 bytes leaves the stream in a failed state, so the
    // zeroed buffer is not taken for a header.
    if (!in.good() || !std::equal(signature, signature + 8, head.begin())) return {-1, -1};
    // PNG stores numbers with the high byte first: 00 00 00 5A is 90.
    auto be32 = [&head](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    return {be32(16), be32(20)};  // IHDR width and height
}

// A sprite's x and y are its centre, unlike those of a RectDraw, which are its top left corner.
// Size 40 at (45, 40) covers x 25 to 65 and y 20 to 60.
SpriteDraw Sprite(const std::string& file, float x, float y, float size) {
    SpriteDraw s;
    s.file = file;
    s.x = x;
    s.y = y;
    s.w = s.h = size;
    return s;
}

// The box is centred on the frame and 40 high. A width of 0 means the text is not wrapped; align
// is -1 for left, 0 for centre and 1 for right.
TextDraw Text(const std::string& text, float w, float pixelSize, int align = 0) {
    TextDraw t;
    t.text = text;
    t.x = W / 2.0f;
    t.y = H / 2.0f;
    t.w = w;
    t.h = 40;
    t.pixelSize = pixelSize;
    t.align = align;
    return t;
}

// Gives each test its own directory of small SVG files and a new offscreen back end, so rasters,
// fonts and budgets from one test do not reach the next.
class OffscreenRender : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture running at the same time
        // in separate processes do not overwrite or delete each other's files.
        dir = fs::temp_directory_path() /
              ("lumi_render_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        red = Write("red.svg", R"(<rect width="64" height="64" fill="#ff0000"/>)");
        circle = Write("circle.svg", R"(<circle cx="32" cy="32" r="32" fill="#0000ff"/>)");
        // Quadrants tell every flip and quarter turn apart.
        quads = Write("quads.svg", R"(<rect width="32" height="32" fill="#ff0000"/>)"
                                   R"(<rect x="32" width="32" height="32" fill="#00ff00"/>)"
                                   R"(<rect y="32" width="32" height="32" fill="#0000ff"/>)"
                                   R"(<rect x="32" y="32" width="32" height="32" fill="#ffffff"/>)");
        // Written without the helper, which would wrap the text in a valid svg element. The
        // missing file is only a path and is never created.
        broken = (dir / "broken.svg").string();
        std::ofstream(broken) << "this is not an svg";
        missing = (dir / "missing.svg").string();
        backend = CreateOffscreenBackend(W, H);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the back
        // end without checking it again.
        ASSERT_NE(backend, nullptr);
    }

    void TearDown() override {
        // The back end goes before the files, because its workers may still have rasters queued
        // that read them.
        backend.reset();
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of the teardown.
        fs::remove_all(dir, ec);
    }

    std::string Write(const std::string& name, const std::string& body) {
        std::string path = (dir / name).string();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is handed out. Every body is drawn in a 64 by 64 space.
        std::ofstream(path) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">)" << body
                            << "</svg>";
        return path;
    }

    // Presents a single frame and does not wait for rasters. A sprite without a raster is skipped
    // in that frame, so tests that need it at once call Prefetch and FinishSprites first.
    void Show(std::vector<DrawCommand> commands, Rgba clear = BLACK) {
        DrawList list;
        list.clear = clear;
        list.commands = std::move(commands);
        backend->Present(list);
    }

    fs::path dir;
    std::string red, circle, quads, broken, missing;
    std::unique_ptr<RenderBackend> backend;
};

TEST_F(OffscreenRender, DrawsClearRectsSpritesAndTextInOrder) {
    backend->Prefetch(red, 40, 40);
    backend->FinishSprites();
    RectDraw cover{45, 20, 20, 40, Rgba{0, 0, 1, 1}, true, {}};  // drawn after the sprite, over its right half
    RectDraw outline{5, 120, 80, 30, Rgba{1, 1, 1, 1}, false, {}};
    RectDraw glass{0, 70, 90, 10, Rgba{1, 1, 1, 0.5f}, true, {}};
    Show({Sprite(red, 45, 40, 40), cover, outline, glass}, Rgba{0.2f, 0.4f, 0.6f, 1});

    // The clear colour times 255: 0.2, 0.4 and 0.6 give 51, 102 and 153.
    EXPECT_TRUE(Near(backend->ReadPixel(2, 2), {51, 102, 153}));
    EXPECT_TRUE(Near(backend->ReadPixel(35, 40), {255, 0, 0}));
    EXPECT_TRUE(Near(backend->ReadPixel(55, 40), {0, 0, 255}));
    EXPECT_TRUE(Near(backend->ReadPixel(5, 135), {255, 255, 255}));
    EXPECT_TRUE(Near(backend->ReadPixel(45, 135), {51, 102, 153}));  // outline leaves the inside alone
    // Half white over the clear colour is the mean of the two: (51 + 255) / 2 = 153, and likewise
    // about 178 and 204.
    EXPECT_TRUE(Near(backend->ReadPixel(45, 75), {153, 178, 204}));  // half-transparent white blends
    EXPECT_EQ(backend->ReadPixel(2, 2) & 0xFF, 0xFFu);

    TextDraw label = Text("Hello", 80, 20);
    label.y = 100;
    Show({label});
    Ink ink = FindInk(*backend, backend->ReadPixel(0, 0));
    EXPECT_GT(ink.count, 30);
    // The label's box runs from y 80 to 120. Ink within 85 to 115 shows that the text is centred
    // in it vertically and not set at its top.
    EXPECT_GE(ink.minY, 85);
    EXPECT_LE(ink.maxY, 115);
}

TEST_F(OffscreenRender, AClipKeepsACommandInsideItsRectangleOnly) {
    backend->Prefetch(red, 60, 60);
    backend->FinishSprites();
    // The clip spans x 20.4 to 60.4 and y 30.6 to 80.6, which leaves whole pixels 21 to 59 and 31
    // to 79. The probes below sit on the first pixel inside and on the first one outside each
    // edge.
    Clip window{true, 20.4f, 30.6f, 40, 50};  // fractional edges: only whole pixels inside draw
    SpriteDraw clipped = Sprite(red, 45, 60, 60);
    clipped.clip = window;
    RectDraw band{0, 140, W, 10, Rgba{0, 0, 1, 1}, true, window};
    RectDraw after{0, 150, W, 10, Rgba{1, 1, 1, 1}, true, {}};  // the clip ends with its command
    Show({clipped, band, after});

    EXPECT_TRUE(Near(backend->ReadPixel(40, 60), {255, 0, 0}));
    EXPECT_TRUE(Near(backend->ReadPixel(21, 31), {255, 0, 0}));
    EXPECT_TRUE(Near(backend->ReadPixel(20, 60), {0, 0, 0}));  // the sprite reaches x 15, the clip starts at 21
    EXPECT_TRUE(Near(backend->ReadPixel(40, 30), {0, 0, 0}));
    EXPECT_TRUE(Near(backend->ReadPixel(60, 60), {0, 0, 0}));
    EXPECT_TRUE(Near(backend->ReadPixel(40, 80), {0, 0, 0}));
    EXPECT_TRUE(Near(backend->ReadPixel(40, 145), {0, 0, 0}));  // the band lies wholly outside its clip
    EXPECT_TRUE(Near(backend->ReadPixel(5, 155), {255, 255, 255}));
    EXPECT_TRUE(Near(backend->ReadPixel(85, 155), {255, 255, 255}));
}

// One way of drawing the four-coloured sprite, with the colours it should then show in two
// opposite quadrants. Two are enough, since each flip and turn used here gives a different pair.
struct TransformCase {
    const char* name;
    bool flipX, flipY;
    float angle;
    Rgba color;
    Rgb topLeft, bottomRight;  // seen in the sprite's on-screen quadrants
};

TEST_F(OffscreenRender, SpriteFlipsTurnsClockwiseAndTints) {
    // Unturned, the picture has red and green on top, blue and white below. A clockwise quarter
    // turn brings blue from the bottom left to the top left and green from the top right to the
    // bottom right. The tint multiplies each channel, so white becomes (255, 128, 0), and half
    // alpha over black halves every colour.
    const TransformCase cases[] = {
        {"plain", false, false, 0, {1, 1, 1, 1}, {255, 0, 0}, {255, 255, 255}},
        {"flipX", true, false, 0, {1, 1, 1, 1}, {0, 255, 0}, {0, 0, 255}},
        {"flipY", false, true, 0, {1, 1, 1, 1}, {0, 0, 255}, {0, 255, 0}},
        {"quarterTurnClockwise", false, false, 90, {1, 1, 1, 1}, {0, 0, 255}, {0, 255, 0}},
        {"halfTurn", false, false, 180, {1, 1, 1, 1}, {255, 255, 255}, {255, 0, 0}},
        {"tinted", false, false, 0, {1, 0.5f, 0, 1}, {255, 0, 0}, {255, 128, 0}},
        {"halfAlpha", false, false, 0, {1, 1, 1, 0.5f}, {128, 0, 0}, {128, 128, 128}},
    };
    backend->Prefetch(quads, 64, 64);
    backend->FinishSprites();
    for (bool geometry : {false, true}) {
        // Every case runs through both ways of drawing a sprite, since either may be used and the
        // result must be the same.
        SetGeometrySprites(*backend, geometry, geometry);
        for (const TransformCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (geometry ? " as triangles" : " as a copy"));
            SpriteDraw s = Sprite(quads, 45, 80, 64);
            s.flipX = c.flipX;
            s.flipY = c.flipY;
            s.angle = c.angle;
            s.color = c.color;
            Show({s});
            // At size 64 the sprite covers x 13 to 77 and y 48 to 112, so these probes are the
            // centres of its top left and bottom right quadrants, far from any blended edge.
            EXPECT_TRUE(Near(backend->ReadPixel(29, 64), c.topLeft));
            EXPECT_TRUE(Near(backend->ReadPixel(61, 96), c.bottomRight));
            EXPECT_TRUE(Near(backend->ReadPixel(5, 5), {0, 0, 0}));
        }
    }
}

// A bleeding sprite carries its edge rows and columns on out to its clip (or the whole frame): each
// side the colour along that edge, each corner the corner's own colour; its flip goes along.
TEST_F(OffscreenRender, ABleedingSpriteCarriesItsEdgesOutToItsClip) {
    struct Case {
        const char* name;
        bool flipX;
        int pixelScale;
        Clip clip;
    };
    const Case cases[] = {
        {"clipped", false, 1, {true, 10, 40, 70, 80}},
        {"flipped", true, 1, {true, 10, 40, 70, 80}},
        {"to the frame", false, 1, {}},
        {"to the frame at twice the pixels", false, 2, {}},
    };
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255}, black{0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = CreateOffscreenBackend(W, H, c.pixelScale);
        ASSERT_NE(b, nullptr);
        SpriteDraw s = Sprite(quads, 45, 80, 20);  // 35..55 by 70..90
        s.bleed = true;
        s.flipX = c.flipX;
        s.clip = c.clip;
        DrawList list;
        list.clear = BLACK;
        list.commands = {s};
        b->Present(list);
        b->FinishSprites();
        b->Present(list);
        Rgb left = c.flipX ? green : red, right = c.flipX ? red : green;
        Rgb lowLeft = c.flipX ? white : blue, lowRight = c.flipX ? blue : white;
        struct Probe {
            int x, y;
            Rgb want;
        };
        std::vector<Probe> probes = {{38, 50, left}, {52, 50, right}, {38, 110, lowLeft}, {52, 110, lowRight},  // above, below
                                     {20, 75, left}, {20, 85, lowLeft}, {70, 75, right}, {70, 85, lowRight},    // beside
                                     {12, 42, left}, {78, 42, right}, {12, 118, lowLeft}, {78, 118, lowRight},  // corners
                                     {45, 80, c.flipX ? blue : white}};
        if (c.clip.on)
            probes.insert(probes.end(), {{5, 80, black}, {45, 30, black}, {45, 130, black}, {85, 150, black}});
        else
            probes.insert(probes.end(), {{0, 0, left}, {W - 1, 0, right}, {0, H - 1, lowLeft}, {W - 1, H - 1, lowRight}});
        for (const Probe& p : probes) EXPECT_TRUE(Near(b->ReadPixel(p.x, p.y), p.want)) << p.x << "," << p.y;
    }
}

// Triangles and a turned copy give the same picture, up to pixels along the edges.
TEST_F(OffscreenRender, TurnedSpritesAsTrianglesMatchTurnedCopies) {
    backend->Prefetch(quads, 64, 64);
    backend->FinishSprites();
    struct Pose {
        float angle;
        bool flipX, flipY;
        Rgba color;
        Clip clip;
    };
    // The angles avoid quarter turns, and each pose adds something else that could go wrong on one
    // path only: a flip with a tint and alpha, or a flip with a clip.
    const Pose poses[] = {
        {30, false, false, {1, 1, 1, 1}, {}},
        {-75, true, false, {1, 0.6f, 0.3f, 0.7f}, {}},
        {200, false, true, {1, 1, 1, 0.4f}, {true, 30, 50, 30, 60}},
    };
    for (const Pose& p : poses) {
        SCOPED_TRACE(p.angle);
        SpriteDraw s = Sprite(quads, 45, 80, 60);
        s.angle = p.angle;
        s.flipX = p.flipX;
        s.flipY = p.flipY;
        s.color = p.color;
        s.clip = p.clip;
        // Index 0 holds the frame drawn as copies and index 1 the one drawn as triangles, both in
        // the same row order so that they compare index by index.
        std::vector<uint32_t> frames[2];
        for (int geometry = 0; geometry < 2; ++geometry) {
            SetGeometrySprites(*backend, geometry != 0, geometry != 0);
            Show({s});
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) frames[geometry].push_back(backend->ReadPixel(x, y));
        }
        int ink = 0, off = 0;
        for (size_t i = 0; i < frames[0].size(); ++i) {
            // Ink is anything but opaque black in the copy's frame.
            if (frames[0][i] != 0x000000FFu) ++ink;
            if (!Near(frames[1][i], ToRgb(frames[0][i]), 60)) ++off;
        }
        // Without enough ink the ratio below would prove nothing. The clipped pose has the least
        // room, at most 30 by 60, or 1800 pixels.
        EXPECT_GT(ink, 500);
        // Triangles sample the nearest texel, a turned copy blends: they part along the colour edges
        // only. A wrong turn, flip or tint would part over half the sprite.
        EXPECT_LT(off, ink / 8) << off << " of " << ink << " pixels differ";
    }
}

// A copy reaching past the frame (the software renderer crops it to what shows) matches the same
// copy drawn whole on a larger frame, flipped, tinted or clipped; one zoomed far past the frame still
// puts its quadrants where they belong.
TEST_F(OffscreenRender, ACopyPastTheFrameShowsWhatALargerFrameShowsThere) {
    constexpr int BIG = 400, AT_X = 150, AT_Y = 120;  // where the small frame's corner sits in the large one
    auto large = CreateOffscreenBackend(BIG, BIG);
    ASSERT_NE(large, nullptr);
    struct Pose {
        const char* name;
        float x, y, size;
        bool flipX, flipY;
        Rgba color;
        Clip clip;
    };
    const Pose poses[] = {
        {"overhangs every side", 40, 70, 230, false, false, {1, 1, 1, 1}, {}},
        {"off the left, flipped", -60, 90, 190, true, false, {1, 1, 1, 1}, {}},
        {"off the bottom, flipped both ways", 50, 190, 170, true, true, {1, 0.5f, 0.2f, 0.6f}, {}},
        {"clipped inside", 20, 60, 260, false, true, {1, 1, 1, 1}, {true, 10.5f, 20, 60, 100}},
    };
    for (const Pose& p : poses) {
        SCOPED_TRACE(p.name);
        SpriteDraw s = Sprite(quads, p.x, p.y, p.size);
        s.flipX = p.flipX;
        s.flipY = p.flipY;
        s.color = p.color;
        s.clip = p.clip;
        SpriteDraw there = s;
        there.x += AT_X;
        there.y += AT_Y;
        if (there.clip.on) {
            there.clip.x += AT_X;
            there.clip.y += AT_Y;
        }
        for (RenderBackend* b : {backend.get(), large.get()}) {
            b->Prefetch(quads, static_cast<int>(p.size), static_cast<int>(p.size));
            b->FinishSprites();
        }
        Show({s});
        DrawList list;
        list.clear = BLACK;
        list.commands = {there};
        large->Present(list);
        int ink = 0, off = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint32_t want = large->ReadPixel(x + AT_X, y + AT_Y);
                if (want != 0x000000FFu) ++ink;
                if (!Near(backend->ReadPixel(x, y), ToRgb(want), 40)) ++off;
            }
        EXPECT_GT(ink, 1000);
        // At most a pixel's shift along the colour edges; a wrong crop or flip moves whole quadrants.
        EXPECT_LT(off, 2 * (W + H)) << off << " of " << ink << " pixels differ";
    }

    // Twenty frames tall, its centre on screen: the quadrants meet there (a texel spans 12.5 pixels,
    // so the probes keep 30 pixels off the seams the filter blurs).
    SpriteDraw zoomed = Sprite(quads, 50, 70, 20.0f * H);
    zoomed.naturalW = zoomed.naturalH = 256;
    backend->Prefetch(quads, 256, 256);
    backend->FinishSprites();
    for (bool flipX : {false, true}) {
        SCOPED_TRACE(flipX ? "zoomed, flipped" : "zoomed");
        zoomed.flipX = flipX;
        Show({zoomed});
        EXPECT_TRUE(Near(backend->ReadPixel(20, 40), flipX ? Rgb{0, 255, 0} : Rgb{255, 0, 0}));
        EXPECT_TRUE(Near(backend->ReadPixel(80, 5), flipX ? Rgb{255, 0, 0} : Rgb{0, 255, 0}));
        EXPECT_TRUE(Near(backend->ReadPixel(5, 150), flipX ? Rgb{255, 255, 255} : Rgb{0, 0, 255}));
        EXPECT_TRUE(Near(backend->ReadPixel(80, 100), flipX ? Rgb{0, 0, 255} : Rgb{255, 255, 255}));
    }
}

// An evicted texture serves a later, smaller raster from its corner: drawn scaled, flipped, turned,
// as triangles, faded, past the frame or clipped, it shows what a texture of the raster's own size
// shows, pixel for pixel; the spare's old pixels (green) never bleed in at the edges.
TEST_F(OffscreenRender, ALargerSpareDrawsItsCornerAsAFreshTextureWould) {
    auto reused = CreateOffscreenBackend(W, H);
    ASSERT_NE(reused, nullptr);
    std::string green = (dir / "green.svg").string();
    std::ofstream(green) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128">)"
                         << R"(<rect width="128" height="128" fill="#00ff00"/></svg>)";
    SpriteDraw stale = Sprite(green, 45, 80, 60), live = Sprite(circle, 45, 80, 60), gone = Sprite(red, 45, 80, 60);
    stale.naturalW = stale.naturalH = 128;
    live.naturalW = live.naturalH = 512;  // a megabyte on screen
    gone.naturalW = gone.naturalH = 256;
    reused->SetLiveSprites([this] { return std::vector<std::string>{circle}; });
    DrawList list;
    list.clear = BLACK;
    list.commands = {live, stale, gone};
    reused->Present(list);
    reused->FinishSprites();
    // Evicting the red texture (256 KiB, past the fifth for spares) gets under the budget; the fifth
    // holds the green one (64 KiB), which the budget then has room for.
    SetTextureBudget(*reused, 1152 * 1024);
    list.commands = {live};
    for (int frame = 0; frame < 300; ++frame) {
        reused->PumpUploads(3);
        reused->Present(list);
    }
    ASSERT_EQ(SpareTextures(*reused), 1);

    struct Pose {
        const char* name;
        float x, y, w, h, angle;
        bool flipX, flipY, geometry;
        float alpha;
        Clip clip;
    };
    const Pose poses[] = {
        {"scaled up", 45, 80, 80, 130, 0, false, false, false, 1, {}},
        {"flipped both ways", 40, 70, 70, 90, 0, true, true, false, 1, {}},
        {"turned", 45, 80, 60, 60, 30, false, true, false, 0.7f, {}},
        {"as triangles", 45, 80, 70, 50, -40, true, false, true, 0.6f, {}},
        {"past the frame", 30, 60, 300, 260, 0, true, false, false, 1, {}},
        {"clipped", 50, 90, 150, 150, 0, false, false, false, 1, {true, 20.5f, 30, 50, 70}},
    };
    for (RenderBackend* b : {backend.get(), reused.get()}) {
        SpriteDraw s = Sprite(quads, 45, 80, 60);
        s.naturalW = s.naturalH = 96;
        list.commands = {s};
        b->Present(list);
        b->FinishSprites();
    }
    EXPECT_EQ(SpareTextures(*reused), 0);  // the 96-pixel raster went into the 128-pixel spare
    for (const Pose& p : poses) {
        SCOPED_TRACE(p.name);
        SpriteDraw s = Sprite(quads, p.x, p.y, 0);
        s.w = p.w;
        s.h = p.h;
        s.naturalW = s.naturalH = 96;
        s.angle = p.angle;
        s.flipX = p.flipX;
        s.flipY = p.flipY;
        s.color = {1, 1, 1, p.alpha};
        s.clip = p.clip;
        list.commands = {s};
        for (RenderBackend* b : {backend.get(), reused.get()}) {
            SetGeometrySprites(*b, p.geometry, p.geometry);
            b->Present(list);
        }
        int ink = 0, off = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint32_t want = backend->ReadPixel(x, y);
                if (want != 0x000000FFu) ++ink;
                if (reused->ReadPixel(x, y) != want) ++off;
            }
        EXPECT_GT(ink, 1000);
        EXPECT_EQ(off, 0) << off << " of " << ink << " pixels differ";
    }
    EXPECT_EQ(reused->PendingSprites(), 0);
}

// Draws that a later opaque sprite hides are left out, and the frame stays the same pixel for pixel
// as one with every command drawn (any pixel of a left-out draw that would have shown differs).
TEST_F(OffscreenRender, DrawsHiddenUnderAnOpaqueSpriteAreLeftOutAndThePictureStays) {
    // Opaque but for a window in it, as a room's wall is.
    const std::string wall = Write("wall.svg", R"(<path fill-rule="evenodd" fill="#808040" d="M0 0H64V64H0Z M20 16H44V40H20Z"/>)");
    auto at = [](const std::string& file, float x, float y, float w, float h) {
        SpriteDraw s = Sprite(file, x, y, w);
        s.h = h;
        s.naturalW = s.naturalH = 64;
        return s;
    };
    auto with = [](SpriteDraw s, const std::function<void(SpriteDraw&)>& change) {
        change(s);
        return s;
    };
    const SpriteDraw under = at(quads, 45, 80, 40, 40);  // pixels 25-65 by 60-100
    const SpriteDraw cover = at(red, 45, 80, 80, 80);
    const Clip top{true, 0, 0, 90, 70};
    struct Scene {
        const char* name;
        std::vector<DrawCommand> commands;
        int hidden;
    };
    const Scene scenes[] = {
        {"covered", {under, cover}, 1},
        {"covered, each kind under",
         {with(under, [](SpriteDraw& s) { s.angle = 30; }), RectDraw{30, 70, 30, 20, Rgba{0, 1, 0, 1}, true, {}},
          with(under, [](SpriteDraw& s) { s.color = {1, 1, 1, 0.5f}; }), Text("Hidden", 60, 14), cover},
         3},  // a text's size is not known before it is rendered: it is always drawn
        {"partly covered", {under, at(red, 55, 80, 40, 40)}, 0},
        {"covered but translucent", {under, with(cover, [](SpriteDraw& s) { s.color.a = 0.99f; })}, 0},
        {"covered by a turned sprite", {under, with(cover, [](SpriteDraw& s) { s.angle = 4; })}, 0},
        {"covered by a flipped sprite", {under, with(cover, [](SpriteDraw& s) { s.flipX = true; })}, 0},
        {"clipped to where the cover lies", {with(under, [](SpriteDraw& s) { s.clip = {true, 30, 60, 20, 20}; }), at(red, 40, 70, 40, 40)}, 1},
        {"the cover's clip cuts it short", {under, with(cover, [&](SpriteDraw& s) { s.clip = top; })}, 0},
        {"under the cover's clip", {with(under, [&](SpriteDraw& s) { s.clip = top; s.y = 62; }), with(cover, [&](SpriteDraw& s) { s.clip = top; })}, 1},
        {"bleeding out to the frame", {with(under, [](SpriteDraw& s) { s.bleed = true; }), cover}, 0},
        {"bleeding under a whole-frame cover", {with(under, [](SpriteDraw& s) { s.bleed = true; }), at(red, 45.2f, 80.2f, 90, 160)}, 1},
        {"the frame under a whole-frame cover", {at(quads, 45, 80, 90, 160), at(red, 45.2f, 80.2f, 90, 160)}, 1},
        {"in the wall's window", {at(quads, 45, 70, 20, 20), at(wall, 45, 80, 90, 160)}, 0},
        {"under the wall's solid part", {at(quads, 45, 140, 20, 20), at(wall, 45, 80, 90, 160)}, 1},
        {"under a cover far past the frame", {under, at(red, 45, 80, 3000, 3000)}, 1},
        {"under a cover at rest only", {under, cover, at(circle, 45, 80, 20, 20)}, 1},
    };
    for (int scale : {1, 2}) {
        auto skipping = CreateOffscreenBackend(W, H, scale), plain = CreateOffscreenBackend(W, H, scale);
        ASSERT_TRUE(skipping && plain);
        SetSkipCovered(*plain, false);
        for (const Scene& scene : scenes) {
            SCOPED_TRACE(std::string(scene.name) + " at pixel scale " + std::to_string(scale));
            DrawList list;
            list.clear = BLACK;
            list.commands = scene.commands;
            std::string png[2];
            int i = 0;
            for (RenderBackend* b : {skipping.get(), plain.get()}) {
                b->Present(list);
                b->FinishSprites();
                b->Present(list);
                png[i] = (dir / ("frame" + std::to_string(i) + ".png")).string();
                ASSERT_TRUE(b->SavePng(png[i++]));
            }
            EXPECT_EQ(CoveredDraws(*skipping), scene.hidden);
            EXPECT_EQ(CoveredDraws(*plain), 0);
            std::ifstream a(png[0], std::ios::binary), b(png[1], std::ios::binary);
            EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b), {}))
                << "the frames differ";
        }
    }
}

TEST(OpaqueArea, LargestRectangleOfWholeOpaqueBlocks) {
    constexpr uint32_t SOLID = 0xFF336699u, SEE_THROUGH = 0xFE336699u;
    struct Case {
        const char* name;
        int w, h;
        std::vector<std::array<int, 4>> clear;  // rectangles of pixels not fully opaque
        OpaqueArea want;
    };
    const Case cases[] = {
        {"all opaque, cut at the edges", 21, 13, {}, {0, 0, 21, 13}},
        {"one pixel short in a corner", 32, 40, {{31, 39, 1, 1}}, {0, 0, 32, 32}},
        {"a window in a wall", 40, 64, {{12, 10, 14, 20}}, {0, 32, 40, 32}},
        {"clear all over", 16, 16, {{0, 0, 16, 16}}, {}},
        {"a thin line across", 24, 48, {{0, 20, 24, 1}}, {0, 24, 24, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int pitch = c.w + 3;  // rows may be padded
        std::vector<uint32_t> pixels(static_cast<size_t>(pitch) * c.h, SOLID);
        for (const auto& r : c.clear)
            for (int y = r[1]; y < r[1] + r[3]; ++y)
                for (int x = r[0]; x < r[0] + r[2]; ++x) pixels[static_cast<size_t>(y) * pitch + x] = SEE_THROUGH;
        EXPECT_EQ(FindOpaqueArea(pixels.data(), c.w, c.h, pitch), c.want);
    }
}

TEST_F(OffscreenRender, SpriteWithoutTextureIsSkippedUntilUploaded) {
    // Nothing was prefetched, so presenting the sprite is itself what queues its raster.
    Show({Sprite(circle, 45, 80, 60)});
    EXPECT_TRUE(Near(backend->ReadPixel(45, 80), {0, 0, 0}));
    EXPECT_GT(backend->PendingSprites(), 0);  // the frame asked for it

    backend->FinishSprites();
    EXPECT_EQ(backend->PendingSprites(), 0);
    Show({Sprite(circle, 45, 80, 60)});
    EXPECT_TRUE(Near(backend->ReadPixel(45, 80), {0, 0, 255}));
    EXPECT_TRUE(Near(backend->ReadPixel(17, 52), {0, 0, 0}));  // outside the circle, inside its box
}

TEST_F(OffscreenRender, OtherSizeStandsInWhileTheRightOneRasterises) {
    backend->Prefetch(red, 32, 32);
    backend->FinishSprites();
    SpriteDraw big = Sprite(red, 45, 80, 80);
    // The natural size decides which raster is wanted, not the size drawn. This asks for 256 while
    // only the 32 pixel raster exists.
    big.naturalW = big.naturalH = 256;
    Show({big});
    EXPECT_TRUE(Near(backend->ReadPixel(45, 80), {255, 0, 0}));
    EXPECT_TRUE(Near(backend->ReadPixel(84, 119), {255, 0, 0}));  // scaled up to the full box
    EXPECT_EQ(backend->PendingSprites(), 1);
    backend->FinishSprites();
    // Nothing may be pending after this frame: the sprite found its own raster and asked for no
    // other.
    Show({big});
    EXPECT_EQ(backend->PendingSprites(), 0);
}

TEST_F(OffscreenRender, PrefetchRasterisesOncePerSizeBucket) {
    struct Case {
        const char* name;
        std::vector<int> sizes;
        int rasters;
    };
    // Sizes are rounded up to a bucket: 40, 50 and 64 share the one that ends at 64, and 65 falls
    // into the next. Above 2048 the size is capped, so 3000 and 5000 ask for the same raster.
    const Case cases[] = {
        {"sameBucket", {40, 50, 64}, 1},
        {"nextBucket", {64, 65}, 2},
        {"cappedAt2048", {3000, 5000}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new back end per case, since rasters made for an earlier case would be counted too.
        auto fresh = CreateOffscreenBackend(W, H);
        for (int size : c.sizes) fresh->Prefetch(red, size, size);
        WaitForRasters(*fresh);
        // Nothing has been uploaded yet, so the rasters that are ready and the sprites that are
        // pending are the same ones.
        EXPECT_EQ(ReadyRasters(*fresh), c.rasters);
        EXPECT_EQ(fresh->PendingSprites(), c.rasters);
    }
}

TEST_F(OffscreenRender, SpriteOnScreenJumpsTheQueueOfPrefetches) {
    // Counted in whole rasters: with the frame's time as the limit, a busy machine spreads one large
    // prefetch over several pumps, and the count then measures the machine, not the queue.
    SetWorkBudget(*backend, 0);
    for (int size = 1024; size <= 2048; size += 64) backend->Prefetch(quads, size, size);
    Show({Sprite(red, 45, 80, 20)});
    // Only rasters already started, or started next to it on another worker, can come first. A pump
    // that uploads nothing (the quiet frames after a prefetch hold prefetched rasters back) counts not.
    int uploads = 0;
    for (int pumps = 0; !Near(backend->ReadPixel(45, 80), {255, 0, 0}) && uploads < 12 && pumps < 100; ++pumps) {
        while (ReadyRasters(*backend) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        size_t bytes = backend->TextureBytes();
        backend->PumpUploads(1);
        if (backend->TextureBytes() > bytes) ++uploads;
        Show({Sprite(red, 45, 80, 20)});
    }
    EXPECT_LE(uploads, RasterThreadsFor(64) + 1);  // one started on each worker (at most three), then it
}

TEST_F(OffscreenRender, PumpUploadsKeepsToItsBudget) {
    SetWorkBudget(*backend, 0);  // the count alone: on a busy machine the frame's time can run out first
    backend->Prefetch(red, 64, 64);
    backend->Prefetch(circle, 64, 64);
    backend->Prefetch(quads, 64, 64);
    Show({Sprite(red, 45, 80, 100)});  // a size no prefetch asked for
    WaitForRasters(*backend);
    ASSERT_EQ(ReadyRasters(*backend), 4);
    // Asked for ahead, as a room being built asks, they wait out the three frames of its arrival;
    // the one a draw asked for comes at once.
    for (int frame = 0; frame < 3; ++frame) backend->PumpUploads(10);
    EXPECT_EQ(ReadyRasters(*backend), 3);
    backend->PumpUploads(1);
    EXPECT_EQ(ReadyRasters(*backend), 2);
    EXPECT_EQ(backend->PendingSprites(), 2);
    backend->PumpUploads(0);
    EXPECT_EQ(backend->PendingSprites(), 2);
    backend->PumpUploads(10);
    EXPECT_EQ(backend->PendingSprites(), 0);
}

// Past the budget, rasters of files no live object uses go, and so does a live file's unused size;
// what is on screen stays. A file that comes back draws its stand-in at once while it rasterises.
TEST_F(OffscreenRender, PastTheBudgetRastersNobodyUsesGoAndComeBackWithoutAGap) {
    // Only red counts as used by a live object. Quads has to survive by being drawn in each frame,
    // and circle has neither reason to stay.
    backend->SetLiveSprites([this] { return std::vector<std::string>{red}; });
    SpriteDraw redLarge = Sprite(red, 45, 80, 60);
    redLarge.naturalW = redLarge.naturalH = 128;  // a second size of the live file
    const std::vector<DrawCommand> onScreen = {Sprite(red, 20, 20, 30), Sprite(quads, 60, 130, 40)};
    std::vector<DrawCommand> first = onScreen;
    first.push_back(redLarge);
    first.push_back(Sprite(circle, 45, 80, 60));
    Show(first);
    backend->FinishSprites();
    size_t everything = backend->TextureBytes();
    // The four rasters by bucket, at 4 bytes a pixel: red at 32 and at 128, quads and circle at
    // 64. That is 25600 pixels, or 102400 bytes.
    EXPECT_GE(everything, (32 * 32 + 128 * 128 + 64 * 64 + 64 * 64) * 4u);

    // With a budget this small the back end is past it in every frame, so what goes depends only
    // on what is in use.
    SetTextureBudget(*backend, 1);
    for (int frame = 0; frame < 300; ++frame) {  // long enough for the others to count as unused
        backend->PumpUploads(3);
        Show(onScreen);
    }
    // At least the large red raster and the circle's must be gone: 65536 + 16384 = 81920 bytes.
    // The + 1 lets a drop of exactly that much pass.
    EXPECT_LT(backend->TextureBytes(), everything - 128 * 128 * 4 - 64 * 64 * 4 + 1);
    EXPECT_EQ(backend->PendingSprites(), 0);  // what stayed on screen kept its rasters

    Show({Sprite(circle, 45, 80, 60)});
    EXPECT_TRUE(Near(backend->ReadPixel(45, 80), {0, 0, 255}, 40));  // the stand-in, in the first frame back
    EXPECT_EQ(backend->PendingSprites(), 1);
    Show({redLarge});
    EXPECT_TRUE(Near(backend->ReadPixel(45, 80), {255, 0, 0}));  // the small size stands in for the large
    EXPECT_EQ(backend->PendingSprites(), 2);
    backend->FinishSprites();
    Show({Sprite(circle, 45, 80, 60), redLarge});
    EXPECT_EQ(backend->PendingSprites(), 0);  // both have their own rasters again

    // Texts count too: past the budget, one not drawn this frame goes at once.
    size_t withoutText = backend->TextureBytes();
    Show({Text("Hello", 0, 16)});
    EXPECT_GT(backend->TextureBytes(), withoutText);
    Show({});
    EXPECT_EQ(backend->TextureBytes(), withoutText);
}

// Past the budget, a sprite drawn moments ago but no longer on show (the room just left) goes well
// before one unused for seconds would; what the last frame drew stays however long the window rests,
// and so does a raster uploaded ahead that has not been drawn yet.
TEST_F(OffscreenRender, PastTheBudgetWhatLeftTheScreenGoesAndWhatShowsOrIsComingStays) {
    SpriteDraw left = Sprite(red, 45, 80, 60);
    left.naturalW = left.naturalH = 128;
    const std::vector<DrawCommand> onScreen = {Sprite(circle, 20, 20, 30)};
    std::vector<DrawCommand> both = onScreen;
    both.push_back(left);
    Show(both);
    backend->Prefetch(quads, 64, 64);
    backend->FinishSprites();
    Show(both);
    const size_t everything = backend->TextureBytes();

    SetTextureBudget(*backend, 1);
    for (int frame = 0; frame < 80; ++frame) {  // under a second and a half at 60 frames
        backend->PumpUploads(3);
        Show(onScreen);
    }
    EXPECT_LE(backend->TextureBytes(), everything - 128 * 128 * 4);
    const std::vector<DrawCommand> withComing = {Sprite(circle, 20, 20, 30), Sprite(quads, 60, 130, 40)};
    Show(withComing);
    EXPECT_EQ(backend->PendingSprites(), 0);
    EXPECT_TRUE(Near(backend->ReadPixel(50, 120), {255, 0, 0}));
    for (int frame = 0; frame < 300; ++frame) backend->PumpUploads(3);  // at rest: nothing drawn
    Show(withComing);
    EXPECT_EQ(backend->PendingSprites(), 0);
    EXPECT_TRUE(Near(backend->ReadPixel(20, 20), {0, 0, 255}));
    EXPECT_TRUE(Near(backend->ReadPixel(50, 120), {255, 0, 0}));
    Show({left});
    EXPECT_EQ(backend->PendingSprites(), 1);  // asked for again, its stand-in drawn meanwhile
}

// With the frame's time spent at once, every frame still copies one band of 64 rows of a raster and
// renders one text, so the work spreads over frames and ends; FinishSprites still does it all in one go.
// Finished rasters waiting for their upload are bounded (4 MiB on a small screen): the workers wait
// for the main thread to take some, and FinishSprites still gets every one in.
TEST_F(OffscreenRender, FinishedRastersWaitInABoundedSet) {
    for (int size = 512; size <= 736; size += 32) backend->Prefetch(quads, size, size);  // 1-2 MiB each
    WaitForRasters(*backend);
    EXPECT_LT(ReadyRasters(*backend), 8);
    EXPECT_GE(ReadyRasters(*backend), 2);
    EXPECT_EQ(backend->PendingSprites(), 8);
    backend->FinishSprites();
    EXPECT_EQ(backend->PendingSprites(), 0);
    SpriteDraw s = Sprite(quads, 45, 80, 60);
    s.naturalW = s.naturalH = 736;
    Show({s});
    EXPECT_TRUE(Near(backend->ReadPixel(30, 65), {255, 0, 0}));
}

// A main thread running ahead of the workers asks for room after room: what rooms already left asked
// for is dropped unmade, queued or finished, and what live objects still use is made. A dropped file
// asked for again comes back.
TEST_F(OffscreenRender, RastersAskedForByRoomsLeftBehindAreDroppedUnmade) {
    std::vector<std::string> live = {quads, red};
    backend->SetLiveSprites([&] { return live; });
    for (int size = 512; size <= 736; size += 32) backend->Prefetch(quads, size, size);  // past the finished set's bound
    backend->Prefetch(red, 64, 64);
    WaitForRasters(*backend);  // the workers wait for the main thread, most of the room still queued
    live = {red, circle};      // the next room, with the first one gone
    for (int frame = 0; frame < 4; ++frame) backend->PumpUploads(0);
    backend->Prefetch(circle, 64, 64);
    backend->FinishSprites();
    EXPECT_EQ(backend->PendingSprites(), 0);
    EXPECT_TRUE(backend->HasSprite(red));
    EXPECT_TRUE(backend->HasSprite(circle));
    EXPECT_FALSE(backend->HasSprite(quads));
    EXPECT_LT(backend->TextureBytes(), 512u * 512 * 4);

    live = {quads};  // the room comes back
    SpriteDraw s = Sprite(quads, 45, 80, 60);
    s.naturalW = s.naturalH = 736;
    Show({s});
    EXPECT_EQ(backend->PendingSprites(), 1);
    backend->FinishSprites();
    Show({s});
    EXPECT_TRUE(Near(backend->ReadPixel(30, 65), {255, 0, 0}));
    EXPECT_TRUE(Near(backend->ReadPixel(60, 95), {255, 255, 255}));
}

TEST_F(OffscreenRender, CappedWorkSpreadsOverFramesAndFinishSpritesDoesItAll) {
    SetWorkBudget(*backend, 1e-9);
    for (int size = 32; size <= 256; size += 32) backend->Prefetch(quads, size, size);
    WaitForRasters(*backend);
    ASSERT_EQ(ReadyRasters(*backend), 8);
    int frames = 0;
    for (int pending = backend->PendingSprites(); pending > 0 && frames < 100; ++frames) {
        backend->PumpUploads(100);
        int now = backend->PendingSprites();
        EXPECT_GE(now, pending - 1) << "one raster at most per frame";
        pending = now;
    }
    // Each raster's texture is made in a frame of its own, then its rows are copied a band a frame.
    // The first three frames wait: prefetched rasters stay out of a room's arrival.
    EXPECT_EQ(frames, 3 + 8 + 1 + 1 + 2 + 2 + 3 + 3 + 4 + 4) << "a texture or a band of rows per frame: 32..256 rows tall";

    const std::vector<DrawCommand> labels = {Text("One", 0, 14), Text("Two", 0, 14), Text("Three", 0, 14)};
    std::vector<DrawCommand> spread = labels;
    for (size_t i = 0; i < spread.size(); ++i) std::get<TextDraw>(spread[i]).y = 30.0f + 50 * i;
    auto inkedRows = [&] {
        int rows = 0;
        for (int band = 0; band < 3; ++band) {
            bool any = false;
            for (int y = 20 + 50 * band; y < 40 + 50 * band && !any; ++y)
                for (int x = 0; x < W && !any; ++x) any = backend->ReadPixel(x, y) != 0x000000FFu;
            rows += any;
        }
        return rows;
    };
    for (int frame = 1; frame <= 3; ++frame) {
        Show(spread);
        EXPECT_EQ(inkedRows(), frame);
        // An unchanged list is drawn again only while a text still waits for its turn.
        EXPECT_EQ(backend->NeedsRedraw(), frame < 3) << "frame " << frame;
    }
    // A zoom asks for new sizes: those waiting their turn draw from the size they had.
    auto resized = [&](float px) {
        std::vector<DrawCommand> out = spread;
        for (auto& c : out) std::get<TextDraw>(c).pixelSize = px;
        return out;
    };
    Show(resized(17));
    EXPECT_EQ(inkedRows(), 3);
    backend->FinishSprites();
    Show(resized(20));
    EXPECT_EQ(inkedRows(), 3);
}

// A label zoomed through every size on its way opens a face per size; only the recent ones stay open,
// and the label still draws at the size it ends on.
// A label a zoom carries off the frame is not rendered at the ever larger sizes it passes through
// there; once it is back in view it renders at its size again.
TEST_F(OffscreenRender, ALabelZoomedOffTheFrameRendersNoNewSizes) {
    backend->FinishSprites();
    TextDraw label = Text("Zoom, zoom and zoom", 0, 12, 1);  // right-aligned: its far end reaches towards the frame
    Show({label});
    size_t shown = backend->TextureBytes();
    ASSERT_GT(shown, 0u);
    for (TextDraw far : {label, label, label}) {
        far.y = 40.0f * H;
        far.pixelSize = 300;
        Show({far});
        far.x = -100.0f * W;
        far.y = H / 2.0f;
        Show({far});
    }
    EXPECT_LT(backend->TextureBytes(), shown + 64 * 1024) << "a label off the frame rendered at 300 px";

    label.pixelSize = 40;
    Show({label});
    EXPECT_GT(backend->TextureBytes(), shown + 4 * 1024);
    EXPECT_GT(FindInk(*backend, 0x000000FFu).count, 100);
}

// A label zoomed through every size on its way opens a face per size; only the recent ones stay open,
// and the label still draws at the size it ends on.
TEST_F(OffscreenRender, AZoomedLabelKeepsOnlyRecentFontSizesOpen) {
    backend->FinishSprites();  // no time cap: every size renders in its own frame
    // A hundred sizes, 8 to 107, each in its own frame, which is far more than the 32 fonts that
    // may stay open.
    for (int px = 8; px < 108; ++px) Show({Text("Zoom", 0, static_cast<float>(px))});
    EXPECT_LE(OpenFonts(*backend), 32);
    EXPECT_GT(OpenFonts(*backend), 0);
    int inked = 0;
    // The text is centred on this row, so scanning it alone is enough to find the label.
    for (int x = 0; x < W; ++x) inked += backend->ReadPixel(x, H / 2) != 0x000000FFu;
    EXPECT_GT(inked, 0);
}

TEST(RasterThreads, LeaveACoreToTheMainThread) {
    // Pairs of cores and raster threads: one fewer than the cores, but at least 1 and at most 3.
    // Two cores give 1, four give 3, and sixteen still give 3.
    const int cases[][2] = {{1, 1}, {2, 1}, {3, 2}, {4, 3}, {16, 3}};
    for (auto& c : cases) EXPECT_EQ(RasterThreadsFor(c[0]), c[1]) << c[0] << " cores";
}

TEST(ShrinkPixels, AveragesByCoverageWithColourWeightedByAlpha) {
    // These pixels have alpha in the top byte, unlike the ones ReadPixel returns, where it is in
    // the lowest.
    std::vector<uint32_t> src(64 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) src[y * 64 + x] = x < 32 ? 0xFFFF0000u : 0;  // opaque red | clear black
    struct Case {
        int maxSide, w, h;
        std::vector<uint32_t> pixels;
    };
    // At a longest side of 2 each result pixel covers a 32 by 32 block of one colour. At 1 the
    // height of half a pixel becomes 1, and a single pixel covers both halves: alpha is 255 / 2,
    // rounded to 0x80, while red stays 0xFF because clear pixels have no weight in the colour.
    const Case cases[] = {
        {2, 2, 1, {0xFFFF0000u, 0}},
        {1, 1, 1, {0x80FF0000u}},  // half covered, and still pure red
        {100, 64, 32, src},        // never larger than it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxSide);
        int w = 0, h = 0;
        EXPECT_EQ(ShrinkPixels(src.data(), 64, 32, 64, c.maxSide, &w, &h), c.pixels);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST_F(OffscreenRender, MissingAndBrokenFilesAreReportedOnceAndSkipped) {
    ::testing::internal::CaptureStderr();
    for (int frame = 0; frame < 5; ++frame) {
        SpriteDraw grown = Sprite(broken, 45, 80, 30);
        // The sizes are 30, 70, 110, 150 and 190. Each one asks for a raster not tried before, so
        // only a memory kept per file, not per size, holds the report to one line.
        grown.naturalW = grown.naturalH = 30 + 40 * frame;  // a new bucket each frame
        Show({Sprite(missing, 45, 80, 30), grown, Sprite(red, 10, 10, 10)});
        backend->FinishSprites();
    }
    std::string log = ::testing::internal::GetCapturedStderr();
    auto occurrences = [&log](const std::string& what) {
        int n = 0;
        // Searching on from the character after each match finds every later mention too.
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(occurrences("missing.svg"), 1) << log;
    EXPECT_EQ(occurrences("broken.svg"), 1) << log;
    // A raster that failed must not count as pending, or the back end would look busy for ever.
    EXPECT_EQ(backend->PendingSprites(), 0);
    EXPECT_TRUE(Near(backend->ReadPixel(10, 10), {255, 0, 0}));  // good sprites still draw
}

TEST_F(OffscreenRender, TextInEveryLanguageDraws) {
    for (const char* text : {"Hello", "Привет", "Grüße", "你好"}) {
        SCOPED_TRACE(text);
        Show({Text(text, 80, 20)});
        // The corner pixel serves as the background, as the text box begins at x 5.
        Ink ink = FindInk(*backend, backend->ReadPixel(0, 0));
        EXPECT_GT(ink.count, 30);
        // Untinted text is white, so a well covered stroke has to come out bright.
        EXPECT_GT(ink.brightest.r, 200);
    }
}

TEST_F(OffscreenRender, TextAlignsWrapsTurnsAndTints) {
    struct AlignCase {
        int align;
        float minCentre, maxCentre;
    };
    // Box spans x 5..85.
    for (const AlignCase& c : {AlignCase{-1, 5, 30}, AlignCase{0, 41, 49}, AlignCase{1, 60, 85}}) {
        SCOPED_TRACE(c.align);
        Show({Text("Hi", 80, 20, c.align)});
        Ink ink = FindInk(*backend, backend->ReadPixel(0, 0));
        EXPECT_GE(ink.minX, 5);
        EXPECT_LE(ink.maxX, 85);
        EXPECT_GE(ink.CentreX(), c.minCentre);
        EXPECT_LE(ink.CentreX(), c.maxCentre);
    }

    // A width of 0 keeps the text on one line, which gives the height to measure the wrapped
    // version against.
    Show({Text("one two three four", 0, 14)});
    Ink line = FindInk(*backend, backend->ReadPixel(0, 0));
    Show({Text("one two three four", 50, 14)});
    Ink wrapped = FindInk(*backend, backend->ReadPixel(0, 0));
    // The box is 50 wide; two more pixels are allowed for glyph edges.
    EXPECT_LE(wrapped.Width(), 52);
    EXPECT_GT(wrapped.Height(), line.Height() * 2);

    TextDraw turned = Text("Hello", 0, 20);
    turned.angle = 90;
    turned.color = Rgba{1, 0, 0, 1};
    Show({turned});
    Ink ink = FindInk(*backend, backend->ReadPixel(0, 0));
    // A short word is wider than it is tall, so after a quarter turn the ink has to be taller than
    // it is wide.
    EXPECT_GT(ink.Height(), ink.Width());
    EXPECT_GT(ink.brightest.r, 200);
    // White text would have green as bright as red, so a low green shows that the tint was
    // applied.
    EXPECT_LT(ink.brightest.g, 40);
}

TEST_F(OffscreenRender, SavePngWritesThePresentedFrame) {
    Show({RectDraw{0, 0, 10, 10, Rgba{1, 0, 0, 1}, true, {}}});
    std::string path = (dir / "frame.png").string();
    ASSERT_TRUE(backend->SavePng(path));
    EXPECT_EQ(PngSize(path), std::make_pair(W, H));

    // The reason goes back to the caller, who tells it once; the backend prints nothing of its own.
    ::testing::internal::CaptureStderr();
    std::string why;
    // The parent directory does not exist, so the file cannot be opened.
    EXPECT_FALSE(backend->SavePng((dir / "no_such_dir" / "frame.png").string(), &why));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(why.empty());
    // A read outside the frame gives 0, which cannot be mistaken for opaque black, since that has
    // an alpha of 255.
    EXPECT_EQ(backend->ReadPixel(-1, 0), 0u);
    EXPECT_EQ(backend->ReadPixel(0, H), 0u);
}

TEST_F(OffscreenRender, BackEndsComeAndGoWithWorkInFlight) {
    for (int i = 0; i < 4; ++i) {
        // Two back ends live at once and are created anew in each round, so destroying one must
        // not take away anything the other or a later one needs.
        auto a = CreateOffscreenBackend(W, H);
        auto b = CreateOffscreenBackend(W / 2, H / 2);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Sixteen sizes per round, so that work is likely still queued when the back end goes.
        for (int size = 32; size <= 512; size += 32) a->Prefetch(quads, size, size);
        DrawList list;
        list.commands = {Sprite(red, 20, 20, 20), Text("Hello", 0, 16)};
        a->Present(list);
        b->Present(list);
    }  // destroyed while the workers still have jobs
    // Sizes that cannot be drawn give a null pointer: no width, a pixel scale of 0, and 9000
    // logical pixels that would become 18000 at scale 2.
    EXPECT_EQ(CreateOffscreenBackend(0, 10), nullptr);
    EXPECT_EQ(CreateOffscreenBackend(W, H, 0), nullptr);
    EXPECT_EQ(CreateOffscreenBackend(9000, 10, 2), nullptr);
}

// At a pixel scale the back end keeps logical coordinates and makes every pixel that much larger.
TEST_F(OffscreenRender, PixelScaleDrawsTheLogicalFrameLarger) {
    auto sharp = CreateOffscreenBackend(W, H, 2);
    ASSERT_NE(sharp, nullptr);
    EXPECT_EQ(sharp->Width(), W);
    EXPECT_EQ(sharp->Height(), H);
    DrawList list;
    list.clear = BLACK;
    list.commands = {Sprite(red, 45, 80, 40), RectDraw{0, 150, 10, 10, Rgba{0, 0, 1, 1}, true, {}}};
    // The first frame only asks for the raster, and the second one draws it.
    sharp->Present(list);
    sharp->FinishSprites();
    sharp->Present(list);
    EXPECT_TRUE(Near(sharp->ReadPixel(45, 80), {255, 0, 0}));
    // In logical pixels the sprite covers x 25 to 65, so 26 is inside and 24 outside. Coordinates
    // taken as output pixels would miss both.
    EXPECT_TRUE(Near(sharp->ReadPixel(26, 80), {255, 0, 0}));
    EXPECT_TRUE(Near(sharp->ReadPixel(24, 80), {0, 0, 0}));
    EXPECT_TRUE(Near(sharp->ReadPixel(5, 155), {0, 0, 255}));
    // At scale 2 the 40 pixel sprite needs 80 pixels a side, 25600 bytes at least. A raster at
    // logical size would fit the 64 bucket and take only 16384.
    EXPECT_GE(sharp->TextureBytes(), 80 * 80 * 4u);  // rastered at output pixels, not logical
    std::string path = (dir / "sharp.png").string();
    ASSERT_TRUE(sharp->SavePng(path));
    EXPECT_EQ(PngSize(path), std::make_pair(2 * W, 2 * H));
}

// Either the window opens and shows what the offscreen back end shows, or it says why in one line.
TEST_F(OffscreenRender, WindowMatchesOffscreenOrSaysWhyNot) {
    DrawList list;
    list.clear = Rgba{0.2f, 0.4f, 0.6f, 1};
    list.commands = {RectDraw{10, 10, 30, 30, Rgba{1, 0, 0, 1}, true, {}}, Sprite(circle, 45, 100, 40)};
    backend->Prefetch(circle, 40, 40);
    backend->FinishSprites();
    backend->Present(list);

    const char* saved = std::getenv("SDL_VIDEODRIVER");
    // The value is copied because setenv may invalidate the pointer getenv returned.
    std::string previous = saved ? saved : "";
    // The working driver comes round again after the bad name, so a failed start must not spoil a
    // later one.
    for (const char* driver : {"dummy", "no-such-driver", "dummy"}) {
        SCOPED_TRACE(driver);
        setenv("SDL_VIDEODRIVER", driver, 1);
        std::string error;
        WindowOptions options;
        options.width = W;
        options.height = H;
        auto window = CreateWindowBackend(options, &error);
        // A machine may be unable to open a window, so failing is accepted as long as a reason
        // comes with it. The reason must fit on one line.
        if (!window) {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error.find('\n'), std::string::npos);
            continue;
        }
        EXPECT_EQ(window->Width(), W);
        EXPECT_EQ(window->Height(), H);
        window->Prefetch(circle, 40, 40);
        window->FinishSprites();
        window->Present(list);
        // The four probes are the clear colour, the middle of the red square, the centre of the
        // circle and the background below it.
        for (auto [x, y] : {std::pair{2, 2}, {20, 20}, {45, 100}, {45, 150}})
            EXPECT_TRUE(Near(window->ReadPixel(x, y), ToRgb(backend->ReadPixel(x, y)), 8)) << x << "," << y;
        PlatformInput input;
        window->PollInput(input);
        EXPECT_TRUE(input.touches.empty());
        EXPECT_TRUE(window->SavePng((dir / "window.png").string()));
    }
    // The environment belongs to the whole process, so it is put back for the tests that follow. A
    // variable that was not set is removed, not left empty.
    if (saved)
        setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

// ---- input bookkeeping ----

struct PointerCase {
    const char* name;
    std::function<void(PointerTracker&)> events;
    std::vector<RawTouch> frame, nextFrame;
};

void ExpectTouches(const std::vector<RawTouch>& got, const std::vector<RawTouch>& want) {
    // Fatal, so that the loop below never indexes past the shorter list. The order of the touches
    // counts as well as their values.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].id, want[i].id) << i;
        EXPECT_EQ(got[i].down, want[i].down) << i;
        EXPECT_FLOAT_EQ(got[i].x, want[i].x) << i;
        EXPECT_FLOAT_EQ(got[i].y, want[i].y) << i;
    }
}

TEST(PointerTracker, FrameHoldsPointersDownAndThoseJustReleased) {
    // A touch is written as id, x, y and whether it is down. Releases come before the pointers
    // still held, whichever was pressed first, and each release is reported in one frame only.
    // That order lets id 0 appear twice in a frame when it is lifted and pressed again: its end is
    // read first, then its new beginning.
    const PointerCase cases[] = {
        {"pressStaysReported", [](PointerTracker& p) { p.Down(0, 1, 2); }, {{0, 1, 2, true}}, {{0, 1, 2, true}}},
        {"moveUpdatesPosition",
         [](PointerTracker& p) {
             p.Down(0, 1, 2);
             p.Move(0, 5, 6);
         },
         {{0, 5, 6, true}},
         {{0, 5, 6, true}}},
        {"moveWithoutPressIgnored", [](PointerTracker& p) { p.Move(0, 5, 6); }, {}, {}},
        {"tapWithinOneFrame",
         [](PointerTracker& p) {
             p.Down(3, 1, 1);
             // The release position replaces the press position, so the tap is reported at (2, 2)
             // and not at (1, 1).
             p.Up(3, 2, 2);
         },
         {{3, 2, 2, false}},
         {}},
        {"secondFingerLifts",
         [](PointerTracker& p) {
             p.Down(1, 1, 1);
             p.Down(2, 9, 9);
             p.Up(2, 8, 8);
         },
         {{2, 8, 8, false}, {1, 1, 1, true}},
         {{1, 1, 1, true}}},
        {"liftAndPressAgainReadsAsEndThenBegin",
         [](PointerTracker& p) {
             p.Down(0, 1, 1);
             p.Up(0, 1, 1);
             p.Down(0, 4, 4);
         },
         {{0, 1, 1, false}, {0, 4, 4, true}},
         {{0, 4, 4, true}}},
        {"focusLossReleasesAll",
         [](PointerTracker& p) {
             p.Down(0, 1, 1);
             p.Down(5, 2, 2);
             // No release position is given here, so each pointer ends where it was last seen.
             p.ReleaseAll();
         },
         {{0, 1, 1, false}, {5, 2, 2, false}},
         {}},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.name);
        PointerTracker tracker;
        std::vector<RawTouch> touches{{7, 0, 0, true}};  // stale content must not survive
        c.events(tracker);
        // Collect replaces what the vector held and then forgets the releases it has just
        // reported, which is why the second call gives a different list.
        tracker.Collect(touches);
        ExpectTouches(touches, c.frame);
        tracker.Collect(touches);
        ExpectTouches(touches, c.nextFrame);
    }
}

TEST(TiltKeys, ArrowsTiltAndRestLeavesTheSensorReading) {
    struct Case {
        TiltKeys keys;
        bool applied;
        float x, y, z;
    };
    // One key pair tilts x and the other y, by 0.6 each way, and z then goes to -0.8, which keeps
    // a tilt along one axis at length 1. Opposite keys cancel out to lying flat, (0, 0, -1), but
    // still count as applied and override the sensor. Only with no key held does the call return
    // false and leave the input alone.
    const Case cases[] = {
        {{}, false, 0.3f, 0.2f, -0.9f},  // the accelerometer's values stay
        {{true, false, false, false}, true, -0.6f, 0, -0.8f},
        {{false, true, false, false}, true, 0.6f, 0, -0.8f},
        {{false, false, true, false}, true, 0, 0.6f, -0.8f},
        {{false, false, false, true}, true, 0, -0.6f, -0.8f},
        {{false, true, true, false}, true, 0.6f, 0.6f, -0.8f},
        {{true, true, false, false}, true, 0, 0, -1},
    };
    for (const Case& c : cases) {
        PlatformInput input;
        // The sensor values differ from every result the keys can give, so a component that was
        // not overwritten shows up.
        input.tiltX = 0.3f;
        input.tiltY = 0.2f;
        input.tiltZ = -0.9f;
        EXPECT_EQ(ApplyTiltKeys(c.keys, input), c.applied);
        EXPECT_FLOAT_EQ(input.tiltX, c.x);
        EXPECT_FLOAT_EQ(input.tiltY, c.y);
        EXPECT_FLOAT_EQ(input.tiltZ, c.z);
    }
}

}  // namespace
}  // namespace lumi
