// libFuzzer: the settings loader on any bytes as settings.json (and, by the first byte, as the backup
// or a set-aside copy beside it). Loading never crashes, and whatever loaded saves and reads back the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/settings/settings.h"
#include "game/core/Progress.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const uint8_t* data, size_t size) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir = fs::temp_directory_path() / ("lumi_fuzz_settings_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (size == 0) return 0;
    int mode = data[0] % 3;  // the rest: settings.json alone, or its first half and a backup or a set-aside copy
    ++data;
    --size;
    size_t half = mode == 0 ? size : size / 2;
    Write(dir / "settings.json", data, half);
    if (mode != 0) Write(dir / (mode == 1 ? "settings.json.bak" : "settings.json.broken-1"), data + half, size - half);
    std::map<std::string, int> loaded;
    bool saved = false;
    {
        lumi::Settings s(dir.string(), lumi::progress::Measure);
        loaded = s.All();
        saved = s.Save();
    }
    if (saved && lumi::Settings(dir.string()).All() != loaded) std::abort();
    return 0;
}
