// The help store and the ads facade in process: the reachability probe against loopback sites that
// answer, refuse and never answer; the video queue over a network whose videos the test finishes or
// closes; the balance and its promotional form.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/loopback_site.h"
#include "engine/engine.h"
#include "engine/sdk/ads.h"
#include "engine/sdk/http_get.h"
#include "engine/sdk/sdk_settings.h"
#include "engine/settings/prefs.h"
#include "engine/time/time.h"
#include "game/core/GameManager.h"
#include "game/core/Progress.h"
#include "game/core/RoomController.h"
#include "game/game_setup.h"
#include "game/hints/AdsManager.h"
#include "game/hints/Store.h"
#include "tests/game/launched_game.h"

namespace lumi {
namespace {

// Waits in real time for a request, with a bound well past any time-out used here.
bool WaitDone(const HttpGet& r, float seconds = 10) {
    // The steady clock is not moved by changes to the system time. If the bound passes first the
    // result is false, so the caller can report a request that never ended.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<float>(seconds);
    while (!r.done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return r.done();
}

TEST(ProbeTest, AnAnswerIsReachableARefusalOrSilenceIsNot) {
    struct Case {
        const char* site;
        bool ok;
    };
    for (Case c : {Case{"answers", true}, Case{"refuses", false}, Case{"silent", false}}) {
        SCOPED_TRACE(c.site);
        LoopbackSite site;
        std::string kind = c.site;
        if (kind == "refuses") {
            // Starting the site gives it a port, and stopping it leaves that port with nobody
            // listening. The number is still read from the site afterwards.
            site.Start();
            site.Stop();  // its port is free again and refuses
        } else {
            site.Start(kind == "silent" ? LoopbackSite::Mode::Silent : LoopbackSite::Mode::Answers);
        }
        auto started = std::chrono::steady_clock::now();
        auto r = HttpGet::Start({.host = "127.0.0.1", .port = site.port(), .path = "/", .timeoutSeconds = 0.4f});
        ASSERT_TRUE(WaitDone(*r)) << "the request never ended";
        EXPECT_EQ(r->ok(), c.ok);
        // The status stays 0 when no HTTP answer came, for a refusal and a time-out alike.
        EXPECT_EQ(r->status(), c.ok ? 200 : 0);
        if (kind == "silent") {
            // Shows that the request really waited for its 0.4 s time-out and did not fail at
            // once. The 50 ms below that leave room for timer precision.
            EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(350));
        }
    }
    HttpGet::WaitUntilIdle();
    EXPECT_EQ(HttpGet::InFlight(), 0);
}

// A probe still waiting on a silent site when the game ends is stopped and joined at once, not left
// running past the exit handlers (nor waited for until its time-out).
TEST(ProbeTest, AProbeInFlightAtTheEndIsStoppedAndJoined) {
    LoopbackSite site;
    site.Start(LoopbackSite::Mode::Silent);
    auto r = HttpGet::Start({.host = "127.0.0.1", .port = site.port(), .path = "/", .timeoutSeconds = 20});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // connected, waiting for an answer
    EXPECT_EQ(HttpGet::InFlight(), 1);
    auto started = std::chrono::steady_clock::now();
    HttpGet::StopAll();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(HttpGet::InFlight(), 0);
    EXPECT_TRUE(r->done());
    EXPECT_FALSE(r->ok());
}

// A network whose one video the test ends: finished, or closed before its end.
class ScriptedNetwork : public AdNetwork {
public:
    // The list belongs to the fixture, so it can be read whoever owns the network. The network
    // only appends to it.
    std::vector<std::string>* calls;
    bool videoReady = true;
    // Null until the ads code registers itself. Finish and CloseEarly use it unchecked, so they
    // may be called only after that.
    VideoAdListener* listener = nullptr;
    explicit ScriptedNetwork(std::vector<std::string>* c) : calls(c) {}
    void DisableNetwork(const std::string& n) override { calls->push_back("disable " + n); }
    void MuteVideosWhenCallsMuted(bool m) override { calls->push_back(m ? "mute" : "no-mute"); }
    void SetLocationPermissionCheck(bool on) override { calls->push_back(on ? "location on" : "location off"); }
    void Initialize(const std::string& key, int types, bool consent) override {
        calls->push_back("init " + key + " " + std::to_string(types) + (consent ? " consent" : ""));
    }
    // Only a real listener is recorded. Taking it away with null changes the pointer but adds
    // nothing to the list of calls.
    void SetVideoAdListener(VideoAdListener* l) override {
        listener = l;
        if (l) calls->push_back("listener");
    }
    // The switch affects the non-skippable video alone; other kinds of ad report themselves as
    // loaded.
    bool IsLoaded(AdType type) const override { return type != AD_NON_SKIPPABLE_VIDEO || videoReady; }
    // Showing only notes the request and reports success. The video counts as running until the
    // test calls Finish or CloseEarly.
    bool Show(AdType type) override {
        if (type == AD_NON_SKIPPABLE_VIDEO) calls->push_back("show video");
        return true;
    }
    // A full view gives two reports, finished and then closed with true. A video cut short gives
    // only the closed report, with false.
    void Finish() {
        listener->OnVideoFinished();
        listener->OnVideoClosed(true);
    }
    void CloseEarly() { listener->OnVideoClosed(false); }
};

class AdsQueue : public ::testing::Test {
protected:
    // The network is installed before the AdsManager is created, because the manager's start makes
    // the calls that the first test compares. Ownership moves away with it, so a plain pointer is
    // kept to steer it.
    void SetUp() override {
        auto net = std::make_unique<ScriptedNetwork>(&calls_);
        net_ = net.get();
        SetAdNetwork(std::move(net));
        RegisterGameTypes();  // the finished video's delayed call goes by method name
        engine_ = std::make_unique<Engine>(EngineConfig{}, nullptr, nullptr);
        ads_ = engine_->scene().CreateObject("Ads")->AddComponent<AdsManager>();
        Run(0.05f);
    }
    // The engine goes first, so the AdsManager is destroyed while the network it registered with
    // still exists.
    void TearDown() override {
        engine_.reset();
        SetAdNetwork(nullptr);
    }
    void Run(float seconds) {
        // The added half rounds to the nearest frame, so a product just under a whole number does
        // not lose one: 0.25 s gives 15 frames and 0.05 s gives 3.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) engine_->Frame(Time::kFixedStep);
    }
    std::vector<std::string> calls_;
    ScriptedNetwork* net_ = nullptr;
    std::unique_ptr<Engine> engine_;
    AdsManager* ads_ = nullptr;
};

TEST_F(AdsQueue, StartsTheNetworkInOrderWithTheConfiguredKeyAndNetwork) {
    const SdkSettings& s = SdkSettings::Get();
    EXPECT_TRUE(IsAdsAppKey(s.adsAppKey));
    // The full list is compared, so the order counts too: the network is disabled and the settings
    // are made before the initialisation, and the listener comes last.
    EXPECT_EQ(calls_, (std::vector<std::string>{"disable " + s.adsDisabledNetwork, "mute", "location off",
                                                "init " + s.adsAppKey + " 7 consent", "listener"}));
    EXPECT_EQ(AdsManager::Instance, ads_);
}

TEST_F(AdsQueue, NoVideoReadyAsksNothingAndQueuesNothing) {
    net_->videoReady = false;
    int runs = 0;
    ads_->ShowNonSkippableVideo([&] { ++runs; });
    // The reward must not stay queued, or the next video that finishes would pay it out.
    EXPECT_EQ(ads_->onFinished.GetCount(), 0);
    EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "show video"), 0);
    EXPECT_FALSE(ads_->IsLoadedVideo());
}

TEST_F(AdsQueue, EachFinishedVideoRunsItsOwnRewardOnceAFewTenthsLater) {
    int first = 0, second = 0;
    ads_->ShowNonSkippableVideo([&] { ++first; });
    // One request puts two entries in the queue. Both have to be gone once the reward has run,
    // which the last line checks.
    EXPECT_EQ(ads_->onFinished.GetCount(), 2);
    net_->Finish();
    EXPECT_EQ(first, 0);  // never inside the network's own report
    // These 15 frames end at 0.25 s with no reward yet, and the 6 that follow reach 0.35 s, so the
    // delay has to fall between the two.
    Run(0.25f);
    EXPECT_EQ(first, 0);
    Run(0.1f);
    EXPECT_EQ(first, 1);
    ads_->ShowNonSkippableVideo([&] { ++second; });
    net_->Finish();
    Run(0.4f);
    // Still 1 after the second video, so the first reward was taken off the queue and does not run
    // again.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(ads_->onFinished.GetCount(), 0);
}

// The next video asked for while the last reward waits out its 0.3 s: each still gets its own.
TEST_F(AdsQueue, AVideoStartedRightAfterAnotherEndedGetsItsOwnReward) {
    for (int gap : {0, 1, 5}) {
        SCOPED_TRACE(std::to_string(gap) + " frames apart");
        int first = 0, second = 0;
        ads_->ShowNonSkippableVideo([&] { ++first; });
        net_->Finish();
        for (int i = 0; i < gap; ++i) engine_->Frame(Time::kFixedStep);
        ads_->ShowNonSkippableVideo([&] { ++second; });
        Run(3);  // the second video plays
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 0);
        net_->Finish();
        Run(0.4f);
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 1);
        EXPECT_EQ(ads_->onFinished.GetCount(), 0);
    }
}

TEST_F(AdsQueue, AVideoClosedEarlyGrantsNothingThenOrLater) {
    int skip = 0, guide = 0;
    ads_->ShowNonSkippableVideo([&] { ++skip; });
    net_->CloseEarly();
    // Closing early empties the queue at once. A reward left in it would be granted by the next
    // finished video, so the skip counter is checked again after the guide's video.
    EXPECT_EQ(ads_->onFinished.GetCount(), 0);
    Run(0.5f);
    ads_->ShowNonSkippableVideo([&] { ++guide; });
    net_->Finish();
    Run(0.4f);
    EXPECT_EQ(skip, 0);
    EXPECT_EQ(guide, 1);
    EXPECT_EQ(ads_->onFinished.GetCount(), 0);
}

// The launched game in room 3, its probe pointed at a loopback site.
class StoreInGame : public LaunchedGame {
protected:
    void SetUp() override {
        // The settings are shared by the whole process and ProbeAt overwrites them, so they are
        // copied before the game starts and put back after it is gone.
        saved_ = SdkSettings::Get();
        LaunchedGame::SetUp();
        EnterRoom(3);
    }
    void TearDown() override {
        // A probe's worker may outlast the test body, so it is waited for before the game is taken
        // down.
        HttpGet::WaitUntilIdle();
        LaunchedGame::TearDown();
        SdkSettings::Get() = saved_;
    }
    // Takes effect for probes started afterwards, so it is called before the store is shown. It
    // also works with a stopped site, whose port then refuses.
    void ProbeAt(const LoopbackSite& site, float timeout) {
        SdkSettings::Get().probeHost = "127.0.0.1";
        SdkSettings::Get().probePort = site.port();
        SdkSettings::Get().probeTimeoutSeconds = timeout;
    }
    // Frames, with real time for the probe's worker, until the request in flight has ended.
    void RunUntilProbed() {
        // The sleep gives the worker real time, which simulated frames alone hardly do. The limit
        // of 2000 rounds, at least 4 seconds, keeps a stuck request from hanging the test.
        for (int i = 0; i < 2000 && HttpGet::InFlight() > 0; ++i) {
            engine_->Frame(Time::kFixedStep);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Three more frames let the tab pick up the result after the worker has ended.
        Run(0.05f);
    }
    GameObject* Find(const std::string& name) { return engine_->scene().FindByName(name, true); }
    // Follows the tab's controller to its label without checking for null, so it only suits tabs
    // that have both.
    std::string NotifyText(const std::string& tab) {
        return Find(tab)->GetComponent<TipsWindowTabController>()->notifyLabel->GetComponent<TextLabel>()->text;
    }

    SdkSettings saved_;
};

TEST_F(StoreInGame, TheTabSaysLoadingUntilTheProbeEndsAndASilentSiteTimesOut) {
    struct Case {
        const char* site;
        const char* text;
        bool video;
    };
    for (Case c : {Case{"answers", "Guide: Purchasing a guide will walk you through the current room, step by step.", true},
                   Case{"refuses", "Please check your internet connection and try again!", false},
                   Case{"silent", "Please check your internet connection and try again!", false}}) {
        SCOPED_TRACE(c.site);
        std::string kind = c.site;
        LoopbackSite site;
        site.Start(kind == "silent" ? LoopbackSite::Mode::Silent : LoopbackSite::Mode::Answers);
        // Stopped before ProbeAt, so the probe finds the port closed.
        if (kind == "refuses") site.Stop();
        ProbeAt(site, 0.5f);
        StoreController::Instance->ShowStore();
        EXPECT_EQ(NotifyText("HelpTab"), "Loading...");
        Run(0.2f);  // frames go on while the probe is out
        // Only the silent site is certain to be pending still: 0.2 s of frames is below its 0.5 s
        // time-out. The other two may have ended their request already.
        if (kind == "silent") {
            EXPECT_EQ(NotifyText("HelpTab"), "Loading...");
        }
        RunUntilProbed();
        EXPECT_EQ(NotifyText("HelpTab"), c.text);
        // The button for paying with a video appears only when the probe succeeded.
        EXPECT_EQ(Find("HelpTab")->GetComponent<TipsWindowTabController>()->useForAdsBtn->activeSelf(), c.video);
        StoreController::Instance->HideStore();
        // Lets the window finish closing, so the next case opens it afresh and starts a new probe.
        Run(0.5f);
    }
}

// The worker's own time-outs do not cover a host name look-up; the tab still gives up after the
// time-out and a second more of frames, and leaves the worker to end on its own.
TEST_F(StoreInGame, TheTabGivesUpOnAProbeThatOutlastsItsTimeOut) {
    LoopbackSite site;
    site.Start(LoopbackSite::Mode::Silent);
    ProbeAt(site, 2);
    StoreController::Instance->ShowStore();
    // The limit is 2 + 1 = 3 seconds, or 180 frames. This stops at 174, and the 12 frames after it
    // reach 186, so the text has to change in between.
    Run(2.9f);  // simulated frames: far less real time passes, so the worker is still waiting
    EXPECT_EQ(NotifyText("HelpTab"), "Loading...");
    Run(0.2f);
    EXPECT_EQ(NotifyText("HelpTab"), "Please check your internet connection and try again!");
    site.Stop();
}

TEST_F(StoreInGame, TheFirstBalanceChangeEndsThePromotionalFormAndRefreshesEveryLabel) {
    // The value 1 selects the promotional form. The first change of the balance sets it to 2, and
    // a later change leaves it there.
    Prefs::SetInt(progress::PROMO, 1);
    BalanceController* bar = GameManager::Instance->balanceControllers.at(0).Get();
    bar->Click();
    Run(0.5f);
    EXPECT_TRUE(bar->promoStore->activeSelf());
    EXPECT_FALSE(bar->normalStore->activeSelf());
    bar->SetBalance(45);
    EXPECT_EQ(Prefs::GetInt(progress::PROMO), 2);
    EXPECT_EQ(Prefs::GetInt(progress::COINS), 45);
    EXPECT_FALSE(bar->promoStore->activeSelf());
    EXPECT_TRUE(bar->normalStore->activeSelf());
    // The balance was set through one controller, but the labels of all of them have to show it.
    for (auto& b : GameManager::Instance->balanceControllers) EXPECT_EQ(b->label->text, "45");
    StoreController::Instance->HideStore();
    Run(0.5f);
    // Opening the window anew shows that the normal form was kept and not just switched on for the
    // window already open.
    bar->Click();
    Run(0.5f);
    EXPECT_TRUE(bar->normalStore->activeSelf());
    bar->SetBalance(30);
    EXPECT_EQ(Prefs::GetInt(progress::PROMO), 2);
}

TEST_F(StoreInGame, ATapOnTheBalanceWhileTheWindowMovesChangesNothing) {
    auto& balances = GameManager::Instance->balanceControllers;
    BalanceController* bar = balances.at(0).Get();
    BalanceController* inWindow = balances.at(1).Get();
    Animator* window = StoreController::Instance->GetComponent<Animator>();
    bar->Click();
    // The coin button makes both calls for one tap, so the second must not disturb the opening
    // that the first began.
    StoreController::Instance->ShowStore();
    // Six frames are enough to be in the opening animation but not at its end, which the
    // comparison of heights below relies on.
    Run(0.1f);
    ASSERT_TRUE(window->IsInState(0, "ShopShow"));
    GameObject* help = Find("HelpTab");
    GameObject* skip = Find("SkipTab");
    // Swaps the tabs by hand. If a tap opened the store anew, the help tab would come back and
    // give it away.
    help->SetActive(false);
    skip->SetActive(true);  // the player is on the key tab
    // The window slides in with y falling. An animation started over would put it back up, so a
    // lower value later means that it simply went on.
    float y = StoreController::Instance->transform().localPosition().y;
    for (BalanceController* b : {bar, inWindow}) {
        b->Click();
        StoreController::Instance->ShowStore();  // the coin button's second call
    }
    Run(0.05f);
    EXPECT_TRUE(window->IsInState(0, "ShopShow"));
    EXPECT_LT(StoreController::Instance->transform().localPosition().y, y);  // still sliding in, not started over
    EXPECT_TRUE(skip->activeSelf());
    EXPECT_FALSE(help->activeSelf());
    // closed again (ShopHide is idle), the balance opens it
    StoreController::Instance->HideStore();
    Run(0.5f);
    inWindow->Click();
    Run(0.05f);
    EXPECT_TRUE(window->IsInState(0, "ShopShow"));
}

TEST_F(StoreInGame, AGuideRewardInARoomWithoutAGuideOnlyClosesTheStore) {
    auto* rc = GameManager::Instance->GetActiveRoom()->GetComponent<RoomController>();
    // Taken before the pointer is cleared, because the position is checked at the end and the room
    // then no longer leads to this object.
    Transform& guide = rc->tutorialAnimator->transform();
    Ref<Animator> kept = rc->tutorialAnimator;
    rc->tutorialAnimator = nullptr;
    StoreController::Instance->ShowStore();
    Run(0.5f);
    GuideReward(GameManager::Instance);
    Run(0.5f);
    EXPECT_FALSE(StoreController::Instance->IsOpen());
    // The guide's object must stay at x = 25, the position every room template gives it, so the
    // reward has not moved it.
    EXPECT_FLOAT_EQ(guide.localPosition().x, 25);
    // Put back so that the room is whole again when the game is taken down.
    rc->tutorialAnimator = kept;
}

}  // namespace
}  // namespace lumi
