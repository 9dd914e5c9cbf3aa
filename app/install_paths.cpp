/*
 * Finds the resource and pictures folders by probing the disk on each call, where a failed lookup
 * falls through to the next candidate.
 */
#include "app/install_paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace lumi {

namespace fs = std::filesystem;

namespace {
// One scene file marks a resource folder; with the error code, a missing path gives false instead
// of throwing.
bool IsResourceDir(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "scenes" / "Game.json", ec);
}

// XDG_PICTURES_DIR from the user-dirs file ("$HOME/Pictures" style), when set there.
std::string XdgPictures(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path file = (config && *config ? fs::path(config) : fs::path(home) / ".config") / "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // Drops the five characters of $HOME: with home /home/ana, "$HOME/Pictures" becomes
        // /home/ana/Pictures.
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        return value;
    }
    return "";
}
}  // namespace

std::string DefaultResourceDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two levels up from the resolved binary: /opt/x/bin/app gives /opt/x/share/lumivale.
        fs::path installed = exe.parent_path().parent_path() / "share" / "lumivale";
        if (IsResourceDir(installed)) return installed.string();
    }
    return LUMI_RESOURCE_DIR;
}

std::string PicturesDir() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return "";
    std::error_code ec;
    // Tried in order, so a configured folder that does not exist still falls back to ~/Pictures.
    for (const std::string& dir : {XdgPictures(home), std::string(home) + "/Pictures"})
        if (!dir.empty() && fs::is_directory(dir, ec)) return dir;
    return "";
}

}  // namespace lumi
