#include "engine/core/process_id.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

namespace lumi {

namespace {

std::atomic<pid_t> g_pid{0};

// Set once the process starts; a fork's child sets its own before fork() returns in it.
const bool g_tracked = [] {
    pthread_atfork(nullptr, nullptr, [] { g_pid.store(::getpid(), std::memory_order_relaxed); });
    g_pid.store(::getpid(), std::memory_order_relaxed);
    return true;
}();

}  // namespace

void RunBehindMainThread(int niceness) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // A niced thread alone still takes the core from the main thread: one that slept is owed time and
    // preempts it on waking. The batch class never preempts on waking and keeps the niceness as its
    // share against other workers; at the largest niceness, the idle class runs only on a core nothing
    // else wants and yields to the main thread at once. Lowering a thread needs no privilege.
    sched_param none{};
    pthread_setschedparam(pthread_self(), niceness >= 19 ? SCHED_IDLE : SCHED_BATCH, &none);
    setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), niceness);
#else
    (void)niceness;
#endif
}

pid_t ProcessId() {
    pid_t pid = g_pid.load(std::memory_order_relaxed);
    return pid != 0 ? pid : ::getpid();  // asked before this file's start-up ran
}

}  // namespace lumi
