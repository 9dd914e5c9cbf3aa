// The frame loop: a plain loop on a desktop, the browser's animation frame in a page.
#include "engine/platform/platform.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace lumi {

#ifndef __EMSCRIPTEN__

int RunMainLoop(std::function<bool()> frame, std::function<int()> finish) {
    while (frame()) {
    }
    return finish();
}

bool FramesPacedByHost() { return false; }
void PersistUserData() {}

#else

namespace {

struct Loop {
    std::function<bool()> frame;
    std::function<int()> finish;
};

// Copies the page's store from memory into IndexedDB at most this often while the game runs (and
// whenever the page is hidden); each copy is one IndexedDB transaction, so a tab closed mid-copy
// leaves the previous complete copy.
constexpr double kPersistEveryMs = 500;

void OneFrame(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (loop->frame()) {
        static double lastPersist = 0;
        double now = emscripten_get_now();
        if (now - lastPersist > kPersistEveryMs) {
            lastPersist = now;
            PersistUserData();
        }
        return;
    }
    emscripten_cancel_main_loop();
    int status = loop->finish();
    PersistUserData();
    emscripten_force_exit(status);
}

}  // namespace

int RunMainLoop(std::function<bool()> frame, std::function<int()> finish) {
    // The caller's frame stays on the stack (the loop below does not unwind it), and so do the
    // objects `frame` refers to; this one lives as long as the page.
    static Loop loop;
    loop.frame = std::move(frame);
    loop.finish = std::move(finish);
    emscripten_set_main_loop_arg(OneFrame, &loop, 0, 1);
    return 0;  // not reached
}

bool FramesPacedByHost() { return true; }

void PersistUserData() {
    MAIN_THREAD_EM_ASM({
        if (Module.lumiPersist) Module.lumiPersist();
    });
}

#endif

}  // namespace lumi
