#pragma once
// One log for the engine and the game: lines go to stderr and to whatever sink is installed
// (the play-script driver records them as events).
#include <functional>
#include <string>

namespace lumi {

enum class LogLevel { Info, Warning, Error };

void Log(LogLevel level, const std::string& text);
inline void LogInfo(const std::string& text) { Log(LogLevel::Info, text); }
inline void LogWarning(const std::string& text) { Log(LogLevel::Warning, text); }
inline void LogError(const std::string& text) { Log(LogLevel::Error, text); }

using LogSink = std::function<void(LogLevel, const std::string&)>;
void SetLogSink(LogSink sink);
// Info lines are quiet on stderr unless this is on.
void SetVerboseLog(bool verbose);
int ErrorCount();  // errors logged since start (tests and scripts check it stays 0)

}  // namespace lumi
