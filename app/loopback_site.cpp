#include "app/loopback_site.h"

#include <httplib.h>

#include <chrono>

namespace lumi {

LoopbackSite::LoopbackSite() = default;
LoopbackSite::~LoopbackSite() { Stop(); }

bool LoopbackSite::Start() {
    if (running_) return true;
    server_ = std::make_unique<httplib::Server>();
    server_->Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([s = server_.get()] { s->listen_after_bind(); });
    // stop() is a no-op until the listen loop runs, so a Stop right after Start would join for ever.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    running_ = true;
    return true;
}

void LoopbackSite::Stop() {
    if (!server_) return;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
    running_ = false;
}

}  // namespace lumi
