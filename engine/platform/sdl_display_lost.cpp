// The display connection going away mid-game. SDL talks to X through Xlib, whose default reaction to
// a broken connection is exit(1) inside whatever call noticed it: no save, no message of ours.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <utility>

#include "engine/platform/platform.h"

#ifdef LUMI_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace lumi {
namespace {

std::function<int()>& LastWords() {
    static std::function<int()> words;
    return words;
}

#ifdef LUMI_HAVE_X11
// Xlib exits when this returns, so it never does. The connection is dead; only files are touched.
int DisplayBroken(Display*) {
    static bool once = false;
    if (once) _exit(1);
    once = true;
    std::fputs("lumivale: the display connection was lost; saving and closing\n", stderr);
    std::fflush(stderr);
    int status = LastWords() ? LastWords()() : 1;
    std::fflush(nullptr);
    _exit(status);
}
#endif

}  // namespace

void OnDisplayLost(std::function<int()> lastWords) {
    LastWords() = std::move(lastWords);
#ifdef LUMI_HAVE_X11
    XSetIOErrorHandler(DisplayBroken);
#endif
}

}  // namespace lumi
