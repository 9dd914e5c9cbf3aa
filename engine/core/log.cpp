/*
 * Counts errors, prints a line to stderr and then passes it to the installed sink; Info lines
 * reach the sink even when stderr skips them.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace lumi {

namespace {
LogSink& Sink() {
    static LogSink sink;
    return sink;
}
bool verbose = false;
int errors = 0;
}  // namespace

void Log(LogLevel level, const std::string& text) {
    if (level == LogLevel::Error) ++errors;
    if (level != LogLevel::Info || verbose)
        std::fprintf(stderr, "%s%s\n", level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : ""),
                     text.c_str());
    // An empty sink tests false and is skipped.
    if (Sink()) Sink()(level, text);
}

void SetLogSink(LogSink sink) { Sink() = std::move(sink); }
void SetVerboseLog(bool v) { verbose = v; }
int ErrorCount() { return errors; }

}  // namespace lumi
