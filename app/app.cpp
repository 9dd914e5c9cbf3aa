#include "app/app.h"

#include "engine/io/file_io.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/driver.h"
#include "app/install_paths.h"
#include "engine/sdk/push.h"
#include "engine/input/input.h"
#include "engine/settings/prefs.h"
#include "engine/core/log.h"
#include "engine/core/probes.h"
#include "engine/engine.h"
#include "engine/platform/raster_cache.h"
#include "engine/time/time.h"
#include "engine/settings/prefs.h"
#include "game/core/Progress.h"
#include "game/core/GameManager.h"
#include "game/game_setup.h"
#include "game/text/Translations.h"

namespace lumi {

namespace {

std::string& LanguageSlot() {
    static std::string code;
    return code;
}

constexpr int kDefaultHeadlessFrames = 300;
constexpr float kTitleNoteSeconds = 4;

// A launcher opening the game from a notification passes its payload in a file; a bad or oversized
// one is refused by the push service with one line, and the game starts as usual.
void OpenNotificationFile(const std::string& path) {
    // One byte past the cap still reads, so the push service refuses an oversized payload by its size.
    fileio::ReadResult read = fileio::ReadFile(path, {.maxBytes = PushService::kMaxPayloadBytes + 1});
    if (read.status == fileio::ReadStatus::TooLarge) read.bytes.assign(PushService::kMaxPayloadBytes + 1, ' ');
    else if (!read.ok()) {
        std::fprintf(stderr, "lumivale: cannot read the notification %s (%s)\n", path.c_str(), read.why.c_str());
        return;
    }
    PushService::Get().Open(read.bytes);
}

// SIGTERM (a session ending, `kill`) ends the game as closing its window does: save, then exit.
std::atomic<bool> g_terminate{false};
extern "C" void OnTerminate(int) { g_terminate = true; }

// A folder as a player would write it, short enough for one line of the on-screen notice: the home
// folder as "~", and of a long path its last folders after "…" (the window title has it whole).
std::string ShortPath(const std::string& dir) {
    constexpr size_t kMost = 28;
    const char* home = std::getenv("HOME");
    std::string h = home ? home : "", shown = dir;
    if (!h.empty() && dir.rfind(h, 0) == 0 && (dir.size() == h.size() || dir[h.size()] == '/')) shown = "~" + dir.substr(h.size());
    if (shown.size() <= kMost) return shown;
    size_t slash = shown.find('/', shown.size() - kMost + 1);
    return slash == std::string::npos ? shown : "…" + shown.substr(slash);
}

// F12: the picture of this frame into the player's pictures folder (else the data folder).
std::string SaveScreenshot(Engine& engine, const std::string& dataDir) {
    std::string dir = PicturesDir();
    if (dir.empty()) dir = dataDir;
    char name[64];
    std::time_t now = std::time(nullptr);
    std::strftime(name, sizeof name, "/lumivale-%Y%m%d-%H%M%S", std::localtime(&now));
    // Two presses in one second keep both pictures.
    std::string path = dir + name + ".png";
    for (int n = 2; std::filesystem::exists(path); ++n) path = dir + name + "-" + std::to_string(n) + ".png";
    engine.Draw();
    return engine.render()->SavePng(path) ? path : "";
}
constexpr float kMaxFrameSeconds = 0.1f;

bool ParseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    char* end = nullptr;
    long a = std::strtol(s.c_str(), &end, 10);
    if (end != s.c_str() + x) return false;
    long b = std::strtol(s.c_str() + x + 1, &end, 10);
    if (*end != '\0' || a < 16 || b < 16 || a > 8192 || b > 8192) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// SDL quietly falls back to its invisible "offscreen" video driver when there is no display, which
// would leave a window run staring at nothing; on Linux no X11 or Wayland display means no window.
bool NoDisplay() {
#ifdef __linux__
    auto set = [](const char* v) { return std::getenv(v) && *std::getenv(v); };
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER");
#else
    return false;
#endif
}

}  // namespace

void SetLanguageOverride(const std::string& code) {
    LanguageSlot() = code;
    Probes::SetReader("device-language", [] { return LanguageSlot(); });
}

const std::string& LanguageOverride() { return LanguageSlot(); }

std::string AppUsage() {
    return "usage: lumivale [options]\n"
           "  --headless            no window: offscreen drawing, silent audio, fixed 1/60 s frames\n"
           "  --data-dir DIR        stored settings go here instead of the per-user folder\n"
           "  --lang CODE           play in this language (en, ru, ...)\n"
           "  --size WxH            logical screen size (default 540x960)\n"
           "  --frames N            run N frames, then exit (headless default: 300)\n"
           "  --screenshot PATH     after the frames (default 1), save the picture as PNG and exit\n"
           "  --script FILE.play    run a play script; exit 1 when a line fails\n"
           "  --out DIR             where a script writes events.jsonl and its screenshots\n"
           "  --fast                with a window: fixed steps as fast as possible, not real time\n"
           "  --resources DIR       resource folder (default: the build's resources)\n"
           "  --verbose             print info lines of the log too\n"
           "  --notification FILE   open the game from a push notification (its JSON payload)\n"
           "  --version             the version, then exit\n"
           "  --help                this text\n";
}

bool ParseAppOptions(int argc, char** argv, AppOptions& o, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--fast") o.fast = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty()) return fail("--data-dir needs a folder");
        } else if (a == "--notification") {
            if (!value(o.notification) || o.notification.empty()) return fail("--notification needs a JSON file");
        } else if (a == "--lang") {
            if (!value(o.lang) || o.lang.empty()) return fail("--lang needs a language code such as en or ru");
        } else if (a == "--size") {
            if (!value(v) || !ParseSize(v, o.width, o.height)) return fail("--size needs WIDTHxHEIGHT, e.g. 540x960");
        } else if (a == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty()) return fail("--screenshot needs a PNG path");
        } else if (a == "--frames") {
            char* end = nullptr;
            if (!value(v)) return fail("--frames needs a number");
            errno = 0;
            long n = std::strtol(v.c_str(), &end, 10);
            if (*end != '\0' || v.empty() || n < 0 || errno == ERANGE || n > INT_MAX)
                return fail("--frames needs a whole number from 0 to " + std::to_string(INT_MAX) + ", got \"" + v + "\"");
            o.frames = static_cast<int>(n);
        } else if (a == "--script") {
            if (!value(o.script) || o.script.empty()) return fail("--script needs a .play file");
        } else if (a == "--out") {
            if (!value(o.outDir) || o.outDir.empty()) return fail("--out needs a folder");
        } else if (a == "--resources") {
            if (!value(o.resources) || o.resources.empty()) return fail("--resources needs a folder");
        } else {
            return fail("unknown option \"" + a + "\"");
        }
    }
    if (!o.script.empty() && !o.screenshot.empty()) return fail("--script and --screenshot do not go together (use screenshot in the script)");
    return true;
}

int RunApp(int argc, char** argv) {
    AppOptions opt;
    std::string error;
    if (!ParseAppOptions(argc, argv, opt, &error)) {
        std::fprintf(stderr, "lumivale: %s\n%s", error.c_str(), AppUsage().c_str());
        return 2;
    }
    if (opt.help) {
        std::fputs(AppUsage().c_str(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("lumivale %s\n", LUMI_VERSION);
        return 0;
    }
    std::string resources = opt.resources.empty() ? DefaultResourceDir() : opt.resources;
    SetVerboseLog(opt.verbose);
    if (!opt.resources.empty() && !std::filesystem::is_directory(opt.resources)) {
        std::fprintf(stderr, "lumivale: --resources %s is not a folder\n", opt.resources.c_str());
        return 2;
    }
    LogInfo("resources from " + resources);

    std::unique_ptr<RenderBackend> render;
    std::unique_ptr<AudioBackend> audio;
    if (opt.headless) {
        render = CreateOffscreenBackend(opt.width, opt.height);
        audio = CreateSilentAudio();
    } else {
        WindowOptions wo;
        wo.width = opt.width;
        wo.height = opt.height;
        wo.vsync = !opt.fast;
        wo.iconFile = resources + "/icon/lumivale.svg";
        if (NoDisplay()) error = "DISPLAY and WAYLAND_DISPLAY are not set";
        else render = CreateWindowBackend(wo, &error);
        if (!render) {
            std::fprintf(stderr, "lumivale: no display is available (%s); run with --headless\n", error.c_str());
            return 2;
        }
        audio = CreateMixerAudio();
        DisableScreenSaver();
        // The window closed from outside: keep the progress; a script cut short has not passed.
        bool scripted = !opt.script.empty();
        OnDisplayLost([scripted] {
            Prefs::SaveNow();
            return scripted ? 1 : 0;
        });
    }

    UseRasterCache(*render, RasterCacheDir());

    EngineConfig config;
    config.width = opt.width;
    config.height = opt.height;
    config.dataDir = opt.dataDir.empty() ? UserDataDir() : opt.dataDir;
    config.resourceDir = resources;
    config.drawEveryFrame = !opt.headless;
    Prefs::SetProgressMeasure(progress::Measure);
    Prefs::SetMergeRule(progress::MergeSaved);
    Engine engine(config, std::move(render), std::move(audio));
    if (!opt.lang.empty()) SetLanguageOverride(opt.lang);

    auto start = [](Engine& e) {
        RegisterGameTypes();
        SetupGame(e);
    };

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    // Where vsync does not hold frames back (some drivers, virtual displays), pace them to 60 a second
    // ourselves rather than spin.
    auto nextFrame = Clock::now();
    auto pace = [&] {
        if (opt.headless || opt.fast || FramesPacedByHost()) return;
        nextFrame += std::chrono::microseconds(16667);
        auto now = Clock::now();
        if (nextFrame > now)
            std::this_thread::sleep_until(nextFrame);
        else if (now - nextFrame > std::chrono::milliseconds(100))
            nextFrame = now;  // after a stall, do not rush to catch up
    };
    // At rest (nothing moving, nothing drawn for a few frames) a window sleeps until input arrives or
    // the next timer is due instead of ticking at 60 Hz. The cap stays a little under the longest step
    // a frame may take, so the clamp never cuts into a sleep and game time keeps up with the clock;
    // logic driven by Update (an ad's close delay, the title note) still runs about ten times a second.
    constexpr float kRestWaitCap = kMaxFrameSeconds * 0.9f;
    // A window shows frames at their real pace (or as fast as it can with --fast); headless steps are fixed.
    auto step = [&](Engine& e) {
        float dt = Time::kFixedStep;
        bool realTime = !opt.headless && !opt.fast;
        if (realTime) {
            auto now = Clock::now();
            dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, kMaxFrameSeconds);
            last = now;
        }
        e.Frame(dt);
        if (float rest = realTime ? e.RestSeconds(kRestWaitCap) : 0; rest > 0) {
            e.render()->WaitForInput(rest);
            nextFrame = Clock::now();
            return;
        }
        pace();
    };

    if (!opt.script.empty()) {
        ScriptDriver driver(engine);
        driver.onStart = start;
        if (!opt.headless) {
            // Scripts keep simulated time; a window just shows each step.
            driver.stepFrame = [&](Engine& e) {
                e.Frame(Time::kFixedStep);
                pace();
            };
        }
        ScriptResult r = driver.Run(opt.script, opt.outDir);
        Prefs::Flush();  // the script's last saves reach the disk before the process ends
        PersistUserData();
        if (!r.ok) {
            std::fprintf(stderr, "%s\n", r.Text().c_str());
            return 1;
        }
        std::printf("lumivale: %s passed, %ld frames\n", opt.script.c_str(), r.frames);
        return 0;
    }

    start(engine);
    if (!opt.notification.empty()) OpenNotificationFile(opt.notification);
    int frames = opt.frames;
    if (frames < 0 && !opt.screenshot.empty()) frames = 1;
    if (frames < 0 && opt.headless) frames = kDefaultHeadlessFrames;
    long ran = 0;
    last = Clock::now();
    std::signal(SIGTERM, OnTerminate);
    float titleNote = 0;
    auto frame = [&] {
        if ((frames >= 0 && ran >= frames) || engine.quitRequested() || g_terminate) return false;
        step(engine);
        ++ran;
        if (Input::Get().screenshotPressed()) {
            std::string saved = SaveScreenshot(engine, config.dataDir);
            std::string said = saved.empty() ? "the screenshot could not be saved" : "screenshot saved to " + saved;
            std::printf("lumivale: %s\n", said.c_str());
            engine.render()->SetTitle("Lumivale - " + said);
            // On screen too: a full-screen window shows no title, and without a pictures folder the
            // picture lands somewhere a player would not look.
            if (GameManager::Instance)
                GameManager::Instance->ShowNotice(Translations::ScreenshotSaved(ShortPath(std::filesystem::path(saved).parent_path().string()),
                                                                              !saved.empty()));
            titleNote = kTitleNoteSeconds;
        } else if (titleNote > 0 && (titleNote -= Time::unscaledDeltaTime) <= 0) {
            engine.render()->SetTitle("Lumivale");
        }
        return true;
    };
    auto finish = [&] {
        Prefs::SaveNow();
        if (!opt.screenshot.empty()) {
            engine.render()->FinishSprites();
            engine.Draw();
            std::string why;
            if (!engine.render()->SavePng(opt.screenshot, &why)) {
                std::fprintf(stderr, "lumivale: could not write %s: %s\n", opt.screenshot.c_str(), why.c_str());
                return 1;
            }
        }
        if (opt.headless)
            std::printf("lumivale: ran %ld headless frames (%.2f s of game time), scene %d, %d error(s)%s%s\n", ran,
                        ran * Time::kFixedStep, engine.sceneIndex(), ErrorCount(),
                        opt.screenshot.empty() ? "" : ", saved ", opt.screenshot.c_str());
        // A broken template or resource folder is a failed run, whatever else went well.
        if (ErrorCount() > 0) {
            if (!opt.headless) std::fprintf(stderr, "lumivale: %d error(s) during the run\n", ErrorCount());
            return 1;
        }
        return 0;
    };
    return RunMainLoop(frame, finish);
}

}  // namespace lumi
