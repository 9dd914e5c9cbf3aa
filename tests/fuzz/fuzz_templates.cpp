// libFuzzer: the template compiler on any bytes as a template file. It may refuse them, never crash.
// The fuzzed file sits among the shipped resources, so its includes, sprites and animators resolve.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/templates/template.h"
#include "game/game_setup.h"

namespace fs = std::filesystem;

namespace {

fs::path MakeRoot() {
    fs::path root = fs::temp_directory_path() / ("lumi_fuzz_templates_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    for (const auto& e : fs::directory_iterator(LUMI_RESOURCE_DIR))
        fs::create_symlink(e.path(), root / e.path().filename());
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path root = [] {
        lumi::RegisterGameTypes();
        lumi::SetLogSink([](lumi::LogLevel, const std::string&) {});
        fs::path r = MakeRoot();
        lumi::TemplateLibrary::Get().SetRoot(r.string());
        return r;
    }();
    std::ofstream(root / "Fuzzed.json", std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    lumi::TemplateLibrary& lib = lumi::TemplateLibrary::Get();
    lib.ClearCache();
    std::string error;
    auto t = lib.Load("Fuzzed", &error);
    if (!t && error.find("Fuzzed.json") == std::string::npos) __builtin_trap();  // a refusal names its file
    return 0;
}
