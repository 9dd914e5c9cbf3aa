#include "engine/settings/settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

namespace lumi {
namespace {

namespace fs = std::filesystem;

constexpr const char* FILE_NAME = "settings.json";
constexpr const char* LOCK_NAME = "settings.lock";
constexpr const char* BROKEN_PREFIX = "settings.json.broken-";
constexpr const char* TEMP_PREFIX = "settings.json.tmp";
constexpr off_t MAX_FILE_BYTES = 16 << 20;  // far beyond any real progress; keeps a stray huge file out of memory

enum class FileRead { Missing, Unavailable, Broken, Good };

FileRead ParseValues(const std::string& text, Settings::Values& values, std::string& why) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        why = "not valid JSON";
        return FileRead::Broken;
    }
    if (!doc.is_object()) {
        why = "not a JSON object";
        return FileRead::Broken;
    }
    Settings::Values parsed;
    for (const auto& [key, value] : doc.items()) {
        bool fits = (value.is_number_unsigned() && value.get<uint64_t>() <= uint64_t(INT_MAX)) ||
                    (value.is_number_integer() && !value.is_number_unsigned() && value.get<int64_t>() >= INT_MIN &&
                     value.get<int64_t>() <= INT_MAX);
        if (!fits) {
            why = "value of \"" + key + "\" is not an integer";
            return FileRead::Broken;
        }
        parsed[key] = value.get<int>();
    }
    values = std::move(parsed);
    return FileRead::Good;
}

// Reads a file that must be a JSON object whose every value is an int. `why` says what is wrong.
// Unavailable means the file is there but could not be read just now (permissions, I/O, no handles):
// it may be perfectly good, so it must be neither set aside nor replaced.
FileRead ReadValues(const fs::path& path, Settings::Values& values, std::string& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return FileRead::Missing;
        why = std::strerror(errno);
        return FileRead::Unavailable;
    }
    // Checked before opening: opening a FIFO for reading waits for a writer that never comes.
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return FileRead::Broken;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return errno == ENOENT ? FileRead::Missing : FileRead::Unavailable;
    }
    std::string text;
    FileRead result = FileRead::Good;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // swapped for something else since the stat
        why = "not a regular file";
        result = FileRead::Broken;
    } else if (st.st_size > MAX_FILE_BYTES) {
        why = "far too large for a settings file";
        result = FileRead::Broken;
    } else {
        char buf[8192];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::strerror(errno);
                result = FileRead::Unavailable;
                break;
            }
            if (n == 0) break;
            text.append(buf, size_t(n));
            if (text.size() > size_t(MAX_FILE_BYTES)) {
                why = "far too large for a settings file";
                result = FileRead::Broken;
                break;
            }
        }
    }
    ::close(fd);
    if (result != FileRead::Good) return result;
    return ParseValues(text, values, why);
}

// Moves a broken file out of the way under a name that does not exist yet. link() refuses to replace an
// existing name, so two breakages in the same second never overwrite each other's evidence.
std::string SetAside(const fs::path& file) {
    std::string base = file.string() + ".broken-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    for (int n = 0; n < 1000; ++n) {
        std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
        if (::link(file.c_str(), candidate.c_str()) == 0) {
            ::unlink(file.c_str());
            return candidate;
        }
        if (errno == EEXIST) continue;
        // File systems without hard links (and directories): check, then rename (we hold the folder's lock).
        std::error_code ec;
        if (fs::exists(fs::symlink_status(candidate, ec))) continue;
        if (::rename(file.c_str(), candidate.c_str()) == 0) return candidate;
        return "";
    }
    return "";
}

// The newest set-aside copy that reads as good, other than `skip`.
fs::path NewestReadableBroken(const fs::path& dir, const std::string& skip, Settings::Values& values) {
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (name.rfind(BROKEN_PREFIX, 0) != 0 || e.path().string() == skip) continue;
        std::error_code tec;
        auto when = fs::last_write_time(e.path(), tec);
        if (!tec) found.push_back({when, e.path()});
    }
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first != b.first ? a.first > b.first : a.second > b.second; });
    for (auto& [when, path] : found) {
        std::string why;
        if (ReadValues(path, values, why) == FileRead::Good) return path;
    }
    return {};
}

long CountKeys(const Settings::Values& v) { return static_cast<long>(v.size()); }

bool SyncDirectory(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync a directory
    ::close(fd);
    return ok;
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Temporary files of saves cut short. Only the lock holder calls this, so none of them is being written.
void ClearStaleTemps(const fs::path& dir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.path().filename().string().rfind(TEMP_PREFIX, 0) != 0) continue;
        std::error_code rec;
        fs::remove(e.path(), rec);  // a file, or an empty folder squatting on the name
    }
}

}  // namespace

Settings::Settings(std::string directory, ProgressMeasure measure)
    : directory_(std::move(directory)), measure_(measure ? std::move(measure) : ProgressMeasure(CountKeys)) {
    if (directory_.empty()) return;
    fs::path dir(directory_);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) std::fprintf(stderr, "settings: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());

    // flock belongs to the open file, so the kernel lets it go when the process ends however it ends.
    lockFd_ = ::open((dir / LOCK_NAME).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0) lockFd_ = ::open((dir / LOCK_NAME).c_str(), O_RDONLY | O_CLOEXEC);  // read-only folder
    if (lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        trouble_ = Trouble::InUse;
        troubleText_ = "another running game uses " + directory_ + "; this one will not save progress";
        std::fprintf(stderr, "settings: %s\n", troubleText_.c_str());
    }
    if (trouble_ != Trouble::InUse) ClearStaleTemps(dir);

    std::string report, inUse = troubleText_;
    Read read = Load(values_, report);
    if (trouble_ == Trouble::InUse) troubleText_ = inUse;
    else if (read == Read::Unavailable) trouble_ = Trouble::Unreadable;
    if (!report.empty()) std::fprintf(stderr, "settings: %s\n", report.c_str());
}

Settings::~Settings() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

Settings::Read Settings::Load(Values& out, std::string& report) {
    fs::path dir(directory_);
    fs::path main = dir / FILE_NAME;
    fs::path backup = dir / (std::string(FILE_NAME) + ".bak");
    std::string why, backupWhy;
    Values fromBackup;
    switch (ReadValues(main, out, why)) {
        case FileRead::Good: return Read::Good;
        case FileRead::Missing:
            // A fresh install has neither file; a missing main file with a backup means a save was cut short.
            out.clear();
            if (ReadValues(backup, fromBackup, backupWhy) == FileRead::Good) out = fromBackup;
            return Read::Missing;
        case FileRead::Unavailable: {
            bool restored = ReadValues(backup, fromBackup, backupWhy) == FileRead::Good;
            out = restored ? fromBackup : Values{};
            troubleText_ = main.string() + " cannot be opened (" + why + "); nothing is saved until it can be read";
            report = troubleText_ + (restored ? "; playing on from the last good copy" : "; playing on from defaults");
            return Read::Unavailable;
        }
        case FileRead::Broken: break;
    }
    // Only the lock holder moves files; a second game just reads around the broken one.
    std::string aside = trouble_ == Trouble::InUse ? "" : SetAside(main);
    bool restored = ReadValues(backup, fromBackup, backupWhy) == FileRead::Good;
    Values fromAside;
    fs::path older = NewestReadableBroken(dir, aside, fromAside);
    std::string source = restored ? backup.string() : "";
    out = restored ? fromBackup : Values{};
    if (!older.empty() && (!restored || measure_(fromAside) > measure_(fromBackup))) {
        out = fromAside;
        source = older.string();
    }
    std::string where = trouble_ == Trouble::InUse ? "left in place"
                        : aside.empty()            ? "could not be moved aside"
                                                   : "moved to " + aside;
    report = main.string() + " is unreadable (" + why + "), " + where + "; " +
             (source.empty() ? "starting with default settings" : "restored the copy with the most progress from " + source);
    return Read::Broken;
}

int Settings::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool Settings::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void Settings::SetInt(const std::string& key, int value) {
    values_[key] = value;
    written_.insert(key);
}

bool Settings::Refuse(Trouble trouble, const std::string& why) {
    // One line per new reason: a retry at every save would otherwise repeat it for the whole session.
    if (trouble != trouble_ || why != troubleText_) std::fprintf(stderr, "settings: %s\n", why.c_str());
    trouble_ = trouble;
    troubleText_ = why;
    return false;
}

bool Settings::Save() {
    std::optional<SaveJob> job = BeginSave();
    if (!job) return trouble_ == Trouble::None || directory_.empty();
    return EndSave(*job, WriteSave(*job));
}

std::optional<Settings::SaveJob> Settings::BeginSave() {
    if (directory_.empty()) return std::nullopt;
    if (trouble_ == Trouble::InUse) {
        Refuse(Trouble::InUse, troubleText_);
        return std::nullopt;
    }
    if (trouble_ == Trouble::Unreadable) {
        // Once the file reads again it is the truth, with this session's own changes laid over it.
        Values fresh;
        std::string report;
        if (Load(fresh, report) == Read::Unavailable) {
            Refuse(Trouble::Unreadable, troubleText_);
            return std::nullopt;
        }
        for (const auto& key : written_) fresh[key] = values_[key];
        values_ = std::move(fresh);
        if (!report.empty()) std::fprintf(stderr, "settings: %s\n", report.c_str());
        trouble_ = Trouble::None;
    }
    SaveJob job;
    job.directory = directory_;
    job.text = nlohmann::json(values_).dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    job.written = std::move(written_);
    written_.clear();
    return job;
}

std::string Settings::WriteSave(const SaveJob& job) {
    fs::path dir(job.directory);
    fs::path main = dir / FILE_NAME;
    fs::path backup = dir / (std::string(FILE_NAME) + ".bak");
    // A fresh name each time, so nothing squatting on one fixed name can block saving.
    std::string temp = (dir / (std::string(TEMP_PREFIX) + "-XXXXXX")).string();
    auto fail = [&](const char* what, bool created) {
        std::string why = std::string("cannot save ") + main.string() + " (" + what + ": " + std::strerror(errno) + ")";
        if (created) ::unlink(temp.c_str());
        return why;
    };
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        temp = (dir / (std::string(TEMP_PREFIX) + "-XXXXXX")).string();
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return fail("open", false);
    }
    bool written = ::fchmod(fd, 0644) == 0 && WriteAll(fd, job.text) && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        saved = errno;
    }
    errno = saved;
    if (!written) return fail("write", true);

    // The current file becomes the backup. It was itself renamed into place complete, so it is a good copy;
    // between the unlink and the link a crash leaves the main file, which is enough.
    struct stat st {};
    if (::lstat(main.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        ::unlink(backup.c_str());
        if (::link(main.c_str(), backup.c_str()) != 0) {
            std::error_code ec;
            fs::copy_file(main, backup, fs::copy_options::overwrite_existing, ec);
        }
    }
    if (::rename(temp.c_str(), main.c_str()) != 0) return fail("rename", true);
    SyncDirectory(dir);
    return "";
}

bool Settings::EndSave(SaveJob& job, const std::string& failure) {
    if (!failure.empty()) {
        // The keys are still unsaved: the next save writes them, and an unreadable file gets them laid over it.
        written_.merge(job.written);
        return Refuse(Trouble::SaveFailed, failure);
    }
    if (trouble_ == Trouble::SaveFailed) std::fprintf(stderr, "settings: saving works again\n");
    if (trouble_ != Trouble::InUse && trouble_ != Trouble::Unreadable) {
        trouble_ = Trouble::None;
        troubleText_.clear();
    }
    return true;
}

}  // namespace lumi
