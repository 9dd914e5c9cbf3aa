/*
 * Shows house ads by instantiating templates into the current scene, and reports video events to
 * one listener. A successful Initialize comes first; Show then checks type and readiness, and
 * keeps a reference to the banner or full-screen object. The full-screen view runs its own clock
 * in Update and calls back through the active network when a video ends or the view closes.
 * ViewClosed then frees the full-screen slot and tells the listener. Readiness and timing are
 * static, so they outlive a network instance.
 */
#include "engine/sdk/house_ads.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/sdk/sdk_settings.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"

namespace lumi {

namespace {
bool gReady[3] = {true, true, true};
HouseAds* gActive = nullptr;

// Takes a single flag, not a combination: 1, 2 and 4 map to indices 0, 1 and 2 of gReady.
int Slot(AdType type) { return type == AD_INTERSTITIAL ? 0 : type == AD_BANNER ? 1 : 2; }

std::unique_ptr<AdNetwork>& Network() {
    static std::unique_ptr<AdNetwork> network;
    return network;
}
}  // namespace

// Built on first use. After SetAdNetwork(nullptr) the next call makes a fresh house network, which
// has to be initialised again.
AdNetwork& CurrentAdNetwork() {
    if (!Network()) Network() = std::make_unique<HouseAds>();
    return *Network();
}

void SetAdNetwork(std::unique_ptr<AdNetwork> network) { Network() = std::move(network); }

void HouseAds::SetReady(AdType type, bool ready) { gReady[Slot(type)] = ready; }
bool HouseAds::Ready(AdType type) { return gReady[Slot(type)]; }
void HouseAds::ResetReadiness() { std::fill(std::begin(gReady), std::end(gReady), true); }

HouseAds::Timing& HouseAds::timing() {
    static Timing t;
    return t;
}

HouseAds* HouseAds::Active() { return gActive; }

std::string HouseAds::OnScreen() {
    if (!gActive || !gActive->fullScreen_) return "none";
    auto* view = gActive->fullScreen_->GetComponent<HouseAdView>();
    return view && view->video ? "video" : "interstitial";
}

HouseAds::HouseAds() { gActive = this; }
// A replacement may be constructed before the old network is destroyed, so gActive is cleared only
// if it still points here.
HouseAds::~HouseAds() {
    if (gActive == this) gActive = nullptr;
}

void HouseAds::DisableNetwork(const std::string& network) { disabled_ = network; }
void HouseAds::MuteVideosWhenCallsMuted(bool) {}     // the spots are silent
void HouseAds::SetLocationPermissionCheck(bool) {}   // house ads ask for no location

void HouseAds::Initialize(const std::string& appKey, int adTypes, bool) {
    banner_ = nullptr;
    fullScreen_ = nullptr;
    if (!IsAdsAppKey(appKey)) {
        LogError("house ads: the application key is not 48 lowercase hex characters; no ads will show");
        initialised_ = false;
        return;
    }
    initialised_ = true;
    types_ = adTypes;
    // The flag is cleared before Show, which can now get past its start-up check. A rejected key
    // returns earlier and leaves the request standing for a later Initialize.
    if (bannerAsked_) {
        bannerAsked_ = false;
        Show(AD_BANNER);
    }
}

// A listener set after start-up hears at once about a video that is already loaded.
void HouseAds::SetVideoAdListener(VideoAdListener* listener) {
    listener_ = listener;
    if (listener_ && IsLoaded(AD_NON_SKIPPABLE_VIDEO)) listener_->OnVideoLoaded(false);
}

bool HouseAds::IsLoaded(AdType type) const { return initialised_ && (types_ & type) && Ready(type); }

// Returns null when no engine is running, which Show turns into false.
GameObject* HouseAds::Put(const std::string& templatePath) {
    Engine* engine = Engine::Current();
    return engine ? TemplateLibrary::Get().Instantiate(templatePath, engine->scene()) : nullptr;
}

bool HouseAds::Show(AdType type) {
    if (type == AD_BANNER && !initialised_) {
        bannerAsked_ = true;
        return false;
    }
    // The show failure is reported for videos only, and only once the network is initialised.
    if (!IsLoaded(type)) {
        if (type == AD_NON_SKIPPABLE_VIDEO && listener_ && initialised_) listener_->OnVideoShowFailed();
        return false;
    }
    if (type == AD_BANNER) {
        // A banner that is still there is reused, so repeated calls never stack a second one.
        if (!banner_) banner_ = Put("HouseAds/Banner");
        return banner_ != nullptr;
    }
    if (fullScreen_) return false;  // one full-screen ad at a time
    fullScreen_ = Put(type == AD_INTERSTITIAL ? "HouseAds/Interstitial" : "HouseAds/Video");
    if (!fullScreen_) return false;
    if (type == AD_NON_SKIPPABLE_VIDEO && listener_) listener_->OnVideoShown();
    return true;
}

void HouseAds::VideoFinished() {
    if (listener_) listener_->OnVideoFinished();
}

void HouseAds::ViewClosed(HouseAdView* view, bool videoFinished) {
    // Read before the view's object is handed to Destroy, because the listener calls below depend
    // on it.
    bool video = view->video;
    // Cleared before the listener is called, so OnVideoClosed may show another full-screen ad. The
    // comparison keeps a view that is no longer the current one from freeing the slot.
    if (fullScreen_.Get() == view->gameObject()) fullScreen_ = nullptr;
    Scene::Destroy(view->gameObject());
    if (video && listener_) listener_->OnVideoClosed(videoFinished);
    // A new spot is fetched at once: the next one is ready as long as readiness says so.
    if (video && listener_ && IsLoaded(AD_NON_SKIPPABLE_VIDEO)) listener_->OnVideoLoaded(false);
}

void HouseAdView::Describe(TypeInfo<HouseAdView>& t) {
    t.Field("video", &HouseAdView::video).Field("closeButton", &HouseAdView::closeButton)
        .Field("progress", &HouseAdView::progress).Field("countdown", &HouseAdView::countdown)
        .Method("Close", &HouseAdView::Close);
}

void HouseAdView::Update() {
    // Unscaled time keeps the ad running while the game's time scale is zero.
    clock_ += Time::unscaledDeltaTime;
    const HouseAds::Timing& t = HouseAds::timing();
    if (!video) {
        // Runs before the back key is read, so a press on the very frame the delay ends already
        // closes the card.
        if (closeButton && !closeButton->activeSelf() && clock_ >= t.interstitialCloseDelay) closeButton->SetActive(true);
        if (Input::Get().backPressed()) Close();  // as its button would, once it may be closed
        return;
    }
    if (finished_) return;
    // The minimum keeps the division below away from zero.
    float length = std::max(0.1f, t.videoSeconds);
    if (progress) progress->value = std::min(1.0f, clock_ / length);
    // Rounds up: with a length of 5, a clock of 0.2 shows 5 and a clock of 4.3 shows 1.
    if (countdown) countdown->SetText(std::to_string(static_cast<int>(std::ceil(std::max(0.0f, length - clock_)))));
    if (clock_ >= length) {
        // Makes Update return early from now on, so the end is reported once; Close later passes
        // this flag on.
        finished_ = true;
        if (countdown) countdown->SetText("\u2713");
        if (HouseAds* net = HouseAds::Active()) net->VideoFinished();
    }
}

void HouseAdView::Close() {
    if (!video && closeButton && !closeButton->activeSelf()) return;  // not closable yet
    if (HouseAds* net = HouseAds::Active()) net->ViewClosed(this, finished_);
    else Scene::Destroy(gameObject());
}

}  // namespace lumi
