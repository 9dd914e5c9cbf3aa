#pragma once
// The advertising facade: starts the ad network, shows the banner and interstitials when asked, and
// plays non-skippable videos whose end rewards the player. Every ask is recorded in the event log as
// an "ad" event with its kind ("banner", "interstitial", "video") and whether anything was shown.
//
// Rewards wait in onFinished, each request's callback followed by an entry that ends the run and takes
// that request's two entries out; a finished video runs the queue 0.3 s later, on the main loop. A
// video closed before its end takes its own two entries out again, so it grants nothing and hands
// nothing on to a later video.
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/sdk/ads.h"
#include "game/core/EngineEvent.h"

namespace lumi {

class AdsManager : public Component, public VideoAdListener {
public:
    static AdsManager* Instance;
    EngineEvent onFinished;

    void ShowBanner();
    void ShowIterstitial();
    void ShowNonSkippableVideo(Action onFinished);
    bool IsLoadedVideo() const;
    bool IsShowingFullScreen() const;
    void InvokeAction();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    static void Describe(TypeInfo<AdsManager>& t);

    void OnVideoLoaded(bool precached) override;
    void OnVideoLoadFailed() override;
    void OnVideoShowFailed() override;
    void OnVideoShown() override;
    void OnVideoFinished() override;
    void OnVideoClosed(bool finished) override;
    void OnVideoExpired() override;

private:
    void DropRequest(const void* key);
    std::uintptr_t nextRequest_ = 1;
    const void* playing_ = nullptr;  // key of the request whose video is up
};

}  // namespace lumi
