// "Another game is open" in a browser: the page asks for a Web Lock named for the game before the
// program starts (web/page.js); the settings folder's flock succeeds only in the tab holding it, so a
// second tab of the same site plays on without saving, as a second desktop game does. (The page's
// own C library pretends every flock succeeds; the build links this one in front of it.)
#include <emscripten.h>
#include <errno.h>

extern "C" int __real_flock(int fd, int operation);

extern "C" int __wrap_flock(int fd, int operation) {
    int held = MAIN_THREAD_EM_ASM_INT({ return Module.lumiHoldsLock === false ? 0 : 1; });
    if (!held) {
        errno = EWOULDBLOCK;
        return -1;
    }
    return __real_flock(fd, operation);
}
