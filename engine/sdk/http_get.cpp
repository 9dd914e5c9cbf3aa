/*
 * Runs each GET on a detached thread that shares ownership of its request with the caller, who may
 * therefore drop it early.
 */
#include "engine/sdk/http_get.h"

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace lumi {

namespace {
std::atomic<int> gInFlight{0};
}  // namespace

int HttpGet::InFlight() { return gInFlight.load(); }

void HttpGet::WaitUntilIdle() {
    while (gInFlight.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::shared_ptr<HttpGet> HttpGet::Start(const HttpGetDefinition& d) {
    auto request = std::make_shared<HttpGet>();
    // Counted before the thread exists, so WaitUntilIdle cannot miss a request just started.
    gInFlight.fetch_add(1);
    std::thread([request, d] {
        httplib::Client client(d.host, d.port);
        auto seconds = static_cast<time_t>(d.timeoutSeconds);
        // A time-out of 2.5 becomes 2 seconds and 500000 microseconds.
        auto micros = static_cast<time_t>(std::lround((d.timeoutSeconds - seconds) * 1e6));
        client.set_connection_timeout(seconds, micros);
        client.set_read_timeout(seconds, micros);
        client.set_write_timeout(seconds, micros);
        if (auto response = client.Get(d.path)) {
            request->ok_ = true;
            request->status_ = response->status;
        }
        // Publishes the plain fields ok_ and status_ to whoever sees done() true.
        request->done_.store(true, std::memory_order_release);
        gInFlight.fetch_sub(1);
    }).detach();
    return request;
}

}  // namespace lumi
