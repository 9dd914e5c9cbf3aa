// Every text of the screens a player meets outside the rooms (consent, loading, menu and bonus panel,
// house ads, store, promo offer) and every help message, as drawn in a language: whether the words
// are the language's and whether the drawn glyphs stay inside their boxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <unistd.h>

#include "engine/core/probes.h"
#include "engine/engine.h"
#include "engine/platform/platform.h"
#include "engine/render/draw_list.h"
#include "engine/sdk/house_ads.h"
#include "engine/settings/prefs.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"
#include "game/consent/GDPR.h"
#include "game/core/GameManager.h"
#include "game/core/Progress.h"
#include "game/game_setup.h"
#include "game/hints/AdsManager.h"
#include "game/hints/Help.h"
#include "game/hints/Store.h"
#include "game/menu/MenuController.h"
#include "game/promo/Promo.h"
#include "game/text/Translations.h"

namespace lumi {
namespace {

constexpr int W = 540, H = 960;

struct Shown {
    std::string screen;
    TextDraw text;
};

// Plays a first start on a device in `language` through every screen and keeps the texts each one draws.
class ScreenWalk {
public:
    explicit ScreenWalk(const std::string& language) {
        dir_ = std::filesystem::temp_directory_path() / ("lumi_texts_" + std::to_string(::getpid()) + "_" + language);
        std::filesystem::remove_all(dir_);
        Probes::SetReader("device-language", [language] { return language; });
        RegisterGameTypes();
        HouseAds::ResetReadiness();
        EngineConfig config;
        config.dataDir = dir_.string();
        engine_ = std::make_unique<Engine>(config, CreateOffscreenBackend(W, H), nullptr);
        SetupGame(*engine_);
    }
    ~ScreenWalk() {
        engine_.reset();
        Probes::SetReader("device-language", [] { return std::string(); });
        GameManager::LANG = "en";
        std::filesystem::remove_all(dir_);
    }

    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) engine_->Frame(Time::kFixedStep);
    }
    // The texts drawn on screen now (the draw list also holds those of windows parked out of view).
    void Keep(const std::string& screen) {
        for (const DrawCommand& c : engine_->lastDrawList().commands)
            if (auto* t = std::get_if<TextDraw>(&c); t && t->x >= 0 && t->x <= W && t->y >= 0 && t->y <= H)
                shown.push_back({screen, *t});
    }
    void CloseAds() {
        if (auto* ad = Find<HouseAdView>()) ad->Close();
        Run(0.5f);
    }
    template <class T>
    T* Find() {
        T* found = nullptr;
        engine_->scene().ForEachObject([&](GameObject* o) {
            if (!found) found = o->GetComponent<T>();
        });
        return found;
    }

    // The consent screen only.
    void Consent() {
        Run(0.3f);
        Keep("consent");
    }
    // Everything after the consent.
    void Game() {
        Consent();
        Find<GDPR>()->AcceptPolicy();
        Run(0.05f);
        Keep("loading");
        Run(2);
        Keep("menu with interstitial");
        CloseAds();
        Keep("menu");
        Find<MenuController>()->ShowPromoLevelsMenu();
        Run(1);
        Keep("bonus panel");
        PromoLoader::Instance->LoadLevel(1);
        Run(1.5f);
        if (auto* w = Find<PromoWindow>()) w->ShowWindow();
        Run(1);
        Keep("promo offer");
        PromoLoader::Instance->BackToMenu();
        Run(1.5f);
        Prefs::SetInt(progress::RoomStateKey(2), 1);
        GameManager::Instance->ContinueGame(progress::DoorPath(2));
        Run(1.5f);
        CloseAds();
        StoreController::Instance->ShowStore();
        Run(1);
        Keep("store");
        Run(6);
        Keep("store, probe done");
        CloseAds();
        AdsManager::Instance->ShowNonSkippableVideo([] {});
        Run(0.5f);
        Keep("video");
    }
    // Each help message in the bubble the rooms use, in the room on screen.
    void HelpMessages() {
        GameObject* bubble = TemplateLibrary::Get().Instantiate("HelpBubble", engine_->scene());
        auto* label = bubble->Find("Text")->GetComponent<TextLabel>();
        for (int id = 0; id < HelpData::MESSAGE_COUNT; ++id) {
            label->SetText(Help::GetHelpMessage(id));
            Run(1.0f / 60);
            for (const DrawCommand& c : engine_->lastDrawList().commands)
                if (auto* t = std::get_if<TextDraw>(&c); t && t->text == label->text) shown.push_back({"help " + std::to_string(id), *t});
        }
    }

    std::vector<Shown> shown;

private:
    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
};

// Room labels ("ROOM 001") keep their fixed form; the game's name is the same in every language.
std::string WithoutNames(std::string text) {
    static const std::regex names("Lumivale|LUMIVALE|ROOM \\d{3}|</?b>");
    return std::regex_replace(text, names, "");
}

TEST(ScreenTexts, OnARussianDeviceEveryTextShownIsRussian) {
    ScreenWalk walk("ru");
    walk.Game();
    std::set<std::string> screens;
    for (const Shown& s : walk.shown) {
        screens.insert(s.screen);
        EXPECT_FALSE(std::regex_search(WithoutNames(s.text.text), std::regex("[A-Za-z]{2,}")))
            << s.screen << ": \"" << s.text.text << "\"";
    }
    // The walk reached every screen (a screen it missed would pass by showing nothing).
    for (const char* screen : {"consent", "loading", "menu with interstitial", "menu", "bonus panel", "promo offer", "store", "video"})
        EXPECT_TRUE(screens.count(screen)) << screen;
}

// Bounding box of the pixels a text alone draws on black, in its box's frame.
struct InkBox {
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
    bool Any() const { return maxX >= 0; }
};

InkBox DrawAlone(RenderBackend& backend, TextDraw text) {
    text.color = Rgba{1, 1, 1, 1};
    text.clip = Clip{};
    DrawList list;
    list.clear = Rgba{0, 0, 0, 1};
    list.commands = {text};
    // A text may wait a frame for its turn to render.
    for (int i = 0; i < 3; ++i) backend.Present(list);
    InkBox ink;
    uint32_t black = backend.ReadPixel(0, 0);
    for (int y = 0; y < backend.Height(); ++y)
        for (int x = 0; x < backend.Width(); ++x)
            if (backend.ReadPixel(x, y) != black) {
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
    return ink;
}

void ExpectInsideTheirBoxes(const std::vector<Shown>& shown, const std::string& language) {
    auto backend = CreateOffscreenBackend(W, H);
    ASSERT_NE(backend, nullptr);
    std::set<std::string> seen;
    for (const Shown& s : shown) {
        const TextDraw& t = s.text;
        if (!seen.insert(t.text + "/" + std::to_string(t.x) + "/" + std::to_string(t.y)).second) continue;
        SCOPED_TRACE(language + ", " + s.screen + ": \"" + t.text + "\"");
        if (t.angle != 0) continue;  // only straight labels have a box to keep to
        // Every label sets the box it may fill, so nothing decides its size but the template.
        if (t.w <= 0 || t.h <= 0) {
            ADD_FAILURE() << "no box";
            continue;
        }
        InkBox ink = DrawAlone(*backend, t);
        EXPECT_TRUE(ink.Any());
        constexpr float SLACK = 1;  // a pixel of antialiasing
        EXPECT_GE(ink.minX, t.x - t.w / 2 - SLACK);
        EXPECT_LE(ink.maxX, t.x + t.w / 2 + SLACK);
        EXPECT_GE(ink.minY, t.y - t.h / 2 - SLACK);
        EXPECT_LE(ink.maxY, t.y + t.h / 2 + SLACK);
    }
}

TEST(ScreenTexts, EveryTextStaysInsideItsBoxInEveryLanguage) {
    for (const char* language : {"en", "ru"}) {
        ScreenWalk walk(language);
        walk.Game();
        walk.HelpMessages();
        ExpectInsideTheirBoxes(walk.shown, language);
    }
    for (const char* language : {"de", "zh"}) {
        ScreenWalk walk(language);
        walk.Consent();
        ExpectInsideTheirBoxes(walk.shown, language);
    }
}

}  // namespace
}  // namespace lumi
