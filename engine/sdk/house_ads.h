#pragma once
// Lanternpost, our own house-ads network and the desktop back end of the ads interface: a banner
// strip along the bottom edge, a full-screen interstitial card whose close button comes after a short
// delay, and a full-screen non-skippable video (an animated spot for the bonus levels) with its
// progress and a close control. The pieces are templates under resources/HouseAds/, put into the
// current scene's UI. The banner has no collider and sits below the bar's buttons, so it never takes a
// touch meant for a room; the full-screen pieces swallow every touch while they are up.
//
// Readiness is process-wide, so a play script can switch it before the game starts.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/sdk/ads.h"

namespace lumi {

class HouseAdView;

class HouseAds : public AdNetwork {
public:
    struct Timing {
        float interstitialCloseDelay = 1.5f;  // seconds before the card can be closed
        float videoSeconds = 5;               // length of the video spot
    };
    static void SetReady(AdType type, bool ready);
    static bool Ready(AdType type);
    static void ResetReadiness();  // every type ready
    static Timing& timing();
    // The full-screen ad up now: "interstitial", "video" or "none".
    static std::string OnScreen();
    static HouseAds* Active();  // the house network in use, if it is

    HouseAds();
    ~HouseAds() override;
    void DisableNetwork(const std::string& network) override;
    void MuteVideosWhenCallsMuted(bool mute) override;
    void SetLocationPermissionCheck(bool on) override;
    void Initialize(const std::string& appKey, int adTypes, bool consent) override;
    void SetVideoAdListener(VideoAdListener* listener) override;
    bool IsLoaded(AdType type) const override;
    bool Show(AdType type) override;
    bool IsShowingFullScreen() const override { return static_cast<bool>(fullScreen_); }

    bool initialised() const { return initialised_; }
    const std::string& disabledNetwork() const { return disabled_; }

    // From the views.
    void VideoFinished();
    void ViewClosed(HouseAdView* view, bool videoFinished);

private:
    GameObject* Put(const std::string& templatePath);
    bool initialised_ = false;
    bool bannerAsked_ = false;  // asked before start-up: shown once the network is up
    int types_ = 0;
    std::string disabled_;
    VideoAdListener* listener_ = nullptr;
    Ref<GameObject> banner_, fullScreen_;
};

// The behaviour of a full-screen house ad: the interstitial's delayed close button, the video's
// progress, its end and its close control.
class HouseAdView : public Component {
public:
    bool video = false;
    Ref<GameObject> closeButton;  // the interstitial's, shown after the delay
    Ref<Slider> progress;
    Ref<TextLabel> countdown;

    void Close();
    void Update() override;
    bool finished() const { return finished_; }
    static void Describe(TypeInfo<HouseAdView>& t);

private:
    float clock_ = 0;
    bool finished_ = false;
};

}  // namespace lumi
