// Physics bodies stepped in the frame, particles, the debug overlay, clip rectangles, and which links
// may be opened.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/debug_overlay.h"
#include "engine/render/particles.h"
#include "engine/render/rect_mask.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "engine/templates/template.h"

namespace lumi {
namespace {

// Drives the engine without a window, one feature a test, and checks what comes out: log lines,
// transforms, draw lists or a pixel. An engine given null for its back end still steps frames and
// yields draw lists through BuildDrawList, while the overlay test needs an offscreen back end
// because it reads a pixel. The log sink and the sprite request hook outlive a single call, so a
// test that replaces one with a lambda over its own locals puts it back before those locals go.
TEST(OpenUrl, OnlyTheSchemesTheGameLinksToReachTheSystem) {
    struct Case {
        std::string url;
        bool opens;
    };
    // The last URL is 20 characters of address plus kMaxUrlLength more, so it is over the limit by
    // 20. The upper-case scheme must open as the lower-case one does, and a scheme with nothing
    // after it or an empty host is refused.
    const Case cases[] = {
        {"https://example.org/page?x=1", true},
        {"HTTP://example.org", true},
        {"market://details?id=com.lumivale.escape&referrer=utm_source%3DRateApplicationButton", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>hi</b>", false},
        {"smb://host/share", false},
        {"--help", false},
        {"https:///no-host", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n", false},
        {"market:", false},
        {"https://example.org/" + std::string(Engine::kMaxUrlLength, 'a'), false},
    };
    Engine engine{EngineConfig{}, nullptr, nullptr};
    std::vector<std::string> opened, warnings;
    engine.onOpenUrl = [&](const std::string& url) { opened.push_back(url); };
    SetLogSink([&](LogLevel level, const std::string& text) {
        if (level == LogLevel::Warning) warnings.push_back(text);
    });
    for (const Case& c : cases) {
        // Cut to 60 characters so that a failure on the overlong URL does not flood the output.
        SCOPED_TRACE(c.url.substr(0, 60));
        opened.clear();
        warnings.clear();
        EXPECT_EQ(engine.OpenURL(c.url), c.opens);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        // Each refusal gives exactly one warning, and an opened link gives none.
        EXPECT_EQ(warnings.size(), c.opens ? 0u : 1u);
        for (auto& w : warnings) EXPECT_LT(w.size(), 200u) << "a refused URL is quoted in part only";
    }
    // The sink writes to the local warnings vector, so it must go before the vector does.
    SetLogSink(nullptr);
}

// On a system where nothing opens the store's app link, its web page for the same app opens instead;
// a link nothing opens at all is told once.
TEST(OpenUrl, AStoreLinkNothingOpensFallsBackToItsWebPageAndAFailureIsToldOnce) {
    const std::string app = "market://details?id=com.lumivale.escape&referrer=utm_source%3DRateApplicationButton";
    const std::string web = "https://play.google.com/store/apps/details?id=com.lumivale.escape&referrer=utm_source%3DRateApplicationButton";
    struct Case {
        const char* name;
        std::string url;
        bool appOpens, webOpens;
        // The addresses in the order they are tried: the web page follows only after the app link
        // has failed.
        std::vector<std::string> tried;
        bool opened;
    } cases[] = {
        {"a phone", app, true, true, {app}, true},
        {"a desktop", app, false, true, {app, web}, true},
        {"no opener at all", app, false, false, {app, web}, false},
        {"a web link nothing opens", "https://example.org/terms", false, false, {"https://example.org/terms"}, false},
    };
    Engine engine{EngineConfig{}, nullptr, nullptr};
    std::vector<std::string> tried, warnings;
    SetLogSink([&](LogLevel level, const std::string& text) {
        if (level == LogLevel::Warning) warnings.push_back(text);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tried.clear();
        warnings.clear();
        // Set again for each case because the lambda reads that case's flags through c.
        engine.systemOpener = [&](const std::string& url, std::string* why) {
            tried.push_back(url);
            *why = "no application for it";
            // rfind with position 0 is a starts-with test, so the app link answers with appOpens
            // and any other address with webOpens.
            return url.rfind("market:", 0) == 0 ? c.appOpens : c.webOpens;
        };
        EXPECT_EQ(engine.OpenURL(c.url), c.opened);
        EXPECT_EQ(tried, c.tried);
        // With no opener at all two addresses fail, yet one warning is expected, since the call as
        // a whole failed once.
        EXPECT_EQ(warnings.size(), c.opened ? 0u : 1u);
    }
    // A store search is not an app's details page and has no web page to fall back to.
    EXPECT_EQ(Engine::StoreWebPage("market://search?q=x"), "");
    SetLogSink(nullptr);
}

TEST(Rigidbody, ADynamicBoxFallsOntoAStaticFloorAndRests) {
    Engine engine({}, nullptr, nullptr);
    Scene& s = engine.scene();
    GameObject* floor = s.CreateObject("Floor");
    floor->transform().SetPosition({0, -2, 0});
    // The size is the full extent, not the half: the floor at y -2 and 1 high has its top at -2 +
    // 0.5 = -1.5.
    floor->AddComponent<Collider2D>()->size = {10, 1};
    floor->AddComponent<Rigidbody2D>()->SetBodyType(BodyType::Static);
    GameObject* box = s.CreateObject("Box");
    box->transform().SetPosition({0, 3, 0});
    box->AddComponent<Collider2D>()->size = {1, 1};
    // No body type is set here, so the test also relies on a new body being dynamic.
    box->AddComponent<Rigidbody2D>();
    // At 60 steps a second this is 4 seconds, time to fall the 4 units from y 3 to -1 and settle.
    for (int i = 0; i < 240; ++i) engine.Frame(Time::kFixedStep);
    // Floor top at -1.5, the box's half height 0.5.
    EXPECT_NEAR(box->transform().position().y, -1.0f, 0.05f);
    // The tighter tolerance shows that neither gravity nor the landing box moves a static body.
    EXPECT_NEAR(floor->transform().position().y, -2.0f, 1e-4f);
}

TEST(Particles, EmitAtTheirRateAndDieAtTheEndOfTheirLife) {
    Engine engine({}, nullptr, nullptr);
    GameObject* o = engine.scene().CreateObject("Sparks");
    auto* p = o->AddComponent<ParticleEmitter>();
    p->rate = 30;
    p->lifetime = 0.5f;
    for (int i = 0; i < 30; ++i) engine.Frame(Time::kFixedStep);  // 0.5 s: about 15 alive
    // 30 a second times a life of 0.5 s gives 15; the tolerance of 2 absorbs a birth or death
    // falling on a step's edge.
    EXPECT_NEAR(static_cast<int>(p->particles().size()), 15, 2);
    // Stops new particles only; those already out live on to their end.
    p->emitting = false;
    // 40 steps are about 0.67 s, longer than the 0.5 s life, so even the youngest particle has
    // died.
    for (int i = 0; i < 40; ++i) engine.Frame(Time::kFixedStep);
    EXPECT_TRUE(p->particles().empty());
}

TEST(DebugOverlay, ShapesJoinTheFrameAndAButtonSeesATouchGoingDown) {
    Engine engine({}, CreateOffscreenBackend(90, 160), nullptr);
    // Touch 0 at (20, 20), held down. It must be injected before Frame, which reads the input the
    // buttons then see.
    engine.injected().touches.push_back({0, 20, 20, true});
    engine.Frame(Time::kFixedStep);  // the touch begins this frame
    // This button covers x 10 to 40 and y 10 to 30, so the touch is inside; the next one starts at
    // x 50, y 100 and misses it.
    EXPECT_TRUE(DebugOverlay::Button(10, 10, 30, 20, "go"));
    EXPECT_FALSE(DebugOverlay::Button(50, 100, 30, 20, "no"));
    DebugOverlay::Box(0, 0, 5, 5, {1, 0, 0, 1});
    engine.Draw();
    // Pixels read as RGBA with red in the top byte, so this is opaque red; (2, 2) lies inside the
    // 5 by 5 box.
    EXPECT_EQ(engine.render()->ReadPixel(2, 2), 0xFF0000FFu);
    // The two buttons and the box add five commands in all. Drawing again without calling them
    // must give a list shorter by those five.
    size_t n = engine.lastDrawList().commands.size();
    engine.Draw();
    EXPECT_EQ(engine.lastDrawList().commands.size(), n - 5);  // the overlay lasts one picture
}

TEST(RectMask, ClipsItsTreeToTheFramesRectangleWhereverTheFrameMoves) {
    Engine engine({}, nullptr, nullptr);
    Scene& s = engine.scene();
    const Camera& cam = engine.worldCamera();
    GameObject* doorway = s.CreateObject("Doorway");
    GameObject* behind = s.CreateObject("Behind");
    // The masked tree sits 5 units deeper than the doorway, so a clip worked out from the mask's
    // own object instead of its frame would come out wrong.
    behind->transform().SetPosition({0, 0, 5});
    GameObject* picture = s.CreateObject("Picture", behind);
    picture->AddComponent<SpriteRenderer>()->sprite = "arrow";  // any drawing the game ships
    auto* mask = behind->AddComponent<RectMask>();
    mask->frame = doorway;
    mask->size = {2, 3};
    mask->offset = {0, 0.5f};
    // Gives the clip of the first sprite in the list, or no value when no sprite is drawn. That
    // keeps "drawn without a clip" (on is false) apart from "not drawn at all".
    auto clipOf = [&] {
        DrawList list;
        BuildDrawList(s, cam, engine.uiCamera(), list);
        for (auto& c : list.commands)
            if (auto* d = std::get_if<SpriteDraw>(&c)) return std::optional<Clip>(d->clip);
        return std::optional<Clip>();
    };
    // The doorway's corners on screen (y down), as the canvas clips.
    auto expected = [&](Vec3 at) {
        // Size 2 by 3 with offset 0.5 up spans x from -1 to 1 and y from 0.5 - 1.5 = -1 to 0.5 +
        // 1.5 = 2 around the frame.
        Vec3 lo = cam.WorldToScreenPoint({at.x - 1, at.y - 1, at.z}), hi = cam.WorldToScreenPoint({at.x + 1, at.y + 2, at.z});
        // Screen points count y from the bottom and clips from the top, so the clip's top edge is
        // the pixel height minus the upper corner's y.
        return Clip{true, lo.x, cam.pixelHeight() - hi.y, hi.x - lo.x, hi.y - lo.y};
    };
    // The second place differs on all three axes, so a rectangle kept from the first pass would
    // fail.
    for (Vec3 at : {Vec3{0, 0, 0}, Vec3{1, -2, -3}}) {
        doorway->transform().SetPosition(at);
        auto clip = clipOf();
        ASSERT_TRUE(clip && clip->on);
        Clip want = expected(at);
        EXPECT_NEAR(clip->x, want.x, 0.5f);
        EXPECT_NEAR(clip->y, want.y, 0.5f);
        EXPECT_NEAR(clip->w, want.w, 0.5f);
        EXPECT_NEAR(clip->h, want.h, 0.5f);
    }
    mask->SetEnabled(false);
    auto whole = clipOf();
    // With the mask off the sprite must still be drawn, only without a clip.
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->on);
    mask->SetEnabled(true);
    doorway->transform().SetPosition({0, 0, cam.z() - 1});  // behind the camera: nothing shows through it
    // No sprite command at all is expected here, rather than one with an empty clip.
    EXPECT_FALSE(clipOf());
}

}  // namespace
}  // namespace lumi

namespace lumi {

// A picture switched at run time: rasterising starts at the switch, the old picture stays up until the
// new one is ready, and a name with no drawing is reported with the object and changes nothing.
TEST(SpriteSwitch, TheOldPictureStaysUntilTheNewOneIsRasterisedAndAMissingNameIsReported) {
    Engine engine({}, nullptr, nullptr);
    Scene& s = engine.scene();
    GameObject* room = s.CreateObject("Door091");
    GameObject* lamp = s.CreateObject("Lamp", room);
    auto* sprite = lamp->AddComponent<SpriteRenderer>();
    sprite->sprite = "door";  // drawings the game ships
    TemplateLibrary& lib = TemplateLibrary::Get();
    const std::string door = lib.SpriteFile("", "door"), arrow = lib.SpriteFile("", "arrow");
    // Both drawings must exist, or the switch below would test the missing-name path instead.
    ASSERT_FALSE(door.empty() || arrow.empty());

    // Stands in for the back end's finished rasters: a file counts as ready once it is in this
    // set, so the test decides when rasterising ends.
    std::set<std::string> rasterised{door};
    SpriteReady ready = [&](const std::string& f) { return rasterised.count(f) > 0; };
    auto shown = [&] {
        DrawList list;
        BuildDrawList(s, engine.worldCamera(), engine.uiCamera(), list, ready);
        // A sprite that waits for its raster is listed with alpha 0, so the list tells being asked
        // for apart from being seen.
        std::vector<std::pair<std::string, bool>> out;  // file, seen
        for (auto& c : list.commands)
            if (auto* d = std::get_if<SpriteDraw>(&c)) out.push_back({d->file, d->color.a > 0});
        return out;
    };
    auto drawn = [&] { return SpriteDrawn(lamp, engine.worldCamera(), engine.uiCamera(), ready); };
    using Shown = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(shown(), (Shown{{door, true}}));
    EXPECT_TRUE(drawn());

    std::vector<std::string> asked;
    // The hook is swapped around SetSprite alone, so asked holds just what the switch itself
    // requested.
    auto engineHook = lib.onSpritesNeeded;
    lib.onSpritesNeeded = [&](const std::string& file, Vec2) { asked.push_back(file); };
    sprite->SetSprite("arrow");
    lib.onSpritesNeeded = engineHook;
    EXPECT_EQ(asked, std::vector<std::string>{arrow});
    EXPECT_EQ(sprite->sprite, "arrow");
    EXPECT_EQ(shown(), (Shown{{arrow, false}, {door, true}})) << "the new drawing is asked for, the old one shows";
    EXPECT_FALSE(drawn()) << "a name that is only set is not drawn";
    // The raster is finished now. The next list must show the new picture and drop the old one
    // without another SetSprite.
    rasterised.insert(arrow);
    EXPECT_EQ(shown(), (Shown{{arrow, true}}));
    EXPECT_TRUE(drawn());

    std::string said;
    SetLogSink([&](LogLevel level, const std::string& text) {
        if (level == LogLevel::Error) said = text;
    });
    // The error count is a running total, so only its growth by one is checked.
    int errors = ErrorCount();
    sprite->SetSprite("no_such_drawing");
    SetLogSink(nullptr);
    EXPECT_EQ(ErrorCount(), errors + 1);
    // The report names the object by its path from the root, parent first.
    EXPECT_NE(said.find("Door091/Lamp"), std::string::npos) << said;
    EXPECT_NE(said.find("\"no_such_drawing\""), std::string::npos) << said;
    EXPECT_EQ(sprite->sprite, "arrow");
    EXPECT_EQ(shown(), (Shown{{arrow, true}}));

    // What a player does not see is not drawn: faded out, hidden, or off screen.
    sprite->SetAlpha(0);
    EXPECT_FALSE(drawn());
    sprite->SetAlpha(1);
    // The sprite's own alpha is back at 1, so the fade can come only from the group on its parent.
    // Each cause is undone before the next, so every check tests one alone.
    room->AddComponent<CanvasGroup>()->alpha = 0;
    EXPECT_FALSE(drawn());
    room->GetComponent<CanvasGroup>()->alpha = 1;
    lamp->transform().SetPosition({40, 0, 0});
    EXPECT_FALSE(drawn());
    lamp->transform().SetPosition({0, 0, 0});
    lamp->SetActive(false);
    EXPECT_FALSE(drawn());
}

}  // namespace lumi

namespace lumi {

// A close-up that opens from its thumbnail by a scale tween is rasterised for its open size: asked for
// as the tween starts, for the board and what it holds; closing it keeps the sharp raster.
TEST(SpriteRaster, ACloseUpScaledOpenIsRasterisedAtTheSizeItOpensTo) {
    Engine engine({}, nullptr, nullptr);
    Scene& s = engine.scene();
    GameObject* board = s.CreateObject("Board");
    GameObject* part = s.CreateObject("Part", board);
    board->transform().SetLocalScale({0.2f, 0.15f, 1});
    part->transform().SetLocalScale({0.5f, 0.5f, 1});
    for (GameObject* o : {board, part}) {
        auto* sr = o->AddComponent<SpriteRenderer>();
        sr->sprite = "door";
        sr->size = {4, 5};
        Vec3 k = o->transform().lossyScale();
        // Lossy scale includes the parents: the board is 4 x 0.2 = 0.8 by 5 x 0.15 = 0.75, and the
        // part 4 x 0.2 x 0.5 = 0.4 by 5 x 0.15 x 0.5 = 0.375.
        sr->rasterSize = {sr->size.x * k.x, sr->size.y * k.y};  // as made: the thumbnail
    }
    std::vector<Vec2> asked;
    auto engineHook = TemplateLibrary::Get().onSpritesNeeded;
    TemplateLibrary::Get().onSpritesNeeded = [&](const std::string&, Vec2 size) { asked.push_back(size); };
    // No frame is run after this, so the new raster sizes must be set by starting the tween, not
    // by its progress.
    tween::Scale(board, Vec3{1, 1, 0}, 0.5f);
    auto raster = [](GameObject* o) { return o->GetComponent<SpriteRenderer>()->rasterSize; };
    EXPECT_NEAR(raster(board).x, 4, 1e-4f);
    EXPECT_NEAR(raster(board).y, 5, 1e-4f);
    // The part keeps its own half scale under the fully open board: 4 x 0.5 = 2 by 5 x 0.5 = 2.5.
    EXPECT_NEAR(raster(part).x, 2, 1e-4f);
    EXPECT_NEAR(raster(part).y, 2.5f, 1e-4f);
    // One request for the board and one for the part it holds.
    EXPECT_EQ(asked.size(), 2u);
    tween::Scale(board, Vec3{0.2f, 0.15f, 0}, 0.5f);
    // Put back only after the closing tween, so that a request made by closing would be counted
    // too.
    TemplateLibrary::Get().onSpritesNeeded = engineHook;
    EXPECT_NEAR(raster(board).x, 4, 1e-4f);
    EXPECT_EQ(asked.size(), 2u) << "closing asks for nothing";
}

}  // namespace lumi
