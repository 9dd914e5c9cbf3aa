// A page cannot listen on a port: there is no loopback site, so a script's `net up` leaves the help
// store's probe unanswered (scripts that need the site are desktop-only).
#include "app/loopback_site.h"

namespace httplib {
class Server {};
}  // namespace httplib

namespace lumi {

LoopbackSite::LoopbackSite() = default;
LoopbackSite::~LoopbackSite() = default;
bool LoopbackSite::Start(Mode) { return false; }
void LoopbackSite::Stop() {
    silentSocket_ = -1;
    running_ = false;
}

}  // namespace lumi
