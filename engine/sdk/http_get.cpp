#include "engine/sdk/http_get.h"

#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace lumi {

namespace {
std::atomic<int> gInFlight{0};

// Every request's worker is joined, at the latest when the process ends: a detached one could still run
// while the exit handlers tear down what it uses (and leaks its state under the sanitizers). At exit the
// sockets are shut, so no request keeps the game waiting for its time-out.
class Workers {
public:
    struct Worker {
        std::thread thread;
        std::shared_ptr<HttpGet> request;
        std::shared_ptr<httplib::Client> client;
    };
    ~Workers() {
        // A forked child has none of its parent's threads: nothing of theirs to join.
        if (::getpid() != owner_) {
            (void)new std::vector<Worker>(std::move(workers_));
            return;
        }
        StopAll();
    }
    void StopAll() {
        std::vector<Worker> all;
        {
            std::lock_guard lock(mutex_);
            all.swap(workers_);
        }
        for (Worker& w : all) w.client->stop();
        for (Worker& w : all)
            if (w.thread.joinable()) w.thread.join();
    }
    void Add(Worker w) {
        std::lock_guard lock(mutex_);
        // Finished ones are joined as new ones come, so the list stays as short as what is in flight.
        std::erase_if(workers_, [](Worker& old) {
            if (!old.request->done()) return false;
            old.thread.join();
            return true;
        });
        workers_.push_back(std::move(w));
    }

private:
    std::mutex mutex_;
    std::vector<Worker> workers_;
    pid_t owner_ = ::getpid();
};

Workers& AllWorkers() {
    static Workers workers;
    return workers;
}
}  // namespace

int HttpGet::InFlight() { return gInFlight.load(); }

void HttpGet::StopAll() { AllWorkers().StopAll(); }

void HttpGet::WaitUntilIdle() {
    while (gInFlight.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::shared_ptr<HttpGet> HttpGet::Start(const HttpGetDefinition& d) {
    auto request = std::make_shared<HttpGet>();
    auto client = std::make_shared<httplib::Client>(d.host, d.port);
    Workers& workers = AllWorkers();  // made before the first worker, so destroyed after it ends
    gInFlight.fetch_add(1);
    std::thread thread([request, client, d] {
        auto seconds = static_cast<time_t>(d.timeoutSeconds);
        auto micros = static_cast<time_t>(std::lround((d.timeoutSeconds - seconds) * 1e6));
        client->set_connection_timeout(seconds, micros);
        client->set_read_timeout(seconds, micros);
        client->set_write_timeout(seconds, micros);
        if (auto response = client->Get(d.path)) {
            request->ok_ = true;
            request->status_ = response->status;
        }
        request->done_.store(true, std::memory_order_release);
        gInFlight.fetch_sub(1);
    });
    workers.Add({std::move(thread), request, client});
    return request;
}

}  // namespace lumi
