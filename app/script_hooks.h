#pragma once
// What play scripts switch in the game's service stand-ins. The game's setup fills these in (the
// driver fills the ads one itself: readiness lives in the engine's house network); the header is tiny
// on purpose so the game can include it without taking in the driver.
#include <functional>
#include <string>

namespace lumi {

struct ScriptHooks {
    // `ads interstitial|video|banner ready|none`
    static inline std::function<void(const std::string& kind, bool ready)> onAdsReadiness;
    // `notify {...}`: the JSON text of an opened push notification
    static inline std::function<void(const std::string& json)> onNotify;
};

}  // namespace lumi
