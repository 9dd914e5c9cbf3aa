/*
 * Holds the process-wide settings, filled from build macros on first use, and checks the form of
 * an ads key.
 */
#include "engine/sdk/sdk_settings.h"

namespace lumi {

SdkSettings& SdkSettings::Get() {
    static SdkSettings s{LUMI_ADS_APP_KEY, LUMI_ADS_DISABLED_NETWORK, LUMI_PROBE_HOST, LUMI_PROBE_PORT, LUMI_PROBE_TIMEOUT};
    return s;
}

bool IsAdsAppKey(const std::string& key) {
    if (key.size() != 48) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace lumi
