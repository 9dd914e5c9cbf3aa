#include "app/loopback_site.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace lumi {

LoopbackSite::LoopbackSite() = default;
LoopbackSite::~LoopbackSite() { Stop(); }

namespace {
// A socket listening on a free loopback port; -1 when none could be had.
int ListenOnFreePort(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}
}  // namespace

bool LoopbackSite::Start(Mode mode) {
    if (running_) Stop();
    if (mode == Mode::Silent) {
        silentSocket_ = ListenOnFreePort(port_);
        running_ = silentSocket_ >= 0;
        return running_;
    }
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
    if (silentSocket_ >= 0) {
        ::close(silentSocket_);
        silentSocket_ = -1;
    }
    if (server_) {
        server_->stop();
        if (thread_.joinable()) thread_.join();
        server_.reset();
    }
    running_ = false;
}

}  // namespace lumi
