#include "engine/sdk/http_get.h"

#include <httplib.h>

#include <cmath>
#include <thread>

namespace lumi {

std::shared_ptr<HttpGet> HttpGet::Start(const HttpGetDefinition& d) {
    auto request = std::make_shared<HttpGet>();
    std::thread([request, d] {
        httplib::Client client(d.host, d.port);
        auto seconds = static_cast<time_t>(d.timeoutSeconds);
        auto micros = static_cast<time_t>(std::lround((d.timeoutSeconds - seconds) * 1e6));
        client.set_connection_timeout(seconds, micros);
        client.set_read_timeout(seconds, micros);
        client.set_write_timeout(seconds, micros);
        if (auto response = client.Get(d.path)) {
            request->ok_ = true;
            request->status_ = response->status;
        }
        request->done_.store(true, std::memory_order_release);
    }).detach();
    return request;
}

}  // namespace lumi
