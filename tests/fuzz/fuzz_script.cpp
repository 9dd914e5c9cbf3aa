// libFuzzer: the play-script reader on any bytes as a script. It reads and checks every line (what a
// run does before the first one runs) and may refuse the text, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    lumi::ScriptResult r = lumi::ScriptDriver::CheckText(text, "fuzzed.play");
    if (!r.ok && r.line <= 0) __builtin_trap();  // a refusal names its line
    (void)r.Text();
    return 0;
}
