/*
 * Supplies the process-wide service settings, filled from build macros on first use, and checks
 * the form of two kinds of id by their characters alone.
 */
#include "engine/sdk/sdk_settings.h"

namespace lumi {

SdkSettings& SdkSettings::Get() {
    static SdkSettings s{LUMI_ADS_APP_KEY, LUMI_ADS_DISABLED_NETWORK, LUMI_PROBE_HOST, LUMI_PROBE_PORT, LUMI_PROBE_TIMEOUT,
                         LUMI_PUSH_APP_ID};
    return s;
}

bool IsAdsAppKey(const std::string& key) {
    if (key.size() != 48) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool IsPushAppId(const std::string& id) {
    if (id.size() != 36) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        char c = id[i];
        // Positions in the whole text, earlier hyphens included: 8, then 8+1+4 = 13, 18 and 23.
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (hyphen ? c != '-' : !hex) return false;
    }
    return true;
}

}  // namespace lumi
