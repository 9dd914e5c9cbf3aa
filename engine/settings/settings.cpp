#include "engine/settings/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace lumi {
namespace {

namespace fs = std::filesystem;

constexpr const char* FILE_NAME = "settings.json";

enum class ReadResult { Missing, Broken, Good };

// Reads a file that must be a JSON object whose every value is an int. `why` says what is wrong.
ReadResult ReadValues(const fs::path& path, std::map<std::string, int>& values, std::string& why) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return ReadResult::Missing;
    std::ifstream in(path, std::ios::binary);
    if (ec || !fs::is_regular_file(status) || !in) {
        why = ec ? ec.message() : "cannot open";
        return ReadResult::Broken;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        why = "read error";
        return ReadResult::Broken;
    }
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) {
        why = "not valid JSON";
        return ReadResult::Broken;
    }
    if (!doc.is_object()) {
        why = "not a JSON object";
        return ReadResult::Broken;
    }
    std::map<std::string, int> parsed;
    for (const auto& [key, value] : doc.items()) {
        bool fits = (value.is_number_unsigned() && value.get<uint64_t>() <= uint64_t(INT_MAX)) ||
                    (value.is_number_integer() && !value.is_number_unsigned() && value.get<int64_t>() >= INT_MIN &&
                     value.get<int64_t>() <= INT_MAX);
        if (!fits) {
            why = "value of \"" + key + "\" is not an integer";
            return ReadResult::Broken;
        }
        parsed[key] = value.get<int>();
    }
    values = std::move(parsed);
    return ReadResult::Good;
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
        // File systems without hard links: check, then rename (only this process writes here).
        std::error_code ec;
        if (fs::exists(candidate, ec)) continue;
        if (::rename(file.c_str(), candidate.c_str()) == 0) return candidate;
        return "";
    }
    return "";
}

bool SyncDirectory(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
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

}  // namespace

Settings::Settings(std::string directory) : directory_(std::move(directory)) {
    if (directory_.empty()) return;
    fs::path dir(directory_);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) std::fprintf(stderr, "settings: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());

    fs::path main = dir / FILE_NAME;
    fs::path backup = dir / (std::string(FILE_NAME) + ".bak");
    std::string why;
    ReadResult result = ReadValues(main, values_, why);
    if (result == ReadResult::Good) return;

    std::string backupWhy;
    if (result == ReadResult::Missing) {
        // A fresh install has neither file; a missing main file with a backup means a save was cut short.
        ReadValues(backup, values_, backupWhy);
        return;
    }

    std::string aside = SetAside(main);
    bool restored = ReadValues(backup, values_, backupWhy) == ReadResult::Good;
    if (!restored) values_.clear();
    std::string where = aside.empty() ? "could not be moved aside" : "moved to " + aside;
    std::fprintf(stderr, "settings: %s is unreadable (%s), %s; %s\n", main.c_str(), why.c_str(), where.c_str(),
                 restored ? ("restored the last good copy from " + backup.string()).c_str()
                          : "starting with default settings");
}

int Settings::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool Settings::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void Settings::SetInt(const std::string& key, int value) { values_[key] = value; }

bool Settings::Save() {
    if (directory_.empty()) return true;
    fs::path dir(directory_);
    fs::path main = dir / FILE_NAME;
    fs::path temp = dir / (std::string(FILE_NAME) + ".tmp");
    fs::path backup = dir / (std::string(FILE_NAME) + ".bak");
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "settings: cannot save %s (%s: %s)\n", main.c_str(), what, std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    };

    std::string text = nlohmann::json(values_).dump(1) + "\n";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return fail("open");
    }
    bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    if (::close(fd) != 0) written = false;
    if (!written) return fail("write");

    // The current file becomes the backup. It was itself renamed into place complete, so it is a good copy;
    // between the unlink and the link a crash leaves the main file, which is enough.
    if (::access(main.c_str(), F_OK) == 0) {
        ::unlink(backup.c_str());
        if (::link(main.c_str(), backup.c_str()) != 0) {
            std::error_code ec;
            fs::copy_file(main, backup, fs::copy_options::overwrite_existing, ec);
        }
    }
    if (::rename(temp.c_str(), main.c_str()) != 0) return fail("rename");
    SyncDirectory(dir);
    return true;
}

}  // namespace lumi
