#pragma once
// Worker threads and their owners. The process's id without a system call each time: owners of worker
// threads ask it every frame to tell a forked child (which has none of its parent's threads) from the
// process that made them.
#include <sys/types.h>

namespace lumi {

pid_t ProcessId();

// Runs the calling worker thread behind the main thread (Linux): its work waits for a core the frame
// does not need and never takes one from it. Workers with a lower niceness go before those with a
// higher one; at 19 (work nothing waits for soon) a worker runs only on a core left idle.
void RunBehindMainThread(int niceness);

}  // namespace lumi
