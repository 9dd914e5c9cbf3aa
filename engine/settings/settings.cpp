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
#include <cmath>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/io/file_io.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

constexpr const char* FILE_NAME = "settings.json";
constexpr const char* BROKEN_PREFIX = "settings.json.broken-";

enum class FileRead { Missing, Unavailable, Broken, Good };

// The value of a key, when it is a whole number that fits an int (60.0 is 60: a whole number written as
// a float is still that number).
std::optional<int> AsInt(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        uint64_t v = value.get<uint64_t>();
        if (v <= uint64_t(INT_MAX)) return int(v);
    } else if (value.is_number_integer()) {
        int64_t v = value.get<int64_t>();
        if (v >= INT_MIN && v <= INT_MAX) return int(v);
    } else if (value.is_number_float()) {
        double v = value.get<double>();
        if (std::isfinite(v) && v == std::floor(v) && v >= double(INT_MIN) && v <= double(INT_MAX)) return int(v);
    }
    return std::nullopt;
}

// What a bad value looked like, cut short: a log line must stay a line.
std::string Quote(const nlohmann::json& value) {
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

// A JSON object is read key by key: a key whose value is not an int lands in `bad` (key -> what it held)
// and the others are kept.
FileRead ParseValues(const std::string& text, Settings::Values& values, std::map<std::string, std::string>* bad,
                     std::string& why) {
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
        if (std::optional<int> v = AsInt(value)) parsed[key] = *v;
        else if (bad) (*bad)[key] = Quote(value);
    }
    values = std::move(parsed);
    return FileRead::Good;
}

// Reads a file that must be a JSON object of ints. `why` says what is wrong. Unavailable means the file
// is there but could not be read just now (permissions, I/O, no handles, a link loop): it may be
// perfectly good, so it must be neither set aside nor replaced. A link is followed: a player may keep
// the file elsewhere.
FileRead ReadValues(const fs::path& path, Settings::Values& values, std::string& why,
                    std::map<std::string, std::string>* bad = nullptr) {
    fileio::ReadResult file = fileio::ReadFile(path.string(), {.maxBytes = fileio::MAX_SETTINGS_BYTES});
    switch (file.status) {
        case fileio::ReadStatus::Good: return ParseValues(file.bytes, values, bad, why);
        case fileio::ReadStatus::Missing: return FileRead::Missing;
        case fileio::ReadStatus::Unavailable: why = file.why; return FileRead::Unavailable;
        case fileio::ReadStatus::NotRegular:
        case fileio::ReadStatus::TooLarge: why = file.why; return FileRead::Broken;
    }
    return FileRead::Broken;
}

// Where a save lands: through a link to the file it names, so a linked settings.json stays linked.
// A dangling link is replaced by the file; a loop is an error.
std::string SaveTarget(const fs::path& main, std::string& why) {
    struct stat st {};
    if (::lstat(main.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return main.string();
    std::error_code ec;
    fs::path target = fs::canonical(main, ec);
    if (!ec) return target.string();
    if (ec == std::errc::no_such_file_or_directory) return main.string();
    why = main.string() + " is a link that cannot be followed (" + ec.message() + ")";
    return "";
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

}  // namespace

Settings::Values Settings::Merge(const Values& disk, const Values& session, const std::set<std::string>& changed,
                                 const MergeRule& rule) {
    Values out = disk;
    for (const auto& [key, mine] : session) {
        auto it = out.find(key);
        if (it == out.end()) out[key] = mine;
        else if (changed.count(key)) it->second = rule ? rule(key, it->second, mine) : mine;
    }
    return out;
}

Settings::Settings(std::string directory, ProgressMeasure measure, MergeRule merge)
    : directory_(std::move(directory)),
      measure_(measure ? std::move(measure) : ProgressMeasure(CountKeys)),
      merge_(std::move(merge)) {
    if (directory_.empty()) return;
    fs::path dir(directory_);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) std::fprintf(stderr, "settings: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());

    if (!LockFolder()) std::fprintf(stderr, "settings: %s\n", troubleText_.c_str());
    // Temporary files of saves cut short. Only the lock holder clears them: none is being written.
    if (trouble_ != Trouble::InUse) fileio::RemoveStaleTemps((dir / FILE_NAME).string());

    std::string report, inUse = troubleText_;
    Read read = Load(values_, report);
    if (trouble_ == Trouble::InUse) troubleText_ = inUse;
    else if (read == Read::Unavailable) trouble_ = Trouble::Unreadable;
    if (!report.empty()) std::fprintf(stderr, "settings: %s\n", report.c_str());
}

Settings::~Settings() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

// The lock is on the folder itself: a lock file could be deleted under a running game, letting a second
// one in. flock belongs to the open folder, so the kernel lets it go when the process ends however it ends.
bool Settings::LockFolder() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return true;
    ::close(lockFd_);
    lockFd_ = -1;
    trouble_ = Trouble::InUse;
    troubleText_ = "another running game uses " + directory_ + "; this one will not save progress";
    return false;
}

Settings::Read Settings::Load(Values& out, std::string& report) {
    fs::path dir(directory_);
    fs::path main = dir / FILE_NAME;
    fs::path backup = dir / (std::string(FILE_NAME) + ".bak");
    std::string why, backupWhy;
    Values fromBackup;
    std::map<std::string, std::string> bad;
    switch (ReadValues(main, out, why, &bad)) {
        case FileRead::Good: {
            if (bad.empty()) return Read::Good;
            // Each bad value is repaired alone, from the backup when it holds a good one.
            bool haveBackup = ReadValues(backup, fromBackup, backupWhy) == FileRead::Good;
            for (const auto& [key, held] : bad) {
                auto from = haveBackup ? fromBackup.find(key) : fromBackup.end();
                std::string fix = "left out (its default applies)";
                if (from != fromBackup.end()) {
                    out[key] = from->second;
                    written_.insert(key);
                    fix = "the backup's " + std::to_string(from->second) + " used";
                }
                report += (report.empty() ? "" : "\nsettings: ") + main.string() + ": \"" + key + "\" is not an integer (" +
                          held + "); " + fix;
            }
            return Read::Good;
        }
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
    // The folder moved away and made again under a running game is not the one locked: lock it anew, or
    // another game has it.
    struct stat held {}, now {};
    if (lockFd_ >= 0 && ::fstat(lockFd_, &held) == 0 && ::stat(directory_.c_str(), &now) == 0 &&
        (held.st_dev != now.st_dev || held.st_ino != now.st_ino) && !LockFolder()) {
        std::string why = troubleText_;
        trouble_ = Trouble::None;
        Refuse(Trouble::InUse, why);
        return std::nullopt;
    }
    if (trouble_ == Trouble::Unreadable) {
        // Once the file reads again, the save merges this session's changes onto it.
        Values fresh;
        std::string why;
        if (ReadValues(fs::path(directory_) / FILE_NAME, fresh, why) == FileRead::Unavailable) {
            Refuse(Trouble::Unreadable, troubleText_);
            return std::nullopt;
        }
        trouble_ = Trouble::None;
        troubleText_.clear();
    }
    SaveJob job;
    job.directory = directory_;
    job.values = values_;
    job.written = std::move(written_);
    job.merge = merge_;
    job.sequence = ++saves_;
    written_.clear();
    return job;
}

std::string Settings::WriteSave(SaveJob& job) {
    fs::path dir(job.directory);
    fs::path main = dir / FILE_NAME;
    fs::path backup = dir / (std::string(FILE_NAME) + ".bak");
    auto fail = [&](const std::string& what) { return "cannot save " + main.string() + " (" + what + ")"; };

    // The newest readable copy is the base: another session may have saved since this one loaded.
    std::string why;
    Values disk;
    switch (ReadValues(main, disk, why)) {
        case FileRead::Good: break;
        case FileRead::Unavailable: return fail("it cannot be read now: " + why);
        case FileRead::Broken: SetAside(main); [[fallthrough]];
        case FileRead::Missing:
            disk.clear();
            if (ReadValues(backup, disk, why) != FileRead::Good) disk.clear();
            break;
    }
    Values merged = Merge(disk, job.values, job.written, job.merge);
    std::string text = nlohmann::json(merged).dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::string target = SaveTarget(main, why);
    if (target.empty()) return fail(why);
    std::string temp = fileio::WriteTemp(target, text, why);
    if (temp.empty()) {
        std::error_code ec;
        fs::create_directories(dir, ec);  // the folder was removed under the game
        temp = fileio::WriteTemp(target, text, why);
        if (temp.empty()) return fail(why);
    }

    // The current file becomes the backup. It was itself renamed into place complete, so it is a good copy;
    // between the unlink and the link a crash leaves the main file, which is enough.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        ::unlink(backup.c_str());
        if (::link(target.c_str(), backup.c_str()) != 0) {
            std::error_code ec;
            fs::copy_file(target, backup, fs::copy_options::overwrite_existing, ec);
        }
    }
    if (std::string failed = fileio::Commit(temp, target); !failed.empty()) return fail(failed);
    job.saved = std::move(merged);
    return "";
}

bool Settings::EndSave(SaveJob& job, const std::string& failure) {
    if (!failure.empty()) {
        // The keys are still unsaved: the next save writes them, and an unreadable file gets them laid over it.
        written_.merge(job.written);
        return Refuse(Trouble::SaveFailed, failure);
    }
    // What is on disk now is the truth, except for keys set since this save was asked for. An older save's
    // outcome is not: a newer one carries newer values.
    if (job.sequence == saves_)
        for (const auto& [key, value] : job.saved)
            if (!written_.count(key)) values_[key] = value;
    if (trouble_ == Trouble::SaveFailed) std::fprintf(stderr, "settings: saving works again\n");
    if (trouble_ != Trouble::InUse && trouble_ != Trouble::Unreadable) {
        trouble_ = Trouble::None;
        troubleText_.clear();
    }
    return true;
}

}  // namespace lumi
