#pragma once
// Build settings of the service stand-ins (CMake cache variables), readable and, for tests, changeable
// at run time.
#include <string>

namespace lumi {

struct SdkSettings {
    std::string adsAppKey;          // the game's key at the ad network: 48 lowercase hex characters
    std::string adsDisabledNetwork; // the mediated network switched off before start-up
    std::string probeHost;          // the reachability probe's web site
    int probePort = 80;
    float probeTimeoutSeconds = 4;  // a silent server counts as unreachable after this
    std::string pushAppId;          // the game's id at the push service: a UUID

    static SdkSettings& Get();
};

// True for exactly 48 characters of 0-9 and a-f.
bool IsAdsAppKey(const std::string& key);
// True for a UUID in its usual text form: 32 hex digits in groups of 8-4-4-4-12, joined by hyphens.
bool IsPushAppId(const std::string& id);

}  // namespace lumi
