// Tests never reach the real network: the help store's probe points at a loopback port where nothing
// listens (it is refused at once), unless a test or script starts a site of its own.
#include "engine/sdk/sdk_settings.h"

namespace lumi {
namespace {
const bool kProbeStaysHome = [] {
    SdkSettings::Get().probeHost = "127.0.0.1";
    SdkSettings::Get().probePort = 1;
    return true;
}();
}  // namespace
}  // namespace lumi
