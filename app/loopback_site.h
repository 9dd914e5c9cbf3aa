#pragma once
// A web site on 127.0.0.1 for play scripts and tests, so the help store's reachability probe never
// depends on the machine's network. Stopped, its port refuses connections.
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace lumi {

class LoopbackSite {
public:
    LoopbackSite();
    ~LoopbackSite();
    bool Start();  // answers "/" with 200
    void Stop();
    bool running() const { return running_; }
    int port() const { return port_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool running_ = false;
};

}  // namespace lumi
