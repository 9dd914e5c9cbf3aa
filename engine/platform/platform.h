#pragma once
// The platform back end: the one place that talks to SDL. Two render back ends (a window and an
// offscreen software surface) draw the same DrawList the same way; audio plays synthesised clips.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"

namespace lumi {

enum class TouchPhase { Began, Moved, Stationary, Ended };

// One raw pointer/finger sample in logical screen pixels (letterboxing already removed).
struct RawTouch {
    int id = 0;          // 0 for the mouse; finger ids otherwise
    float x = 0, y = 0;
    bool down = false;   // finger on the glass / mouse button held
};

struct PlatformInput {
    std::vector<RawTouch> touches;  // every pointer currently down plus those released this frame (down=false)
    bool quit = false;
    bool back = false;              // Escape or Android back pressed this frame
    float tiltX = 0, tiltY = 0, tiltZ = -1;  // accelerometer reading (rest: 0, 0, -1)
    bool shake = false;             // a shake key press this frame
    bool screenshot = false;        // the screenshot key (F12) this frame
    float wheel = 0;                // mouse wheel turned this frame, in notches; positive away from the user
    float wheelX = 0, wheelY = 0;   // where the pointer was as it turned (logical pixels)
    bool hasAccelerometer = false;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Logical size in pixels (portrait); the window letterboxes this into whatever it is.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Queue an SVG for rasterising on worker threads at about this pixel size. Never blocks.
    virtual void Prefetch(const std::string& svgFile, int w, int h) = 0;
    // Move finished rasters into textures, at most `budget` per call (main thread).
    virtual void PumpUploads(int budget) = 0;
    // Number of rasters queued or waiting for upload.
    virtual int PendingSprites() const = 0;
    // Whether a raster of the SVG (any size) is ready to draw.
    virtual bool HasSprite(const std::string& /*svgFile*/) const { return true; }
    // The sprite files live objects use (shown or not): their rasters are kept when textures pass
    // the budget. Asked for only then, on the main thread.
    virtual void SetLiveSprites(std::function<std::vector<std::string>()>) {}
    // Bytes of pixels held in sprite and text textures.
    virtual size_t TextureBytes() const { return 0; }
    // Draw one frame. Sprites with no texture yet are skipped; the frame never waits.
    virtual void Present(const DrawList& list) = 0;
    // Offscreen only: finish every queued raster and upload it (used before screenshots).
    virtual void FinishSprites() = 0;
    // False with the reason in *error (the caller tells it once).
    virtual bool SavePng(const std::string& path, std::string* error = nullptr) = 0;
    // Colour of a pixel of the last presented frame as 0xRRGGBBAA.
    virtual uint32_t ReadPixel(int x, int y) = 0;
    // Events of the window since the last call (offscreen: nothing).
    virtual void PollInput(PlatformInput& input) = 0;
    // The window's title (nothing without a window).
    virtual void SetTitle(const std::string&) {}
    // The picture must be drawn again though the list is unchanged: the window was exposed, resized
    // or restored since the last Present (a back end that left something out of a frame may say so).
    virtual bool NeedsRedraw() const { return false; }
    // Sleeps until an input event is queued or `seconds` pass; the event stays for PollInput.
    // Nothing without a window, whose runs step at fixed times.
    virtual void WaitForInput(float /*seconds*/) {}
};

struct WindowOptions {
    int width = 540, height = 960;  // logical portrait size
    bool vsync = true;
    std::string iconFile;            // the window's icon (an SVG or PNG); none when empty
};

// nullptr and a message in *error when no display can be opened.
std::unique_ptr<RenderBackend> CreateWindowBackend(const WindowOptions& options, std::string* error);
// `pixelScale` output pixels per logical pixel: a 540x960 run at 2 draws (and saves) 1080x1920.
std::unique_ptr<RenderBackend> CreateOffscreenBackend(int width, int height, int pixelScale = 1);

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Play(const std::string& clip, float volume) = 0;  // unknown clips are ignored
    virtual void SetMusic(bool on) = 0;                              // looping background music
};

// SDL_mixer with every clip synthesised at start; falls back to silence when no device opens.
std::unique_ptr<AudioBackend> CreateMixerAudio();
std::unique_ptr<AudioBackend> CreateSilentAudio();

// Device services.
std::string DeviceLanguage();                 // two-letter code of the system language, "en" if unknown
bool SetClipboardText(const std::string& text);
std::string GetClipboardText();
// Hands the link to the system's opener, never through a shell. False, with the reason in *error,
// when the system has nothing that opens it (no opener, no application for its scheme) or it fails.
bool OpenUrl(const std::string& url, std::string* error);
void DisableScreenSaver();
// Whether this device can take push notifications at all (a browser without the Push API cannot).
bool PushSupported();
std::string UserDataDir();                    // SDL's per-user folder for this game

// The game's frame loop: `frame` runs until it returns false, then `finish` gives the exit status.
// A desktop loops here and returns that status; a browser page gives one frame per animation frame
// from its own event loop, so this never returns there and the status ends the page's program.
int RunMainLoop(std::function<bool()> frame, std::function<int()> finish);
// True where the host's animation frame paces the frames (the loop must not sleep for them itself).
bool FramesPacedByHost();
// Stored settings must reach durable storage now (a page's store; nothing on a desktop disk, where a
// save is durable once written). Called when the program is about to stop.
void PersistUserData();

// When the window's display connection dies (the X server goes, or a client kill closes the window
// from outside) Xlib would exit(1) on the spot. Instead `lastWords` runs (save what must be saved) and
// the process ends with the status it returns, after one line on stderr. The connection is gone, so
// nothing drawn can be torn down politely; the settings lock dies with the process.
void OnDisplayLost(std::function<int()> lastWords);

}  // namespace lumi
