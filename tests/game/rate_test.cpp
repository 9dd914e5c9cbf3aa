// The rate button answers wherever it is tapped: the store's app link on a phone, its web page where
// nothing opens that link, and a word on screen where nothing opens either.
#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "game/menu/AppButtons.h"
#include "tests/game/launched_game.h"

namespace lumi {
namespace {

class RateButton : public LaunchedGame {};

TEST_F(RateButton, OpensTheStoreItsWebPageOrSaysRatingNeedsAPhone) {
    auto* rate = engine_->scene().FindObjectOfType<Rate>();
    ASSERT_NE(rate, nullptr);
    TextLabel* notice = GameManager::Instance->noticeLabel.Get();
    ASSERT_NE(notice, nullptr);
    GameObject* shown = notice->gameObject()->parent();
    struct Case {
        const char* name;
        bool appOpens, webOpens;
        const char* opened;  // the last link tried
        bool told;
    } cases[] = {
        {"a phone", true, true, "market://details?id=", false},
        {"a desktop", false, true, "https://play.google.com/store/apps/details?id=", false},
        {"nothing opens links", false, false, "https://play.google.com/store/apps/details?id=", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(3);  // any earlier notice has gone
        ASSERT_FALSE(shown->activeSelf());
        std::string last;
        engine_->systemOpener = [&](const std::string& url, std::string* why) {
            last = url;
            *why = "no application for it";
            return url.rfind("market:", 0) == 0 ? c.appOpens : c.webOpens;
        };
        rate->RateApplication();
        EXPECT_EQ(last.rfind(c.opened, 0), 0u) << last;
        EXPECT_NE(last.find(LUMI_PACKAGE_ID), std::string::npos);
        Run(0.1f);
        EXPECT_EQ(shown->activeSelf(), c.told);
        if (c.told) {
            EXPECT_EQ(notice->text, "Rating works only on a phone");
        }
    }
    engine_->systemOpener = nullptr;
}

}  // namespace
}  // namespace lumi
