#pragma once
// A web site on 127.0.0.1 for play scripts, tests and benchmarks, so the help store's reachability
// probe never depends on the machine's network. It answers "/" with 200, or (silent) takes the
// connection and never says a word; stopped, its port refuses connections.
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace lumi {

class LoopbackSite {
public:
    enum class Mode { Answers, Silent };
    LoopbackSite();
    ~LoopbackSite();
    bool Start(Mode mode = Mode::Answers);
    void Stop();
    bool running() const { return running_; }
    int port() const { return port_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int silentSocket_ = -1;  // listening, never accepted: connects succeed, reads wait for ever
    int port_ = 0;
    bool running_ = false;
};

}  // namespace lumi
