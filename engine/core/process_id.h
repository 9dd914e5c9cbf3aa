#pragma once
// Worker threads and their owners. The process's id without a system call each time: owners of worker
// threads ask it every frame to tell a forked child (which has none of its parent's threads) from the
// process that made them.
#include <sys/types.h>

namespace lumi {

pid_t ProcessId();

// Runs the calling worker thread behind the main thread (Linux: the idle scheduling class, or the
// given niceness where that is refused): its work waits for a core the frame does not need.
void RunBehindMainThread(int niceness);

}  // namespace lumi
