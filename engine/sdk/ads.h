#pragma once
// What the game asks of an advertising network, and the video events it hears back. The game's ads
// facade talks only to this interface; the house network (house_ads.h) is the desktop back end, and
// tests may put a network of their own in its place.
#include <memory>
#include <string>

namespace lumi {

// Ad types, combinable as flags for Initialize.
enum AdType : int { AD_INTERSTITIAL = 1, AD_BANNER = 2, AD_NON_SKIPPABLE_VIDEO = 4 };

class VideoAdListener {
public:
    virtual ~VideoAdListener() = default;
    virtual void OnVideoLoaded(bool precached) = 0;
    virtual void OnVideoLoadFailed() = 0;
    virtual void OnVideoShowFailed() = 0;
    virtual void OnVideoShown() = 0;
    virtual void OnVideoFinished() = 0;
    virtual void OnVideoClosed(bool finished) = 0;
    virtual void OnVideoExpired() = 0;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual void DisableNetwork(const std::string& network) = 0;
    virtual void MuteVideosWhenCallsMuted(bool mute) = 0;
    virtual void SetLocationPermissionCheck(bool on) = 0;
    virtual void Initialize(const std::string& appKey, int adTypes, bool consent) = 0;
    virtual void SetVideoAdListener(VideoAdListener* listener) = 0;
    virtual bool IsLoaded(AdType type) const = 0;
    // Banners show at the bottom of the screen. False when nothing could be shown.
    virtual bool Show(AdType type) = 0;
    // An interstitial or a video covers the screen now (it owns the back key meanwhile).
    virtual bool IsShowingFullScreen() const { return false; }
};

// The network in use; the house network unless one was set.
AdNetwork& CurrentAdNetwork();
void SetAdNetwork(std::unique_ptr<AdNetwork> network);  // nullptr: back to the house network

}  // namespace lumi
