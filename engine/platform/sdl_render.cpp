// The two render back ends: an SDL window and an offscreen software surface. Both hand every frame
// to the same SdlCanvas, so what a headless run saves is what the window shows.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/platform/platform.h"
#include "engine/platform/raster_cache.h"
#include "engine/platform/sdl_render_canvas.h"
#include "engine/platform/sdl_render_input.h"
#include "engine/platform/sdl_render_probe.h"

namespace lumi {

namespace {

constexpr Uint32 FRAME_FORMAT = SDL_PIXELFORMAT_ARGB8888;
// Sprite textures are evicted past this many full screens of RGBA at the output size. What live
// objects use (the room, the one behind its door, the menu, the UI) measures 60-80 MiB at
// 1080x1920, eight to ten screens; ten keeps that and, often, the room just left.
constexpr size_t BUDGET_SCREENS = 10;

size_t ScreensOfPixels(int w, int h) {
    return BUDGET_SCREENS * static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
}

uint32_t ArgbToRgba(uint32_t argb) {
    return argb << 8 | argb >> 24;
}

bool SaveArgbPng(const std::string& path, const void* pixels, int w, int h, int pitch, std::string* error) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels), w, h, 32, pitch, FRAME_FORMAT);
    if (!s) {
        if (error) *error = SDL_GetError();
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok && error) *error = IMG_GetError();
    SDL_FreeSurface(s);
    return ok;
}

// Holds what both back ends share; derived destructors drop the canvas before their renderer.
class SdlBackend : public RenderBackend {
public:
    SdlCanvas& Canvas() const { return *canvas_; }
    void Prefetch(const std::string& file, int w, int h) override { canvas_->Prefetch(file, w, h); }
    void PumpUploads(int budget) override { canvas_->PumpUploads(budget); }
    int PendingSprites() const override { return canvas_->PendingSprites(); }
    bool HasSprite(const std::string& file) const override { return canvas_->HasRaster(file); }
    void FinishSprites() override { canvas_->FinishSprites(); }
    // A text the last frame had no time for is still to be drawn, though the list may not change.
    bool NeedsRedraw() const override { return canvas_->TextWaiting(); }
    void SetLiveSprites(std::function<std::vector<std::string>()> live) override { canvas_->SetLiveSprites(std::move(live)); }
    size_t TextureBytes() const override { return canvas_->TextureBytes(); }

protected:
    SdlImageTtfUser libs_;
    std::unique_ptr<SdlCanvas> canvas_;
};

class OffscreenBackend final : public SdlBackend {
public:
    OffscreenBackend(SDL_Surface* surface, SDL_Renderer* renderer, int pixelScale)
        : surface_(surface), renderer_(renderer), scale_(pixelScale) {
        canvas_ = std::make_unique<SdlCanvas>(renderer, libs_.TtfReady());
        canvas_->SetPixelScale(static_cast<float>(scale_));
        canvas_->SetTextureBudget(ScreensOfPixels(surface->w, surface->h));
    }

    ~OffscreenBackend() override {
        canvas_.reset();  // its textures belong to the renderer
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }

    int Width() const override { return surface_->w / scale_; }
    int Height() const override { return surface_->h / scale_; }
    void PollInput(PlatformInput&) override {}

    void Present(const DrawList& list) override {
        canvas_->Draw(list);
        SDL_RenderFlush(renderer_);  // the surface must hold the frame before anyone reads it
    }

    bool SavePng(const std::string& path, std::string* error = nullptr) override {
        return SaveArgbPng(path, surface_->pixels, surface_->w, surface_->h, surface_->pitch, error);
    }

    // Logical coordinates; at a pixel scale above 1 the top-left output pixel of that logical one.
    uint32_t ReadPixel(int x, int y) override {
        if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
        auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * scale_ * surface_->pitch;
        return ArgbToRgba(reinterpret_cast<const uint32_t*>(row)[x * scale_]);
    }

private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    int scale_;
};

class WindowBackend final : public SdlBackend {
public:
    void SetTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }
    WindowBackend(const WindowOptions& options, SDL_Window* window, SDL_Renderer* renderer, bool sensorsUp)
        : width_(options.width),
          height_(options.height),
          window_(window),
          renderer_(renderer),
          sensorsUp_(sensorsUp) {
        canvas_ = std::make_unique<SdlCanvas>(renderer, libs_.TtfReady());
        canvas_->SetPixelScale(OutputScale());  // so early prefetches already pick the window's sizes
        if (sensorsUp_) OpenAccelerometer();
    }

    ~WindowBackend() override {
        canvas_.reset();
        if (readTarget_) SDL_DestroyTexture(readTarget_);
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        if (accel_) SDL_SensorClose(accel_);
        if (sensorsUp_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }

    void Present(const DrawList& list) override {
        float scale = OutputScale();
        if (scale != budgetScale_) {  // the budget follows the window's output size
            budgetScale_ = scale;
            canvas_->SetTextureBudget(ScreensOfPixels(static_cast<int>(width_ * scale), static_cast<int>(height_ * scale)));
        }
        canvas_->SetPixelScale(scale);
        canvas_->Draw(list);
        SDL_RenderPresent(renderer_);
#ifdef __EMSCRIPTEN__
        // The page times its first picture (and its test waits for pictures) by this.
        EM_ASM({ if (Module.onPresent) Module.onPresent($0); }, canvas_->PendingSprites());
#endif
        last_ = list;
        readBack_.clear();
        needsRedraw_ = false;
    }

    bool NeedsRedraw() const override { return needsRedraw_ || SdlBackend::NeedsRedraw(); }

    void WaitForInput(float seconds) override {
#ifdef __EMSCRIPTEN__
        return;  // a page waits in its browser's event loop, between animation frames
#endif
        int ms = std::max(1, static_cast<int>(std::ceil(seconds * 1000)));
        SDL_WaitEventTimeout(nullptr, ms);  // a null event leaves it queued
    }

    bool SavePng(const std::string& path, std::string* error = nullptr) override {
        if (!ReadBack(error)) return false;
        return SaveArgbPng(path, readBack_.data(), width_, height_, width_ * 4, error);
    }

    uint32_t ReadPixel(int x, int y) override {
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || !ReadBack()) return 0;
        return ArgbToRgba(readBack_[static_cast<size_t>(y) * width_ + x]);
    }

    void PollInput(PlatformInput& input) override {
        input.quit = input.back = input.shake = input.screenshot = false;
        input.wheel = 0;
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(e, input);
        pointers_.Collect(input.touches);

        input.tiltX = input.tiltY = 0;
        input.tiltZ = -1;
        input.hasAccelerometer = accel_ != nullptr;
        if (accel_) {
            float a[3] = {0, 0, 0};
            SDL_SensorUpdate();
            if (SDL_SensorGetData(accel_, a, 3) == 0) {
                // SDL reports m/s^2 pointing away from the ground; the game reads g towards it.
                input.tiltX = -a[0] / SDL_STANDARD_GRAVITY;
                input.tiltY = -a[1] / SDL_STANDARD_GRAVITY;
                input.tiltZ = -a[2] / SDL_STANDARD_GRAVITY;
            }
        }
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        ApplyTiltKeys(TiltKeys{keys[SDL_SCANCODE_LEFT] != 0, keys[SDL_SCANCODE_RIGHT] != 0,
                               keys[SDL_SCANCODE_UP] != 0, keys[SDL_SCANCODE_DOWN] != 0},
                      input);
    }

private:
    void OpenAccelerometer() {
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                accel_ = SDL_SensorOpen(i);
                if (accel_) return;
            }
        }
    }

    float OutputScale() const {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return 1;
        float s = std::min(static_cast<float>(w) / width_, static_cast<float>(h) / height_);
        // Quarter steps, so dragging the window edge does not re-rasterise every sprite each frame.
        return std::max(0.25f, std::round(s * 4) / 4);
    }

    // The window's back buffer is gone after SDL_RenderPresent, so the last list is drawn again at
    // logical size into a texture, only when someone asks for the pixels. The canvas keeps the
    // window's pixel scale: its sharper rasters simply draw smaller, and nothing new is rasterised.
    // Without `error` a failure is printed (pixel probes have nobody else to tell it).
    bool ReadBack(std::string* error = nullptr) {
        auto fail = [&] {
            std::string why = std::string("cannot read the window back: ") + SDL_GetError();
            if (error) *error = why;
            else std::fprintf(stderr, "lumivale: %s\n", why.c_str());
            return false;
        };
        if (!readBack_.empty()) return true;
#ifdef __EMSCRIPTEN__
        EM_ASM({ if (Module.onReadBack) Module.onReadBack(); });  // the page's frame timing leaves these out
#endif
        if (!readTarget_) {
            readTarget_ = SDL_CreateTexture(renderer_, FRAME_FORMAT, SDL_TEXTUREACCESS_TARGET, width_, height_);
            if (!readTarget_) return fail();
        }
        if (SDL_SetRenderTarget(renderer_, readTarget_) != 0) return fail();
        canvas_->Draw(last_);
        std::vector<uint32_t> pixels(static_cast<size_t>(width_) * height_);
        bool ok = SDL_RenderReadPixels(renderer_, nullptr, FRAME_FORMAT, pixels.data(), width_ * 4) == 0;
        if (!ok) fail();
        SDL_SetRenderTarget(renderer_, nullptr);
        if (ok) readBack_ = std::move(pixels);
        return ok;
    }

    void HandleEvent(const SDL_Event& e, PlatformInput& input) {
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            input.quit = true;
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
                input.back = true;
            if (e.key.keysym.scancode == SDL_SCANCODE_S) input.shake = true;
            if (e.key.keysym.scancode == SDL_SCANCODE_F12) input.screenshot = true;
            break;
        // Mouse coordinates arrive in logical pixels already: the renderer's logical size maps them.
        // Mouse events SDL makes up from touches are dropped; the finger events carry those.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                pointers_.Down(0, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                pointers_.Up(0, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                pointers_.Move(0, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                mouseX_ = static_cast<float>(e.motion.x);
                mouseY_ = static_cast<float>(e.motion.y);
            }
            break;
        // The wheel's own position is in window pixels; the last motion is already logical.
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                input.wheel += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
                input.wheelX = mouseX_;
                input.wheelY = mouseY_;
            }
            break;
        // SDL's renderer rescales finger positions to 0..1 of the letterboxed logical area (checked
        // on SDL 2.26), so scaling by the logical size is the whole mapping.
        case SDL_FINGERDOWN:
            pointers_.Down(FingerId(e), e.tfinger.x * width_, e.tfinger.y * height_);
            break;
        case SDL_FINGERMOTION:
            pointers_.Move(FingerId(e), e.tfinger.x * width_, e.tfinger.y * height_);
            break;
        case SDL_FINGERUP:
            pointers_.Up(FingerId(e), e.tfinger.x * width_, e.tfinger.y * height_);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) pointers_.ReleaseAll();
            // The back buffer no longer holds the last picture (or holds it at the wrong size).
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                needsRedraw_ = true;
                break;
            default:
                break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            needsRedraw_ = true;
            break;
        default:
            break;
        }
    }

    static int FingerId(const SDL_Event& e) { return static_cast<int>(e.tfinger.fingerId) + 1; }

    int width_, height_;
    float mouseX_ = 0, mouseY_ = 0;
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    bool sensorsUp_;
    SDL_Sensor* accel_ = nullptr;
    SDL_Texture* readTarget_ = nullptr;
    float budgetScale_ = 0;
    DrawList last_;
    std::vector<uint32_t> readBack_;  // ARGB of last_, empty until asked for
    bool needsRedraw_ = true;
    PointerTracker pointers_;
};

// Largest window of the logical aspect that fits the desktop, never larger than the logical size.
void InitialWindowSize(const WindowOptions& o, int* w, int* h) {
    *w = o.width;
    *h = o.height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    double s = std::min({1.0, 0.95 * usable.w / o.width, 0.92 * usable.h / o.height});
    *w = std::max(1, static_cast<int>(o.width * s));
    *h = std::max(1, static_cast<int>(o.height * s));
}

}  // namespace

std::unique_ptr<RenderBackend> CreateOffscreenBackend(int width, int height, int pixelScale) {
    if (pixelScale < 1 || pixelScale > 8 || width <= 0 || height <= 0 || width * pixelScale > 16384 ||
        height * pixelScale > 16384) {
        std::fprintf(stderr, "lumivale: offscreen size %dx%d at pixel scale %d is out of range\n", width, height,
                     pixelScale);
        return nullptr;
    }
    int ow = width * pixelScale, oh = height * pixelScale;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, FRAME_FORMAT);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (renderer && pixelScale > 1 && SDL_RenderSetScale(renderer, static_cast<float>(pixelScale),
                                                         static_cast<float>(pixelScale)) != 0) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (!renderer) {
        std::fprintf(stderr, "lumivale: cannot make a %dx%d offscreen renderer: %s\n", ow, oh, SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::make_unique<OffscreenBackend>(surface, renderer, pixelScale);
}

std::unique_ptr<RenderBackend> CreateWindowBackend(const WindowOptions& options, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error) *error = message;
        return nullptr;
    };
    if (options.width <= 0 || options.height <= 0)
        return fail("window size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                    " is out of range");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no display: ") + SDL_GetError());

    int w, h;
    InitialWindowSize(options, &w, &h);
    SDL_Window* window = SDL_CreateWindow("Lumivale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::string message = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(message);
    }
    SDL_SetWindowMinimumSize(window, std::max(1, options.width / 4), std::max(1, options.height / 4));
    if (!options.iconFile.empty()) {
        if (SDL_Surface* icon = IMG_Load(options.iconFile.c_str())) {
            SDL_SetWindowIcon(window, icon);
            SDL_FreeSurface(icon);
        }
    }
    // The software renderer draws into the window's surface, which SDL would back on X11 with a
    // texture of a GPU renderer: without a GPU that is OpenGL in software, and every present uploads
    // the whole frame and draws it again (half the frame's time at 1080x1920). The X server's own
    // shared-memory images take it as it is. A setting in the environment still wins.
    if (const char* video = SDL_GetCurrentVideoDriver(); video && std::strcmp(video, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer && flags) renderer = SDL_CreateRenderer(window, -1, 0);  // some drivers cannot vsync
    if (!renderer || SDL_RenderSetLogicalSize(renderer, options.width, options.height) != 0) {
        std::string message = std::string("cannot draw into the window: ") + SDL_GetError();
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(message);
    }
    bool sensorsUp = SDL_InitSubSystem(SDL_INIT_SENSOR) == 0;
    return std::make_unique<WindowBackend>(options, window, renderer, sensorsUp);
}

void WaitForRasters(RenderBackend& backend) {
    if (auto* b = dynamic_cast<SdlBackend*>(&backend)) b->Canvas().WaitForRasters();
}

int ReadyRasters(const RenderBackend& backend) {
    if (auto* b = dynamic_cast<const SdlBackend*>(&backend)) return b->Canvas().ReadyRasters();
    return 0;
}

void SetTextureBudget(RenderBackend& backend, size_t bytes) {
    if (auto* b = dynamic_cast<SdlBackend*>(&backend)) b->Canvas().SetTextureBudget(bytes);
}

void SetGeometrySprites(RenderBackend& backend, bool turned, bool translucent) {
    if (auto* b = dynamic_cast<SdlBackend*>(&backend)) b->Canvas().SetGeometrySprites(turned, translucent);
}

void SetSkipCovered(RenderBackend& backend, bool skip) {
    if (auto* b = dynamic_cast<SdlBackend*>(&backend)) b->Canvas().SetSkipCovered(skip);
}

int CoveredDraws(const RenderBackend& backend) {
    if (auto* b = dynamic_cast<const SdlBackend*>(&backend)) return b->Canvas().CoveredDraws();
    return 0;
}

void UseRasterCache(RenderBackend& backend, const std::string& dir, uint64_t maxBytes) {
    if (auto* b = dynamic_cast<SdlBackend*>(&backend)) b->Canvas().SetRasterCache(dir, maxBytes);
}

int SpareTextures(const RenderBackend& backend) {
    if (auto* b = dynamic_cast<const SdlBackend*>(&backend)) return b->Canvas().SpareTextures();
    return 0;
}

int OpenFonts(const RenderBackend& backend) {
    if (auto* b = dynamic_cast<const SdlBackend*>(&backend)) return b->Canvas().OpenFonts();
    return 0;
}

void SetWorkBudget(RenderBackend& backend, double ms) {
    if (auto* b = dynamic_cast<SdlBackend*>(&backend)) b->Canvas().SetWorkBudget(ms);
}

}  // namespace lumi
