// The page's reachability probe: one fetch, aborted after the time-out. A page may only ask another
// site without reading its answer ("no-cors"), so any answer at all counts as reachable; a refused
// connection, a failed look-up or the time-out is not.
#include <emscripten.h>

#include "engine/sdk/http_get.h"

namespace lumi {

namespace {
std::atomic<int> gInFlight{0};
}  // namespace

struct HttpGetAnswer {
    static void Finish(HttpGet& request, bool ok, int status) {
        request.ok_ = ok;
        request.status_ = status;
        request.done_.store(true, std::memory_order_release);
    }
};

extern "C" EMSCRIPTEN_KEEPALIVE void lumi_http_get_done(void* request, int ok, int status) {
    auto* r = static_cast<std::shared_ptr<HttpGet>*>(request);
    HttpGetAnswer::Finish(**r, ok != 0, status);
    delete r;
    gInFlight.fetch_sub(1);
}

EM_JS(void, lumi_fetch, (const char* url, double timeoutMs, void* request), {
    var done = function(ok, status) { Module._lumi_http_get_done(request, ok, status); };
    var abort = new AbortController();
    var timer = setTimeout(function() { abort.abort(); }, timeoutMs);
    fetch(UTF8ToString(url), {mode: 'no-cors', cache: 'no-store', signal: abort.signal})
        .then(function(r) { clearTimeout(timer); done(1, r.status); },
              function() { clearTimeout(timer); done(0, 0); });
});

int HttpGet::InFlight() { return gInFlight.load(); }

// The page's main thread cannot wait for its own event loop: a probe answers on a later frame.
void HttpGet::WaitUntilIdle() {}

std::shared_ptr<HttpGet> HttpGet::Start(const HttpGetDefinition& d) {
    auto request = std::make_shared<HttpGet>();
    gInFlight.fetch_add(1);
    std::string url = "http://" + d.host + ":" + std::to_string(d.port) + d.path;
    lumi_fetch(url.c_str(), d.timeoutSeconds * 1000.0, new std::shared_ptr<HttpGet>(request));
    return request;
}

}  // namespace lumi
