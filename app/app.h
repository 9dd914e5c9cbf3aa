#pragma once
// The lumivale executable: command line, back ends, main loop, and the play-script runner.
#include <string>

namespace lumi {

struct AppOptions {
    bool headless = false;
    std::string dataDir;      // "" → the per-user folder
    std::string lang;         // device language override
    int width = 540, height = 960;
    std::string screenshot;   // save the frame after `frames` frames, then exit
    int frames = -1;          // -1: not given
    std::string script;       // a .play file
    std::string outDir;       // events.jsonl and screenshots of a script run
    bool fast = false;        // window: fixed steps as fast as possible
    std::string resources;
    std::string notification;  // a file with an opened push notification's JSON, as a launcher passes it
    bool verbose = false;
    bool help = false;
    bool version = false;
};

// False and a message in *error for bad arguments.
bool ParseAppOptions(int argc, char** argv, AppOptions& options, std::string* error);
std::string AppUsage();

// Exit codes: 0 fine, 1 a script line failed (or the run logged an error), 2 bad arguments or no display.
int RunApp(int argc, char** argv);

// The language the game should use instead of the device's (read by the game through the Probes
// reader "device-language"; "" clears the override).
void SetLanguageOverride(const std::string& code);
const std::string& LanguageOverride();

}  // namespace lumi
