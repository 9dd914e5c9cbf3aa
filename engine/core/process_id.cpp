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
    // The idle class, not just a high niceness: a niced thread still gets its slice when the main
    // thread wakes for a frame, and one that slept long enough is owed time and takes the core from
    // it; an idle-class thread yields to the main thread at once and never takes a core from it.
    // Lowering a thread needs no privilege.
    sched_param none{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &none) == 0) return;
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
