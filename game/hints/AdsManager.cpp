/*
 * Passes the game's requests for ads to the current ad network and turns the network's callbacks
 * into rewards. A video request puts its two entries in onFinished before the video starts; the
 * callbacks then either leave them for the delayed run or drop them. The key ties the steps
 * together: it marks both entries and is held in playing_ from the request until the video
 * finishes or is dropped.
 */
#include "game/hints/AdsManager.h"

#include "engine/core/event_log.h"
#include "engine/sdk/sdk_settings.h"

namespace lumi {

AdsManager* AdsManager::Instance = nullptr;

namespace {
void RecordAsk(const char* kind, bool shown) { EventLog::Get().Record("ad", {{"kind", kind}, {"shown", shown}}); }
}  // namespace

void AdsManager::Describe(TypeInfo<AdsManager>& t) {
    t.Method("InvokeAction", &AdsManager::InvokeAction).Method("ShowBanner", &AdsManager::ShowBanner)
        .Method("ShowIterstitial", &AdsManager::ShowIterstitial);
}

void AdsManager::Awake() {
    if (!Instance) Instance = this;
}

void AdsManager::Start() {
    const SdkSettings& s = SdkSettings::Get();
    AdNetwork& net = CurrentAdNetwork();
    net.DisableNetwork(s.adsDisabledNetwork);
    net.MuteVideosWhenCallsMuted(true);
    net.SetLocationPermissionCheck(false);
    net.Initialize(s.adsAppKey, AD_INTERSTITIAL | AD_BANNER | AD_NON_SKIPPABLE_VIDEO, true);
    net.SetVideoAdListener(this);
}

void AdsManager::OnDestroy() {
    CurrentAdNetwork().SetVideoAdListener(nullptr);
    if (Instance == this) Instance = nullptr;
}

void AdsManager::ShowBanner() { RecordAsk("banner", CurrentAdNetwork().Show(AD_BANNER)); }

void AdsManager::ShowIterstitial() {
    AdNetwork& net = CurrentAdNetwork();
    // An interstitial that is not loaded is not passed to Show, and the ask is recorded as not
    // shown.
    RecordAsk("interstitial", net.IsLoaded(AD_INTERSTITIAL) && net.Show(AD_INTERSTITIAL));
}

bool AdsManager::IsLoadedVideo() const { return CurrentAdNetwork().IsLoaded(AD_NON_SKIPPABLE_VIDEO); }
bool AdsManager::IsShowingFullScreen() const { return CurrentAdNetwork().IsShowingFullScreen(); }

// With no video loaded the reward is discarded without being run.
void AdsManager::ShowNonSkippableVideo(Action reward) {
    if (!IsLoadedVideo()) {
        RecordAsk("video", false);
        return;
    }
    // The key is made from a serial number, not from an address; counting from 1 keeps it apart
    // from the null that means no video is up.
    const void* key = reinterpret_cast<const void*>(nextRequest_++);
    onFinished.AddAction(std::move(reward), key);
    // The end of this request's run takes out this request's entries only: a video asked for while the
    // last one's reward waited out its 0.3 s keeps its own reward for its own end.
    onFinished.AddAction([this, key] { DropRequest(key); }, key);
    // Set before Show, so a listener call made during Show already finds the request.
    playing_ = key;
    bool shown = CurrentAdNetwork().Show(AD_NON_SKIPPABLE_VIDEO);
    if (!shown) DropRequest(key);
    RecordAsk("video", shown);
}

void AdsManager::InvokeAction() { onFinished.Execute(); }

void AdsManager::DropRequest(const void* key) {
    // Two removals, one for the reward and one for the entry that ends the run, as both carry the
    // same key.
    onFinished.RemoveAction(key);
    onFinished.RemoveAction(key);
    if (playing_ == key) playing_ = nullptr;
}

void AdsManager::OnVideoFinished() {
    playing_ = nullptr;  // its entries stay for the run below
    Invoke("InvokeAction", 0.3f);
}

void AdsManager::OnVideoClosed(bool finished) {
    if (!finished && playing_) DropRequest(playing_);
}

void AdsManager::OnVideoShowFailed() {
    if (playing_) DropRequest(playing_);
}

void AdsManager::OnVideoLoaded(bool) {}
void AdsManager::OnVideoLoadFailed() {}
void AdsManager::OnVideoShown() {}
void AdsManager::OnVideoExpired() {}

}  // namespace lumi
