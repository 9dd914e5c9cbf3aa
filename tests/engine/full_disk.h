#pragma once
// A full disk for the length of a scope: writes past `bytes` bytes of a file fail (EFBIG) instead of
// killing the process, and the old limit comes back at the end.
#include <csignal>
#include <sys/resource.h>

namespace lumi {

class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &was_);
        rlimit tiny = was_;
        tiny.rlim_cur = bytes;
        applied_ = setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &was_);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool applied() const { return applied_; }

private:
    rlimit was_{};
    bool applied_ = false;
};

}  // namespace lumi
