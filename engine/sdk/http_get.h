#pragma once
// One plain HTTP GET on a worker thread. The caller polls done(); nothing here ever blocks the frame.
// Every stage (connect, send, read) is bounded by the time-out, so a silent server ends as a failure.
#include <atomic>
#include <memory>
#include <string>

namespace lumi {

struct HttpGetDefinition {
    std::string host;
    int port = 80;
    std::string path = "/";
    float timeoutSeconds = 4;
};

class HttpGet {
public:
    static std::shared_ptr<HttpGet> Start(const HttpGetDefinition& definition);
    // Requests whose worker has not finished yet, over the whole process.
    static int InFlight();
    // Blocks until none is in flight; each is bounded by its own time-out. For the play-script driver,
    // so a probe's answer lands on the same frame in every run; the game itself never waits.
    static void WaitUntilIdle();
    // Shuts every request's connection and joins its worker: each then ends as a failure at once. Done
    // by itself when the process ends, so no worker outlives what it uses.
    static void StopAll();
    bool done() const { return done_.load(std::memory_order_acquire); }
    // Valid once done(): whether a response came back at all, and its status (0 without one).
    bool ok() const { return ok_; }
    int status() const { return status_; }

private:
    friend struct HttpGetAnswer;  // the back end that carries the request out
    std::atomic<bool> done_{false};
    bool ok_ = false;
    int status_ = 0;
};

}  // namespace lumi
