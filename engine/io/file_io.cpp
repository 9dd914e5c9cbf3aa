/*
 * Reads whole files up to a size limit, and replaces files so that a failed write leaves the old
 * one in place. New content goes to a fresh temporary file beside the target, is flushed to disk
 * and renamed over the target, and the folder is flushed last. Failed reads and writes come back
 * with a reason in text.
 */
#include "engine/io/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace lumi::fileio {
namespace {

std::string Errno() { return std::strerror(errno); }

bool WriteAll(int fd, std::string_view data) {
    size_t done = 0;
    // One write may take only part of the data: if 4 of 10 bytes go, the next call starts at byte
    // 4 with 6 left.
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// A rename changes the folder, not the file, so the folder needs its own flush for the new name to
// survive a power cut.
void SyncFolder(const std::string& file) {
    std::string dir = std::filesystem::path(file).parent_path().string();
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);  // some file systems cannot sync a folder; the rename is done either way
    ::close(fd);
}

}  // namespace

ReadResult ReadFile(const std::string& path, ReadOptions options) {
    ReadResult r;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer that never comes.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (options.followLinks ? 0 : O_NOFOLLOW);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        // ENOTDIR means a parent in the path is not a folder, so the file cannot exist either.
        if (errno == ENOENT || errno == ENOTDIR) {
            r.status = ReadStatus::Missing;
            r.why = "no such file";
        } else if (errno == ELOOP && !options.followLinks) {
            r.status = ReadStatus::NotRegular;
            r.why = "a link, not a file";
        } else {
            r.status = ReadStatus::Unavailable;
            r.why = Errno();
        }
        return r;
    }
    struct stat st {};
    // Asked of the open descriptor, not the path, so the file checked is the file read even if the
    // name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        r.status = ReadStatus::Unavailable;
        r.why = Errno();
    } else if (!S_ISREG(st.st_mode)) {
        r.status = ReadStatus::NotRegular;
        r.why = "not a regular file";
    } else if (size_t(st.st_size) > options.maxBytes) {
        r.status = ReadStatus::TooLarge;
        r.why = "larger than " + std::to_string(options.maxBytes) + " bytes";
    } else {
        r.status = ReadStatus::Good;
        r.bytes.reserve(size_t(st.st_size));
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                r.status = ReadStatus::Unavailable;
                r.why = Errno();
                break;
            }
            if (n == 0) break;
            r.bytes.append(buf, size_t(n));
            if (r.bytes.size() > options.maxBytes) {  // grew while being read
                r.status = ReadStatus::TooLarge;
                r.why = "larger than " + std::to_string(options.maxBytes) + " bytes";
                break;
            }
        }
    }
    ::close(fd);
    // A read that failed or outgrew the limit part way hands back no partial content.
    if (!r.ok()) r.bytes.clear();
    return r;
}

void RemoveStaleTemps(const std::string& target) {
    std::filesystem::path file(target);
    // ".tmp" alone too: the name an older version wrote through.
    std::string prefix = file.filename().string() + ".tmp";
    std::error_code ec;
    std::filesystem::path dir = file.parent_path().empty() ? "." : file.parent_path();
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        // For save.dat this matches save.dat.tmp-a1B2c3 but not save.dat. A temp still waiting for
        // its rename matches too, so do not run this between WriteTemp and Commit for the same
        // target.
        if (e.path().filename().string().rfind(prefix, 0) != 0) continue;
        std::error_code rec;
        std::filesystem::remove(e.path(), rec);  // a file, a link, or an empty folder squatting on the name
    }
}

std::string WriteTemp(const std::string& target, std::string_view bytes, std::string& why, unsigned mode) {
    // A fresh name each time (mkostemp opens with O_EXCL, which never follows a link), so nothing planted
    // on a fixed name can be written through or block the save.
    std::string temp = target + ".tmp-XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = "open: " + Errno();
        return "";
    }
    // mkostemp creates the file with owner-only access, hence the fchmod. The fsync must come
    // before the rename in Commit, or a crash could leave the target's name on incomplete data.
    bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Kept because close may overwrite errno; a close error counts only when everything before it
    // succeeded.
    int saved = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        saved = errno;
    }
    if (!written) {
        why = "write: " + std::string(std::strerror(saved));
        ::unlink(temp.c_str());
        return "";
    }
    return temp;
}

std::string Commit(const std::string& temp, const std::string& target) {
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        // The reason is taken before unlink can change errno.
        std::string why = "rename: " + Errno();
        ::unlink(temp.c_str());
        return why;
    }
    SyncFolder(target);
    return "";
}

std::string WriteFileAtomic(const std::string& target, std::string_view bytes, unsigned mode) {
    std::string why;
    std::string temp = WriteTemp(target, bytes, why, mode);
    return temp.empty() ? why : Commit(temp, target);
}

}  // namespace lumi::fileio
