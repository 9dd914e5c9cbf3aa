#include "engine/platform/sdl_render_canvas.h"

#include "engine/io/file_io.h"

#include <sched.h>

#include "engine/core/process_id.h"
#include "engine/platform/raster_cache.h"
#include "engine/platform/sdl_render_probe.h"

#include <SDL_image.h>

#include <algorithm>
#include <utility>
#include <vector>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unordered_set>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace lumi {

namespace {

constexpr int BUCKET_STEP = 32;
// A stand-in is at most 32x32 (4 KiB): enough to show a blurred prop for the frames its raster takes.
constexpr int STAND_IN_SIDE = 32;
// Rasters uploaded this recently and not drawn yet are never evicted: on their way to the screen
// (about two seconds at 60 frames; a frame advances the tick twice, once to upload, once to draw).
constexpr uint64_t KEEP_TICKS = 240;
// Drawn this recently, a raster counts as on show (about ten frames): a sprite left out of a frame or
// two, blinking or scrolled past, is not thrown out and made again.
constexpr uint64_t SHOWN_GRACE_TICKS = 20;
// After a pass that could not get under the budget (everything left is live), wait this long.
constexpr uint64_t EVICT_RETRY_TICKS = 120;
// Rows copied into a texture per step: a 1080-pixel-wide band of 64 rows is about a quarter of a megabyte.
constexpr int UPLOAD_BAND_ROWS = 64;
// Evicted textures kept for reuse hold at most this share of the budget (a fifth: two screens).
constexpr size_t SPARE_SHARE_OF_BUDGET = 5;
// A spare serves a raster of up to this many times fewer pixels (drawn from its corner): making a
// texture costs far more than the memory left idle in it, which the budget counts anyway.
constexpr size_t SPARE_MAX_WASTE = 2;
constexpr size_t RESULTS_SHARE_OF_BUDGET = 5;
// Frames a prefetched raster waits after the last new prefetch: the swap and the two after it.
constexpr uint64_t PREFETCH_QUIET_PUMPS = 3;
constexpr size_t RESULTS_MIN_BOUND = 4 << 20;
// Main-thread time one eviction pass may take: after a room switch the room left behind goes a few
// textures a frame, so the frames of the arrival are not a millisecond heavier each.
constexpr Uint64 EVICT_US_PER_FRAME = 200;
constexpr int BUCKET_MAX = 2048;
// A copy this many times larger than what shows of it is cropped (see CropToVisible).
constexpr float CROP_BEYOND_SHOWN = 2;
constexpr int FONT_PX_MAX = 512;
constexpr size_t FONT_CACHE_MAX = 32;  // open faces (kind and pixel size); a screen uses a handful
// Text textures not drawn for this many frames are dropped; a screen's labels are all drawn each frame.
constexpr uint64_t TEXT_IDLE_FRAMES = 120;
constexpr size_t TEXT_CACHE_SOFT_LIMIT = 768;
constexpr size_t TEXT_EXTENTS_MAX = 4096;  // remembered text sizes; a game shows a few hundred texts

const char* const LATIN_FONTS[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
const char* const LATIN_REGULAR_FONTS[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};
const char* const CJK_FONTS[] = {
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
};

std::mutex g_libMutex;
int g_libUsers = 0;
bool g_ttfReady = false;

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

uint32_t PackBucket(int w, int h) {
    return static_cast<uint32_t>(w) << 16 | static_cast<uint32_t>(h);
}

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||    // radicals, CJK punctuation, kana, unified ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||    // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||    // compatibility ideographs
           (c >= 0xFF00 && c <= 0xFFEF) ||    // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);    // ideograph extensions
}

bool HasCjk(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            ++i;  // stray byte: SDL_ttf shows it as a missing glyph, we just skip it here
            continue;
        }
        char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (IsCjk(c)) return true;
        i += extra + 1;
    }
    return false;
}

const char* FirstExisting(const char* const* paths, size_t n) {
    std::error_code ec;
    for (size_t i = 0; i < n; ++i)
        if (std::filesystem::is_regular_file(paths[i], ec)) return paths[i];
    return nullptr;
}

// The whole game at the default window size, about twice over; at a high-DPI size the rooms played
// longest ago make room.
constexpr uint64_t RASTER_CACHE_BYTES = 512ull << 20;

// The rasteriser's RGBA bytes as the renderer's ARGB (or the other way round): red and blue swap
// places in the same pixels, which the returned surface takes over from `surface` (freed). A
// converted copy would be a second fresh raster-sized block to fault in. nullptr: not such a pair.
SDL_Surface* SwapRedAndBlue(SDL_Surface* surface, Uint32 format) {
    const Uint32 from = surface->format->format;
    const bool pair = (from == SDL_PIXELFORMAT_ABGR8888 && format == SDL_PIXELFORMAT_ARGB8888) ||
                      (from == SDL_PIXELFORMAT_ARGB8888 && format == SDL_PIXELFORMAT_ABGR8888);
    if (!pair || SDL_MUSTLOCK(surface) || (surface->flags & SDL_PREALLOC)) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormatFrom(surface->pixels, surface->w, surface->h, 32, surface->pitch, format);
    if (!out) return nullptr;
    for (int y = 0; y < surface->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<Uint8*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            uint32_t p = row[x];
            row[x] = (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
        }
    }
    // The pixels change hands: freeing `out` frees them the way they were allocated.
    out->flags = (out->flags & ~SDL_PREALLOC) | (surface->flags & SDL_SIMD_ALIGNED);
    surface->flags = (surface->flags | SDL_PREALLOC) & ~SDL_SIMD_ALIGNED;
    SDL_FreeSurface(surface);
    return out;
}

SDL_Surface* RasteriseSvgFrom(SDL_RWops* rw, int w, int h, Uint32 format, std::string& error) {
    if (!rw) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (!surface) {
        error = IMG_GetError();
        return nullptr;
    }
    if (surface->w <= 0 || surface->h <= 0) {
        SDL_FreeSurface(surface);
        error = "empty image";
        return nullptr;
    }
    // Converting here keeps the main thread's upload a plain copy.
    if (surface->format->format != format) {
        if (SDL_Surface* swapped = SwapRedAndBlue(surface, format)) return swapped;
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, format, 0);
        SDL_FreeSurface(surface);
        if (!converted) error = SDL_GetError();
        surface = converted;
    }
    return surface;
}

SDL_Surface* RasteriseSvg(const std::string& file, int w, int h, Uint32 format, RasterCache* cache, std::string& error) {
    // Read through the engine's helper: a FIFO or a device in place of a drawing must not hang or fill memory.
    fileio::ReadResult read = fileio::ReadFile(file, {.maxBytes = fileio::MAX_SVG_BYTES});
    if (!read.ok()) {
        error = read.status == fileio::ReadStatus::Missing ? "no such file or not readable" : read.why;
        return nullptr;
    }
    const std::string& svg = read.bytes;
    auto rasterise = [&] { return RasteriseSvgFrom(SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size())), w, h, format, error); };
    return cache ? cache->Get(svg, w, h, format, rasterise) : rasterise();
}

// A tiny copy of a raster (nullptr if it cannot be made).
SDL_Surface* ShrinkSurface(const SDL_Surface* src, int maxSide) {
    if (!src || src->format->BytesPerPixel != 4 || src->pitch % 4 != 0) return nullptr;
    int w = 0, h = 0;
    std::vector<uint32_t> pixels =
        ShrinkPixels(static_cast<const uint32_t*>(src->pixels), src->w, src->h, src->pitch / 4, maxSide, &w, &h);
    if (pixels.empty()) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, src->format->format);
    if (!out) return nullptr;
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels.data() + static_cast<size_t>(y) * w, w,
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(y) * out->pitch));
    return out;
}

SDL_Rect OpaqueRectOf(const SDL_Surface* s) {
    if (!s || s->format->BytesPerPixel != 4 || s->format->Amask != 0xFF000000u || s->pitch % 4 != 0) return {};
    OpaqueArea a = FindOpaqueArea(static_cast<const uint32_t*>(s->pixels), s->w, s->h, s->pitch / 4);
    return {a.x, a.y, a.w, a.h};
}

}  // namespace

// The cores this process may run on (a taskset or a container can allow fewer than the machine has).
static int UsableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    return SDL_GetCPUCount();
}

int RasterThreadsFor(int cores) {
    return std::clamp(cores - 1, 1, 3);
}

std::vector<uint32_t> ShrinkPixels(const uint32_t* pixels, int sw, int sh, int pitch, int maxSide, int* outW, int* outH) {
    *outW = *outH = 0;
    if (!pixels || sw <= 0 || sh <= 0 || pitch < sw || maxSide <= 0) return {};
    int longest = std::max(sw, sh), side = std::min(maxSide, longest);
    int w = std::max(1, static_cast<int>(std::lround(static_cast<double>(sw) * side / longest)));
    int h = std::max(1, static_cast<int>(std::lround(static_cast<double>(sh) * side / longest)));
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        int y0 = y * sh / h, y1 = std::max(y0 + 1, (y + 1) * sh / h);
        for (int x = 0; x < w; ++x) {
            int x0 = x * sw / w, x1 = std::max(x0 + 1, (x + 1) * sw / w);
            uint64_t sum[3] = {0, 0, 0}, alpha = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    uint32_t p = pixels[static_cast<size_t>(sy) * pitch + sx], a = p >> 24;
                    alpha += a;
                    for (int c = 0; c < 3; ++c) sum[c] += ((p >> (8 * c)) & 0xFF) * a;
                }
            uint64_t n = static_cast<uint64_t>(x1 - x0) * (y1 - y0);
            uint32_t p = static_cast<uint32_t>((alpha + n / 2) / n) << 24;
            if (alpha > 0)
                for (int c = 0; c < 3; ++c) p |= static_cast<uint32_t>((sum[c] + alpha / 2) / alpha) << (8 * c);
            out[static_cast<size_t>(y) * w + x] = p;
        }
    }
    *outW = w;
    *outH = h;
    return out;
}

OpaqueArea FindOpaqueArea(const uint32_t* pixels, int w, int h, int pitch) {
    if (!pixels || w <= 0 || h <= 0 || pitch < w) return {};
    constexpr int B = OPAQUE_BLOCK;
    const int columns = (w + B - 1) / B, rows = (h + B - 1) / B;
    std::vector<uint32_t> all(static_cast<size_t>(columns));
    std::vector<int> height(static_cast<size_t>(columns), 0);  // opaque blocks from this row up, per column
    std::vector<int> stack;
    OpaqueArea best;
    long long bestArea = 0;
    for (int by = 0; by < rows; ++by) {
        const int yEnd = std::min(h, (by + 1) * B);
        std::fill(all.begin(), all.end(), 0xFFFFFFFFu);
        for (int y = by * B; y < yEnd; ++y) {
            const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
            for (int bx = 0; bx < columns; ++bx) {
                uint32_t acc = 0xFFFFFFFFu;
                for (int x = bx * B, x1 = std::min(w, x + B); x < x1; ++x) acc &= row[x];
                all[static_cast<size_t>(bx)] &= acc;
            }
        }
        for (int bx = 0; bx < columns; ++bx) {
            int& up = height[static_cast<size_t>(bx)];
            up = all[static_cast<size_t>(bx)] >> 24 == 0xFF ? up + 1 : 0;
        }
        // The largest rectangle standing on this row: for each column, as wide as its height allows.
        stack.clear();
        for (int bx = 0; bx <= columns; ++bx) {
            const int here = bx < columns ? height[static_cast<size_t>(bx)] : 0;
            while (!stack.empty() && height[static_cast<size_t>(stack.back())] >= here) {
                const int tall = height[static_cast<size_t>(stack.back())];
                stack.pop_back();
                if (tall == 0) continue;
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const int x0 = left * B, x1 = std::min(w, bx * B), y0 = (by + 1 - tall) * B;
                const long long area = static_cast<long long>(x1 - x0) * (yEnd - y0);
                if (area > bestArea) {
                    bestArea = area;
                    best = {x0, y0, x1 - x0, yEnd - y0};
                }
            }
            stack.push_back(bx);
        }
    }
    return best;
}

// ---- library lifetime ----

SdlImageTtfUser::SdlImageTtfUser() {
    std::lock_guard lock(g_libMutex);
    if (g_libUsers++ == 0) {
        IMG_Init(IMG_INIT_PNG);
        g_ttfReady = TTF_Init() == 0;
        if (!g_ttfReady) std::fprintf(stderr, "lumivale: text disabled, TTF_Init failed: %s\n", TTF_GetError());
    }
    ttfReady_ = g_ttfReady;
}

SdlImageTtfUser::~SdlImageTtfUser() {
    std::lock_guard lock(g_libMutex);
    if (--g_libUsers == 0) {
        if (g_ttfReady) TTF_Quit();
        g_ttfReady = false;
        IMG_Quit();
    }
}

// ---- raster pool ----

SvgRasterPool::SvgRasterPool(int threads, Uint32 pixelFormat) : format_(pixelFormat) {
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] {
            // Below the main thread, so a frame is never late because a sprite is rasterising.
            RunBehindMainThread(19);
            Work();
            SDL_TLSCleanup();  // SDL's per-thread error buffer is only freed by hand on non-SDL threads
        });
}

SvgRasterPool::~SvgRasterPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    for (Result& r : results_) {
        SDL_FreeSurface(r.surface);
        SDL_FreeSurface(r.standIn);
    }
}

void SvgRasterPool::Queue(const std::string& file, int w, int h, bool urgent, bool standIn) {
    {
        std::lock_guard lock(mutex_);
        if (urgent)
            jobs_.push_front(Job{file, w, h, standIn, true});
        else
            jobs_.push_back(Job{file, w, h, standIn, false});
    }
    wake_.notify_one();
}

namespace {

size_t ResultBytes(const SvgRasterPool::Result& r) {
    auto bytes = [](const SDL_Surface* s) { return s ? static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h) : 0; };
    return bytes(r.surface) + bytes(r.standIn);
}

}  // namespace

bool SvgRasterPool::TakeResult(Result& out, bool urgentOnly) {
    {
        std::lock_guard lock(mutex_);
        auto it = urgentOnly ? std::find_if(results_.begin(), results_.end(), [](const Result& r) { return r.urgent; }) : results_.begin();
        if (it == results_.end()) return false;
        out = std::move(*it);
        results_.erase(it);
        resultBytes_ -= std::min(resultBytes_, ResultBytes(out));
    }
    wake_.notify_all();
    return true;
}

void SvgRasterPool::SetCache(std::shared_ptr<RasterCache> cache) {
    std::lock_guard lock(mutex_);
    cache_ = std::move(cache);
}

void SvgRasterPool::SetResultBound(size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        resultBound_ = bytes;
    }
    wake_.notify_all();
}

void SvgRasterPool::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return busy_ == 0 && (jobs_.empty() || (resultBound_ > 0 && resultBytes_ >= resultBound_)); });
}

int SvgRasterPool::Pending() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(jobs_.size() + results_.size()) + busy_;
}

int SvgRasterPool::Ready() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(results_.size());
}

int SvgRasterPool::QueuedAhead() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.urgent; }));
}

std::vector<SvgRasterPool::Dropped> SvgRasterPool::DropAhead(const std::function<bool(const std::string&)>& keep) {
    std::vector<Dropped> dropped;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(jobs_, [&](const Job& j) {
            if (j.urgent || keep(j.file)) return false;
            dropped.push_back({j.file, j.w, j.h, j.standIn});
            return true;
        });
        std::erase_if(results_, [&](Result& r) {
            if (r.urgent || !r.surface || keep(r.file)) return false;
            dropped.push_back({r.file, r.w, r.h, r.standIn != nullptr});
            resultBytes_ -= std::min(resultBytes_, ResultBytes(r));
            SDL_FreeSurface(r.surface);
            SDL_FreeSurface(r.standIn);
            return true;
        });
        if (busy_ == 0 && jobs_.empty()) idle_.notify_all();
    }
    wake_.notify_all();  // room in the finished set again
    return dropped;
}

void SvgRasterPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Back-pressure: while the finished rasters fill their bound, the next job waits (the main
        // thread running ahead queues rooms faster than it takes their rasters).
        auto full = [this] { return resultBound_ > 0 && resultBytes_ >= resultBound_; };
        wake_.wait(lock, [&] { return stop_ || (!jobs_.empty() && !full()); });
        if (stop_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        Result result{job.file, job.w, job.h, nullptr, nullptr, {}, job.urgent};
        if (!failedFiles_.count(job.file)) {
            ++busy_;
            std::shared_ptr<RasterCache> cache = cache_;
            lock.unlock();
            result.surface = RasteriseSvg(job.file, job.w, job.h, format_, cache.get(), result.error);
            if (result.surface && job.standIn) result.standIn = ShrinkSurface(result.surface, STAND_IN_SIDE);
            result.opaque = OpaqueRectOf(result.surface);
            lock.lock();
            --busy_;
            if (!result.surface) failedFiles_.insert(job.file);
        }
        resultBytes_ += ResultBytes(result);
        results_.push_back(std::move(result));
        if (busy_ == 0 && (jobs_.empty() || full())) idle_.notify_all();
    }
}

// ---- canvas ----

namespace {

Uint32 PreferredFormat(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            Uint32 f = info.texture_formats[i];
            if (f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_ABGR8888) return f;
        }
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

namespace {

// Rasters are large and short-lived, made on one thread and freed on another. glibc raises its
// mmap threshold after each such free, after which they land in the heap and are never given back;
// a fixed threshold keeps every block of a megabyte or more (a 512x512 raster) in its own mapping,
// returned when freed. Smaller ones, like the scratch surfaces of a drawn frame, stay in the heap.
void KeepLargeBlocksMapped() {
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 1024 * 1024); });
#endif
}

}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, bool ttfReady)
    : renderer_(renderer),
      ttfReady_(ttfReady),
      pool_(RasterThreadsFor(UsableCores()), PreferredFormat(renderer)) {
    if (!ttfReady_) textDisabled_ = true;
    KeepLargeBlocksMapped();
    SDL_RendererInfo info;
    // SDL's software renderer builds a rotated surface for every turned copy; GPU renderers do not.
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    turnByGeometry_ = software_;
}

SdlCanvas::~SdlCanvas() {
    for (const Spare& spare : spares_) SDL_DestroyTexture(spare.texture);
    if (uploadTexture_) SDL_DestroyTexture(uploadTexture_);
    SDL_FreeSurface(uploading_.surface);
    for (auto& [file, entry] : sprites_) {
        for (Raster& r : entry.rasters) SDL_DestroyTexture(r.texture);
        if (entry.standIn) SDL_DestroyTexture(entry.standIn);
    }
    for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
    for (auto& [key, font] : fonts_) TTF_CloseFont(font.font);
}

void SdlCanvas::SetPixelScale(float scale) {
    scale_ = std::clamp(scale, 0.25f, 8.0f);
}

void SdlCanvas::BucketFor(float w, float h, int* bw, int* bh) const {
    auto bucket = [this](float v) {
        int px = static_cast<int>(std::ceil(std::min(v * scale_, static_cast<float>(BUCKET_MAX)) - 0.01f));
        px = (px + BUCKET_STEP - 1) / BUCKET_STEP * BUCKET_STEP;
        return std::clamp(px, BUCKET_STEP, BUCKET_MAX);
    };
    *bw = bucket(w);
    *bh = bucket(h);
}

bool SdlCanvas::QueueBucket(const std::string& file, SpriteFile& entry, int bw, int bh, bool urgent) {
    if (entry.broken) return false;
    uint32_t key = PackBucket(bw, bh);
    if (std::find(entry.requested.begin(), entry.requested.end(), key) != entry.requested.end()) return false;
    entry.requested.push_back(key);
    pool_.Queue(file, bw, bh, urgent, !entry.standInAsked);
    entry.standInAsked = true;
    return true;
}

void SdlCanvas::Prefetch(const std::string& file, int w, int h) {
    if (file.empty() || w <= 0 || h <= 0) return;
    int bw, bh;
    BucketFor(static_cast<float>(w), static_cast<float>(h), &bw, &bh);
    // Rasters asked for ahead come with a room being built, the frames of a switch: with the
    // workers quick (a warm disk cache) their uploads would land in the arrival's frames. They wait
    // those frames out; what shows on screen meanwhile is asked for urgently and does not wait.
    // A room asking while an earlier one's asks still wait: the main thread runs ahead of the
    // workers. Once the switch is over, what no live object uses any more is dropped unmade.
    if (pumps_ > quietUntilPump_ && live_ && pool_.QueuedAhead() > 0) dropStaleDue_ = true;
    if (QueueBucket(file, sprites_[file], bw, bh, false)) quietUntilPump_ = pumps_ + PREFETCH_QUIET_PUMPS;
}

void SdlCanvas::MarkLive() {
    // Live files are marked on their entries: a walk over the files then compares a number per file
    // instead of hashing every path the game has drawn (hundreds, a fifth of a millisecond).
    ++livePass_;
    if (live_)
        for (const std::string& f : live_())
            if (auto it = sprites_.find(f); it != sprites_.end()) it->second.livePass = livePass_;
    liveAskedTick_ = tick_;
}

void SdlCanvas::DropStaleAhead() {
    dropStaleDue_ = false;
    MarkLive();
    auto live = [this](const std::string& f) {
        auto it = sprites_.find(f);
        return it != sprites_.end() && it->second.livePass == livePass_;
    };
    for (const SvgRasterPool::Dropped& d : pool_.DropAhead(live)) {
        SpriteFile& entry = sprites_[d.file];
        // Forgotten, so a room that comes back asks for it again.
        entry.requested.erase(std::remove(entry.requested.begin(), entry.requested.end(), PackBucket(d.w, d.h)), entry.requested.end());
        if (d.standIn) entry.standInAsked = false;
    }
}

SDL_Texture* SdlCanvas::Upload(SDL_Surface* surface, size_t* bytes) {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    *bytes = texture ? static_cast<size_t>(surface->w) * surface->h * 4 : 0;
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    return texture;
}

bool SdlCanvas::WorkLeft() const {
    if (uncapped_ || workBudgetMs_ <= 0) return true;
    return static_cast<double>(workTicks_) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency()) < workBudgetMs_;
}

void SdlCanvas::PumpUploads(int budget) {
    ++tick_;
    ++pumps_;
    if (dropStaleDue_ && pumps_ > quietUntilPump_) DropStaleAhead();
    bool first = true, frameStart = true;  // a frame's uploads come before its drawing
    // Always one step (a texture made, or a band of rows copied), then more while this frame's time
    // lasts. A full-screen raster is copied over a few frames and shows once it is whole.
    while (budget > 0 && (first || WorkLeft())) {
        Uint64 start = SDL_GetPerformanceCounter();
        first = false;
        if (!uploading_.surface && !StartUpload()) break;
        if (!textureMade_) {
            // Made in a step of its own; the copying starts with the next step (or frame).
            if (!MakeUploadTexture(frameStart)) break;
            frameStart = false;
            workTicks_ += SDL_GetPerformanceCounter() - start;
            continue;
        }
        frameStart = false;
        SDL_Surface* surface = uploading_.surface;
        int rows = std::min(UPLOAD_BAND_ROWS, surface->h - uploadRow_);
        SDL_Rect band{0, uploadRow_, surface->w, rows};
        if (uploadTexture_) {
            SDL_UpdateTexture(uploadTexture_, &band, static_cast<const Uint8*>(surface->pixels) + static_cast<size_t>(uploadRow_) * surface->pitch,
                              surface->pitch);
            PadUploadEdges(uploadRow_, rows);
        }
        uploadRow_ += rows;
        if (uploadRow_ >= surface->h) {
            FinishUpload();
            --budget;
        }
        workTicks_ += SDL_GetPerformanceCounter() - start;
    }
    if (budget_ > 0 && TextureBytes() > budget_ && tick_ >= nextEvictTick_) EvictSprites();
}

// Takes the next finished raster: its stand-in is uploaded at once (a few KiB), a broken file is noted,
// and a texture is made for the rest to be copied into. False when nothing is waiting.
bool SdlCanvas::StartUpload() {
    SvgRasterPool::Result r;
    const bool urgentOnly = !uncapped_ && pumps_ <= quietUntilPump_;
    while (pool_.TakeResult(r, urgentOnly)) {
        SpriteFile& entry = sprites_[r.file];
        if (r.standIn) {
            if (!entry.standIn) {
                entry.standIn = Upload(r.standIn, &entry.standInBytes);
                spriteBytes_ += entry.standInBytes;
            }
            SDL_FreeSurface(r.standIn);
            r.standIn = nullptr;
        }
        if (!r.surface) {
            if (!entry.broken) {
                entry.broken = true;
                std::fprintf(stderr, "lumivale: sprite skipped, cannot load %s: %s\n", r.file.c_str(), r.error.c_str());
            }
            continue;  // failures cost no upload
        }
        uploadTexture_ = TakeSpare(r.surface);
        uploadTexW_ = r.surface->w;
        uploadTexH_ = r.surface->h;
        if (uploadTexture_) SDL_QueryTexture(uploadTexture_, nullptr, nullptr, &uploadTexW_, &uploadTexH_);
        uploading_ = std::move(r);
        uploadRow_ = 0;
        textureMade_ = uploadTexture_ != nullptr;
        return true;
    }
    return false;
}

// Making a texture clears and faults in all its pages at once, the costliest step of an upload: it
// counts against the frame's time like the copying, and one that would not fit waits for a frame of
// its own. Its cost is foreseen from what the last ones cost per byte.
bool SdlCanvas::MakeUploadTexture(bool frameStart) {
    const SDL_Surface* s = uploading_.surface;
    double bytes = static_cast<double>(s->w) * s->h * 4;
    double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    double leftMs = workBudgetMs_ - static_cast<double>(workTicks_) * 1000.0 / freq;
    if (!frameStart && !uncapped_ && workBudgetMs_ > 0 && bytes * createMsPerByte_ > leftMs) return false;
    Uint64 start = SDL_GetPerformanceCounter();
    uploadTexture_ = SDL_CreateTexture(renderer_, s->format->format, SDL_TEXTUREACCESS_STATIC, s->w, s->h);
    uploadTexW_ = s->w;
    uploadTexH_ = s->h;
    double ms = static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 / freq;
    createMsPerByte_ = 0.75 * createMsPerByte_ + 0.25 * ms / std::max(bytes, 1.0);
    if (uploadTexture_) {
        SDL_SetTextureBlendMode(uploadTexture_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(uploadTexture_, SDL_ScaleModeLinear);
    }
    textureMade_ = true;  // or failed: FinishUpload reports it
    return true;
}

// An evicted texture is kept for the next raster of its size (every room's wall is a full screen):
// making one clears and faults in all its pages on the main thread, refilling one only copies.
void SdlCanvas::Recycle(SDL_Texture* texture, size_t bytes) {
    if (spareBytes_ + bytes > budget_ / SPARE_SHARE_OF_BUDGET) {
        SDL_DestroyTexture(texture);
        return;
    }
    spares_.push_back({texture, bytes});
    spareBytes_ += bytes;
}

SDL_Texture* SdlCanvas::TakeSpare(const SDL_Surface* surface) {
    const size_t need = static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h);
    size_t best = spares_.size(), bestArea = 0;
    for (size_t i = 0; i < spares_.size(); ++i) {
        Uint32 format = 0;
        int w = 0, h = 0;
        if (SDL_QueryTexture(spares_[i].texture, &format, nullptr, &w, &h) != 0) continue;
        size_t area = static_cast<size_t>(w) * static_cast<size_t>(h);
        if (format != surface->format->format || w < surface->w || h < surface->h || area > need * SPARE_MAX_WASTE) continue;
        if (best == spares_.size() || area < bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (best == spares_.size()) return nullptr;
    SDL_Texture* texture = spares_[best].texture;
    spareBytes_ -= spares_[best].bytes;
    spares_.erase(spares_.begin() + static_cast<std::ptrdiff_t>(best));
    return texture;
}

void SdlCanvas::PadUploadEdges(int fromRow, int rows) {
    const SDL_Surface* s = uploading_.surface;
    auto at = [s](int x, int y) { return static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch + static_cast<size_t>(x) * 4; };
    if (uploadTexW_ > s->w) {
        SDL_Rect column{s->w, fromRow, 1, rows};
        SDL_UpdateTexture(uploadTexture_, &column, at(s->w - 1, fromRow), s->pitch);
    }
    if (uploadTexH_ > s->h && fromRow + rows >= s->h) {
        SDL_Rect row{0, s->h, s->w, 1};
        SDL_UpdateTexture(uploadTexture_, &row, at(0, s->h - 1), s->pitch);
        if (uploadTexW_ > s->w) {
            SDL_Rect corner{s->w, s->h, 1, 1};
            SDL_UpdateTexture(uploadTexture_, &corner, at(s->w - 1, s->h - 1), s->pitch);
        }
    }
}

void SdlCanvas::FinishUpload() {
    SvgRasterPool::Result r = std::exchange(uploading_, {});
    SDL_Texture* texture = std::exchange(uploadTexture_, nullptr);
    SpriteFile& entry = sprites_[r.file];
    SDL_Rect part{0, 0, r.surface->w, r.surface->h};
    size_t bytes = static_cast<size_t>(uploadTexW_) * static_cast<size_t>(uploadTexH_) * 4;
    SDL_FreeSurface(r.surface);
    if (!texture) {
        std::fprintf(stderr, "lumivale: cannot upload %s: %s\n", r.file.c_str(), SDL_GetError());
        // Forgotten, so a later draw asks for it again.
        entry.requested.erase(std::remove(entry.requested.begin(), entry.requested.end(), PackBucket(r.w, r.h)),
                              entry.requested.end());
        return;
    }
    entry.rasters.push_back(Raster{r.w, r.h, texture, bytes, tick_, tick_, part, r.opaque});
    spriteBytes_ += bytes;
}

// Least recently used first, the rasters nobody needs: those of files no live object names, and
// the stale sizes of live files (a file keeps the size it was used at last). What is on show stays,
// and so does a raster on its way there (uploaded within KEEP_TICKS, not drawn yet); one drawn
// before but not for SHOWN_GRACE_TICKS may go (the room just left behind), which keeps the budget
// while the next room's rasters arrive. A file left with no raster draws its stand-in until it is back.
void SdlCanvas::EvictSprites() {
    // A pass that ran out of time goes on next frame with the files it found live: asking again walks
    // every object, as costly as the eviction itself, on the frames just after a room switch.
    // The whole pass counts against its time, walking the files included.
    const Uint64 start = SDL_GetPerformanceCounter(), limit = SDL_GetPerformanceFrequency() * EVICT_US_PER_FRAME / 1000000;
    if ((tick_ > liveAskedTick_ + 2 || !continuingEviction_) && liveAskedTick_ != tick_) MarkLive();  // not twice a pump
    struct Victim {
        uint64_t lastUsed;
        SpriteFile* entry;
        SDL_Texture* texture;
    };
    std::vector<Victim> victims;
    for (auto& [file, entry] : sprites_) {
        if (entry.rasters.empty()) continue;
        bool isLive = entry.livePass == livePass_;
        uint64_t newest = 0;
        for (const Raster& r : entry.rasters) newest = std::max(newest, r.lastUsed);
        for (const Raster& r : entry.rasters) {
            bool waiting = r.lastUsed == r.uploaded && r.lastUsed + KEEP_TICKS > tick_;
            // The last frame drawn is on screen however long ago it was drawn (a window at rest).
            bool shown = r.lastUsed == drawTick_ || r.lastUsed + SHOWN_GRACE_TICKS > tick_;
            if (waiting || shown) continue;
            if (isLive && r.lastUsed == newest) continue;
            victims.push_back({r.lastUsed, &entry, r.texture});
        }
    }
    std::sort(victims.begin(), victims.end(), [](const Victim& a, const Victim& b) { return a.lastUsed < b.lastUsed; });
    // A tenth below the budget, so the next few uploads do not start another pass at once.
    size_t target = budget_ - budget_ / 10;
    // Freeing a texture hands its pages back to the system, which is not free either: a pass that
    // runs out of time goes on next frame, so no frame pays for a whole room's worth at once.
    bool outOfTime = false;
    for (const Victim& v : victims) {
        if (TextureBytes() <= target) break;
        if (&v != &victims.front() && SDL_GetPerformanceCounter() - start > limit) {  // each pass evicts one at least
            outOfTime = true;
            break;
        }
        auto& rasters = v.entry->rasters;
        auto it = std::find_if(rasters.begin(), rasters.end(), [&](const Raster& r) { return r.texture == v.texture; });
        if (it == rasters.end()) continue;
        auto& requested = v.entry->requested;
        requested.erase(std::remove(requested.begin(), requested.end(), PackBucket(it->w, it->h)), requested.end());
        spriteBytes_ -= it->bytes;
        Recycle(it->texture, it->bytes);
        rasters.erase(it);
    }
    // Spares count against the budget too: past it, the oldest go (an evicted raster may have just
    // become one, which would leave the total where it was).
    while (!outOfTime && TextureBytes() > budget_ && !spares_.empty()) {
        spareBytes_ -= spares_.front().bytes;
        SDL_DestroyTexture(spares_.front().texture);
        spares_.erase(spares_.begin());
        outOfTime = SDL_GetPerformanceCounter() - start > limit;
    }
    continuingEviction_ = outOfTime;
    if (outOfTime) nextEvictTick_ = tick_ + 1;
    else if (TextureBytes() > budget_) nextEvictTick_ = tick_ + EVICT_RETRY_TICKS;
}

int SdlCanvas::PendingSprites() const {
    return pool_.Pending() + (uploading_.surface ? 1 : 0);
}

void SdlCanvas::FinishSprites() {
    uncapped_ = true;  // until the next Draw has rendered every text too
    if (dropStaleDue_) DropStaleAhead();  // what is waited for here is what the scene shows
    do {
        pool_.WaitIdle();
        while (pool_.Ready() > 0 || uploading_.surface) PumpUploads(1 << 20);
    } while (pool_.Pending() > 0);
}

void SdlCanvas::SetRasterCache(const std::string& dir, uint64_t maxBytes) {
    pool_.SetCache(dir.empty() ? nullptr : std::make_shared<RasterCache>(dir, maxBytes > 0 ? maxBytes : RASTER_CACHE_BYTES));
}

void SdlCanvas::SetTextureBudget(size_t bytes) {
    budget_ = bytes;
    // Finished rasters waiting for their upload: a fifth of the budget (two screens, 4 MiB at
    // least), so a main thread far ahead of the workers holds no more than that in surfaces.
    pool_.SetResultBound(bytes == 0 ? 0 : std::max(bytes / RESULTS_SHARE_OF_BUDGET, RESULTS_MIN_BOUND));
}

void SdlCanvas::Draw(const DrawList& list) {
    ++frame_;
    textWaiting_ = false;
    ++tick_;
    drawTick_ = tick_;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, ToByte(list.clear.r), ToByte(list.clear.g), ToByte(list.clear.b),
                           ToByte(list.clear.a));
    SDL_RenderClear(renderer_);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer_, &viewport);
    output_ = {0, 0, static_cast<float>(viewport.w), static_cast<float>(viewport.h)};
    SDL_RenderGetScale(renderer_, &outScaleX_, &outScaleY_);
    const SDL_FRect& output = output_;
    visible_ = output;
    covered_.clear();
    if (software_ && skipCovered_) FindCovered(list);
    Clip current;
    auto clipTo = [&](const Clip& c) {
        if (c.on == current.on && (!c.on || (c.x == current.x && c.y == current.y && c.w == current.w && c.h == current.h)))
            return;
        current = c;
        if (!c.on) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            visible_ = output;
            return;
        }
        SDL_Rect r;
        ClipArea(c, &r, &visible_);
        SDL_RenderSetClipRect(renderer_, &r);
    };
    for (size_t i = 0; i < list.commands.size(); ++i) {
        const DrawCommand& command = list.commands[i];
        const bool shown = covered_.empty() || !covered_[i];
        if (auto* s = std::get_if<SpriteDraw>(&command)) {
            clipTo(s->clip);
            DrawSprite(*s, shown);
        } else if (auto* t = std::get_if<TextDraw>(&command)) {
            clipTo(t->clip);
            DrawText(*t);
        } else if (auto* r = std::get_if<RectDraw>(&command); r && shown) {
            clipTo(r->clip);
            DrawRect(*r);
        }
    }
    if (current.on) SDL_RenderSetClipRect(renderer_, nullptr);
    EvictOldText();
    // The frame's work ends with its drawing; the next frame's uploads start a fresh budget.
    workTicks_ = 0;
    textsThisFrame_ = 0;
    uncapped_ = false;
}

bool SdlCanvas::HasRaster(const std::string& file) const {
    auto it = sprites_.find(file);
    return it != sprites_.end() && (!it->second.rasters.empty() || it->second.standIn);
}

SdlCanvas::Raster* SdlCanvas::PickRaster(SpriteFile& entry, int bw, int bh) {
    Raster* best = nullptr;
    int bestScore = 0;
    for (Raster& r : entry.rasters) {
        if (r.w == bw && r.h == bh) return &r;
        // Any other size stands in meanwhile; the nearest one, larger wins a tie.
        int score = std::abs(r.w - bw) + std::abs(r.h - bh);
        if (!best || score < bestScore || (score == bestScore && r.w * r.h > best->w * best->h)) {
            best = &r;
            bestScore = score;
        }
    }
    return best;
}

void SdlCanvas::DrawSprite(const SpriteDraw& s, bool shown) {
    if (s.file.empty() || !(s.w > 0) || !(s.h > 0)) return;
    SpriteFile& entry = sprites_[s.file];
    if (entry.broken) return;
    int bw, bh;
    BucketFor(s.naturalW > 0 ? static_cast<float>(s.naturalW) : s.w,
              s.naturalH > 0 ? static_cast<float>(s.naturalH) : s.h, &bw, &bh);
    Raster* best = PickRaster(entry, bw, bh);
    // On screen now, so it goes ahead of prefetches for rooms not yet shown.
    if (!best || best->w != bw || best->h != bh) QueueBucket(s.file, entry, bw, bh, true);
    if (best) best->lastUsed = tick_;
    SDL_Texture* tex = best ? best->texture : entry.standIn;
    // A faded-out or hidden sprite still gets its raster ready and kept.
    if (!tex || s.color.a <= 0 || !shown) return;

    SDL_FRect dst{s.x - s.w * 0.5f, s.y - s.h * 0.5f, s.w, s.h};
    int flip = (s.flipX ? SDL_FLIP_HORIZONTAL : 0) | (s.flipY ? SDL_FLIP_VERTICAL : 0);
    const SDL_Rect* part = best ? &best->part : nullptr;
    DrawTexture(tex, part, dst, s.angle, flip, s.color);
    if (s.bleed && s.angle == 0) DrawBleed(tex, part, dst, flip, s.color);
}

void SdlCanvas::DrawBleed(SDL_Texture* tex, const SDL_Rect* part, const SDL_FRect& dst, int flip, const Rgba& color) {
    // A spare texture larger than the raster holds it in `part`: the edges are the part's.
    int tw = 0, th = 0, ox = part ? part->x : 0, oy = part ? part->y : 0;
    if (part) {
        tw = part->w;
        th = part->h;
    } else if (SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0) {
        return;
    }
    if (tw < 1 || th < 1) return;
    SDL_Rect area;
    SDL_RenderGetViewport(renderer_, &area);
    area.x = area.y = 0;
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(renderer_, &clip);
        SDL_IntersectRect(&area, &clip, &area);
    }
    float ax0 = static_cast<float>(area.x), ay0 = static_cast<float>(area.y);
    float ax1 = ax0 + static_cast<float>(area.w), ay1 = ay0 + static_cast<float>(area.h);
    // Two texels in from each edge: the outermost one may be only partly covered by the drawing, and a
    // smoothing renderer blends a stretched texel with its neighbours. The bands go over the picture's
    // rim, so its soft edge leaves no seam.
    int inX = tw > 8 ? 2 : 0, inY = th > 8 ? 2 : 0;
    bool fx = flip & SDL_FLIP_HORIZONTAL, fy = flip & SDL_FLIP_VERTICAL;
    int left = fx ? tw - 1 - inX : inX, right = fx ? inX : tw - 1 - inX;
    int top = fy ? th - 1 - inY : inY, bottom = fy ? inY : th - 1 - inY;
    float ix = dst.w / static_cast<float>(tw) * static_cast<float>(inX), iy = dst.h / static_cast<float>(th) * static_cast<float>(inY);
    float x0 = dst.x + ix, x1 = dst.x + dst.w - ix, y0 = dst.y + iy, y1 = dst.y + dst.h - iy;
    // Columns (from, to, source x, source width) and rows of the 3 x 3 grid around the inner picture.
    // The outer bands are whole pixels (a renderer may round a float rectangle's edges each its own
    // way) and overlap the middle ones, so no seam shows between them.
    const struct Band {
        float a, b;
        int src, len;
    } cols[3] = {{ax0, std::ceil(x0) + 1, left, 1}, {x0, x1, inX, tw - 2 * inX}, {std::floor(x1) - 1, ax1, right, 1}},
      rows[3] = {{ay0, std::ceil(y0) + 1, top, 1}, {y0, y1, inY, th - 2 * inY}, {std::floor(y1) - 1, ay1, bottom, 1}};
    SDL_SetTextureColorMod(tex, ToByte(color.r), ToByte(color.g), ToByte(color.b));
    SDL_SetTextureAlphaMod(tex, ToByte(color.a));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            if (r == 1 && c == 1) continue;  // the picture inside its rim
            // The renderer's clip trims the bands; the middle ones are never cut here, so their texels
            // stay in line with the picture's.
            SDL_FRect to{cols[c].a, rows[r].a, cols[c].b - cols[c].a, rows[r].b - rows[r].a};
            if (to.w <= 0 || to.h <= 0) continue;
            SDL_Rect from{ox + cols[c].src, oy + rows[r].src, cols[c].len, rows[r].len};
            // The middle bands keep the picture's own flip along their length.
            SDL_RenderCopyExF(renderer_, tex, &from, &to, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        }
}

void SdlCanvas::DrawTexture(SDL_Texture* tex, const SDL_Rect* part, const SDL_FRect& dst, float angle, int flip, const Rgba& color) {
    SDL_Color tint{ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    bool geometry = (angle != 0 && turnByGeometry_) || (tint.a < 255 && fadeByGeometry_);
    if (!geometry && angle == 0) {
        SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(tex, tint.a);
        CopyVisible(tex, part, dst, flip);
        return;
    }
    if (!geometry) {
        SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(tex, tint.a);
        SDL_RenderCopyExF(renderer_, tex, part, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    // Two textured triangles: no rotated surface is built. The tint rides on the vertices.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    float rad = angle * static_cast<float>(M_PI) / 180.0f, c = std::cos(rad), sn = std::sin(rad);
    float cx = dst.x + dst.w * 0.5f, cy = dst.y + dst.h * 0.5f, hw = dst.w * 0.5f, hh = dst.h * 0.5f;
    // The part's far edge in texture coordinates, rounded up so it never lands a texel short.
    float uMax = 1, vMax = 1;
    int tw = 0, th = 0;
    if (part && SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) == 0 && (part->w < tw || part->h < th)) {
        uMax = std::nextafter(static_cast<float>(part->w) / static_cast<float>(tw), 2.0f);
        vMax = std::nextafter(static_cast<float>(part->h) / static_cast<float>(th), 2.0f);
    }
    bool fx = flip & SDL_FLIP_HORIZONTAL, fy = flip & SDL_FLIP_VERTICAL;
    float u0 = fx ? uMax : 0.0f, u1 = fx ? 0.0f : uMax, v0 = fy ? vMax : 0.0f, v1 = fy ? 0.0f : vMax;
    const float corner[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        // Clockwise on screen with y down, as SDL_RenderCopyEx turns.
        v[i].position = {cx + corner[i][0] * c - corner[i][1] * sn, cy + corner[i][0] * sn + corner[i][1] * c};
        v[i].color = tint;
        v[i].tex_coord = {uv[i][0], uv[i][1]};
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, v, 4, indices, 6);
}

void SdlCanvas::ClipArea(const Clip& c, SDL_Rect* rect, SDL_FRect* visible) const {
    // Whole pixels inside the rectangle, so a clipped edge never bleeds a pixel past its frame.
    int x0 = static_cast<int>(std::ceil(c.x)), y0 = static_cast<int>(std::ceil(c.y));
    int x1 = static_cast<int>(std::floor(c.x + c.w)), y1 = static_cast<int>(std::floor(c.y + c.h));
    *rect = {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    SDL_FRect clip{static_cast<float>(rect->x), static_cast<float>(rect->y), static_cast<float>(rect->w), static_cast<float>(rect->h)};
    if (!SDL_IntersectFRect(&clip, &output_, visible)) *visible = {0, 0, 0, 0};
}

namespace {

// A pixel coordinate, held within a range no sum of two overflows (a sprite zoomed without end).
int PixelOf(double v) {
    constexpr double LIMIT = 1 << 29;
    if (!(v > -LIMIT)) return -(1 << 29);
    if (!(v < LIMIT)) return 1 << 29;
    return static_cast<int>(v);
}

// Along one axis: a copy lands on output pixels [at, at + n) from texels [from, from + len) of a
// raster `size` texels long, fully opaque over [o0, o1). The pixels [*lo, *hi) then read opaque
// texels alone. The linear filter reads the two texels around each pixel's centre, one past the
// copied ones at either end where the raster has one; a texel and a pixel of margin on top allow for
// the renderer's own rounding wherever the opaque part ends inside the copy.
bool OpaqueSpan(int at, int n, int from, int len, int size, int o0, int o1, int* lo, int* hi) {
    if (n <= 0 || len <= 0 || o1 <= o0) return false;
    const double perTexel = static_cast<double>(n) / len;
    *lo = o0 <= std::max(0, from - 1) ? at : at + PixelOf(std::ceil((o0 + 1.5 - from) * perTexel - 0.5)) + 1;
    *hi = o1 >= std::min(size, from + len + 1) ? at + n : at + PixelOf(std::floor((o1 - 2.5 - from) * perTexel - 0.5));
    *lo = std::max(*lo, at);
    *hi = std::min(*hi, at + n);
    return *hi > *lo;
}

}  // namespace

SdlCanvas::PixelBox SdlCanvas::PixelBox::Meet(const PixelBox& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

void SdlCanvas::FindCovered(const DrawList& list) {
    covered_.assign(list.commands.size(), 0);
    covers_.clear();
    // The viewport in output pixels, which the renderer keeps and hands out only divided by its
    // scale (rounded down: a letterboxed window's edge column would be lost).
    SDL_Rect view{};
    SDL_RenderSetScale(renderer_, 1, 1);
    SDL_RenderGetViewport(renderer_, &view);
    SDL_RenderSetScale(renderer_, outScaleX_, outScaleY_);
    const PixelBox output{0, 0, view.w, view.h};
    bool first = true;
    Clip current;
    PixelBox area;  // where the renderer lets the current clip's commands draw
    // Top down: a command is hidden by what is drawn after it.
    for (size_t i = list.commands.size(); i-- > 0;) {
        const DrawCommand& command = list.commands[i];
        const Clip& clip = std::visit([](const auto& c) -> const Clip& { return c.clip; }, command);
        if (first || !(clip == current)) {
            first = false;
            current = clip;
            if (!clip.on) {
                visible_ = output_;
                area = output;
            } else {
                SDL_Rect r;
                ClipArea(clip, &r, &visible_);
                // As the renderer scales the clip to output pixels.
                const int x = PixelOf(std::floor(r.x * static_cast<double>(outScaleX_)));
                const int y = PixelOf(std::floor(r.y * static_cast<double>(outScaleY_)));
                const int w = PixelOf(std::floor(r.w * static_cast<double>(outScaleX_)));
                const int h = PixelOf(std::floor(r.h * static_cast<double>(outScaleY_)));
                area = PixelBox{x, y, x + w, y + h}.Meet(output);
            }
        }
        if (!covers_.empty()) {
            const PixelBox reach = Reach(command, area);
            if (!reach.Empty() && std::any_of(covers_.begin(), covers_.end(), [&](const PixelBox& c) { return reach.Within(c); })) {
                covered_[i] = 1;
                continue;
            }
        }
        if (auto* s = std::get_if<SpriteDraw>(&command)) {
            const PixelBox cover = Cover(*s, area);
            if (!cover.Empty()) covers_.push_back(cover);
        }
    }
    visible_ = output_;
}

SdlCanvas::PixelBox SdlCanvas::Reach(const DrawCommand& command, const PixelBox& clip) const {
    auto box = [&](double x0, double y0, double x1, double y1, int margin) {
        return PixelBox{PixelOf(std::floor(x0 * outScaleX_)) - margin, PixelOf(std::floor(y0 * outScaleY_)) - margin,
                        PixelOf(std::ceil(x1 * outScaleX_)) + margin, PixelOf(std::ceil(y1 * outScaleY_)) + margin}
            .Meet(clip);
    };
    if (auto* s = std::get_if<SpriteDraw>(&command)) {
        if (s->bleed && s->angle == 0) return clip;  // its edges are carried out to the clip
        if (s->angle == 0) return box(s->x - s->w * 0.5, s->y - s->h * 0.5, s->x + s->w * 0.5, s->y + s->h * 0.5, 1);
        // Turned, it stays inside the box around its turned corners.
        double rad = s->angle * M_PI / 180.0, c = std::fabs(std::cos(rad)), sn = std::fabs(std::sin(rad));
        double ex = 0.5 * (s->w * c + s->h * sn), ey = 0.5 * (s->w * sn + s->h * c);
        return box(s->x - ex, s->y - ey, s->x + ex, s->y + ey, 2);
    }
    if (auto* r = std::get_if<RectDraw>(&command)) return box(r->x, r->y, static_cast<double>(r->x) + r->w, static_cast<double>(r->y) + r->h, 1);
    return {};  // a text's size is known only once it is rendered
}

SdlCanvas::PixelBox SdlCanvas::Cover(const SpriteDraw& s, const PixelBox& clip) {
    // Plain copies only: turned and flipped ones take other paths through the renderer, and a
    // tint short of full alpha lets what is under it through. A bleeding sprite's bands come after.
    if (s.angle != 0 || s.flipX || s.flipY || ToByte(s.color.a) != 255 || s.file.empty() || !(s.w > 0) || !(s.h > 0)) return {};
    auto it = sprites_.find(s.file);
    if (it == sprites_.end() || it->second.broken) return {};
    int bw, bh;
    BucketFor(s.naturalW > 0 ? static_cast<float>(s.naturalW) : s.w,
              s.naturalH > 0 ? static_cast<float>(s.naturalH) : s.h, &bw, &bh);
    const Raster* r = PickRaster(it->second, bw, bh);  // a stand-in's opacity is not known: no cover
    if (!r || r->opaque.w <= 0 || r->opaque.h <= 0) return {};
    // Cropped as CopyVisible crops it, then placed as the renderer places a copy: each of the
    // scaled rectangle's numbers cut to a whole pixel.
    SDL_FRect dst{s.x - s.w * 0.5f, s.y - s.h * 0.5f, s.w, s.h};
    SDL_Rect src;
    if (!CropToVisible(r->texture, &r->part, dst, 0, src)) return {};
    const int x = PixelOf(dst.x * outScaleX_), y = PixelOf(dst.y * outScaleY_);
    const int w = PixelOf(dst.w * outScaleX_), h = PixelOf(dst.h * outScaleY_);
    PixelBox box;
    if (!OpaqueSpan(x, w, src.x - r->part.x, src.w, r->part.w, r->opaque.x, r->opaque.x + r->opaque.w, &box.x0, &box.x1) ||
        !OpaqueSpan(y, h, src.y - r->part.y, src.h, r->part.h, r->opaque.y, r->opaque.y + r->opaque.h, &box.y0, &box.y1))
        return {};
    return box.Meet(clip);
}

bool SdlCanvas::CropToVisible(SDL_Texture* tex, const SDL_Rect* part, SDL_FRect& dst, int flip, SDL_Rect& src) const {
    int tw = 0, th = 0;
    if (SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return false;
    if (part) {
        tw = part->w;
        th = part->h;
    }
    src = {0, 0, tw, th};
    SDL_FRect shown;
    if (!SDL_IntersectFRect(&dst, &visible_, &shown)) return false;
    // Inside the output, SDL clips the scaling itself. Cropping moves the filter's sampling by a
    // fraction of a pixel along the cut, so it is kept for copies past the output that cost much
    // more than they show; a prop overhanging an edge draws as it always has.
    bool pastOutput = dst.x < 0 || dst.y < 0 || dst.x + dst.w > output_.w || dst.y + dst.h > output_.h;
    if (!pastOutput || dst.w * dst.h <= CROP_BEYOND_SHOWN * shown.w * shown.h) return true;
    // Whole texels, one more on each side so the linear filter at the visible edge reads the
    // neighbours it would have read uncropped; that margin lies outside what shows.
    auto span = [](float from, float to, float origin, float texel, int size, int* lo, int* hi) {
        *lo = std::clamp(static_cast<int>(std::floor((from - origin) / texel)) - 1, 0, size);
        *hi = std::clamp(static_cast<int>(std::ceil((to - origin) / texel)) + 1, *lo, size);
    };
    float texelW = dst.w / static_cast<float>(tw), texelH = dst.h / static_cast<float>(th);
    int u0, u1, v0, v1;
    span(shown.x, shown.x + shown.w, dst.x, texelW, tw, &u0, &u1);
    span(shown.y, shown.y + shown.h, dst.y, texelH, th, &v0, &v1);
    if (u1 <= u0 || v1 <= v0) return false;
    // A flipped copy shows the mirrored texels at those places.
    src = {(flip & SDL_FLIP_HORIZONTAL) ? tw - u1 : u0, (flip & SDL_FLIP_VERTICAL) ? th - v1 : v0, u1 - u0, v1 - v0};
    if (part) {
        src.x += part->x;
        src.y += part->y;
    }
    dst = {dst.x + static_cast<float>(u0) * texelW, dst.y + static_cast<float>(v0) * texelH, static_cast<float>(u1 - u0) * texelW,
           static_cast<float>(v1 - v0) * texelH};
    return true;
}

void SdlCanvas::CopyVisible(SDL_Texture* tex, const SDL_Rect* part, const SDL_FRect& dst, int flip) {
    SDL_FRect to = dst;
    SDL_Rect src{};
    const SDL_Rect* from = part;
    if (software_) {
        if (!CropToVisible(tex, part, to, flip, src)) return;
        from = &src;
    }
    if (flip == 0)
        SDL_RenderCopyF(renderer_, tex, from, &to);
    else
        SDL_RenderCopyExF(renderer_, tex, from, &to, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void SdlCanvas::DrawRect(const RectDraw& r) {
    if (!(r.w > 0) || !(r.h > 0) || r.color.a <= 0) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, ToByte(r.color.r), ToByte(r.color.g), ToByte(r.color.b), ToByte(r.color.a));
    SDL_FRect rect{r.x, r.y, r.w, r.h};
    if (r.filled)
        SDL_RenderFillRectF(renderer_, &rect);
    else
        SDL_RenderDrawRectF(renderer_, &rect);
}

TTF_Font* SdlCanvas::Font(FontKind kind, int px) {
    int key = kind * 4096 + px;
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.font;
    }
    // A zoom asks for a label at every size on its way; each size is a face of its own, so the sizes
    // not used for longest are closed (never one used this frame: a rich text holds two).
    while (fonts_.size() >= FONT_CACHE_MAX) {
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(),
                                       [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
        if (oldest->second.lastUsed == frame_) break;
        TTF_CloseFont(oldest->second.font);
        fonts_.erase(oldest);
    }

    bool cjk = kind == FONT_CJK || kind == FONT_CJK_REGULAR;
    const char* path = cjk                          ? FirstExisting(CJK_FONTS, std::size(CJK_FONTS))
                       : kind == FONT_LATIN_REGULAR ? FirstExisting(LATIN_REGULAR_FONTS, std::size(LATIN_REGULAR_FONTS))
                                                    : FirstExisting(LATIN_FONTS, std::size(LATIN_FONTS));
    if (!path && cjk) {
        if (missingFonts_.insert("cjk").second)
            std::fprintf(stderr, "lumivale: no CJK font (install fonts-wqy-zenhei); Chinese text shows as boxes\n");
        return Font(FONT_LATIN, px);
    }
    if (!path) {
        path = FirstExisting(CJK_FONTS, std::size(CJK_FONTS));  // better some glyphs than none
        if (!path) {
            textDisabled_ = true;
            std::fprintf(stderr, "lumivale: text disabled, no font found (install fonts-dejavu-core)\n");
            return nullptr;
        }
    }
    TTF_Font* font = TTF_OpenFontIndex(path, px, 0);
    if (!font) {
        if (missingFonts_.insert(path).second)
            std::fprintf(stderr, "lumivale: cannot open font %s: %s\n", path, TTF_GetError());
        return nullptr;
    }
    // The CJK face has no bold cut; a synthetic one keeps it as legible as the Latin labels.
    if (kind == FONT_CJK) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    fonts_[key] = {font, frame_};
    return font;
}

SdlCanvas::TextTexture* SdlCanvas::TextFor(const TextDraw& t, float* sizeScale) {
    *sizeScale = 1;
    bool cjk = HasCjk(t.text);
    FontKind kind = cjk ? FONT_CJK : FONT_LATIN;
    bool rich = t.text.find("<b>") != std::string::npos;
    int px = std::clamp(static_cast<int>(std::lround(t.pixelSize * scale_)), 1, FONT_PX_MAX);
    int wrap = t.w > 0 ? std::max(1, static_cast<int>(std::lround(t.w * scale_))) : 0;
    int align = std::clamp(t.align, -1, 1);

    // The same words in the same face at any size: what stands in while a new size waits its turn.
    std::string base;
    base.reserve(t.text.size() + 16);
    base += rich ? "rich/" : "";
    base += std::to_string(kind);
    base += '/';
    base += std::to_string(align);
    base += '/';
    base += t.text;
    int fitH = t.h > 0 ? std::max(1, static_cast<int>(std::lround(t.h * scale_))) : 0;
    std::string key = std::to_string(px) + '/' + std::to_string(wrap) + 'x' + std::to_string(fitH) + '/' + base;
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastUsed = frame_;
        textSizes_[base] = key;
        return &it->second;
    }

    // A label zoomed past the frame would render at a size that grows every frame (the most costly
    // text there is) to show nothing: its last rendered size, scaled, tells where it would land. The
    // size outlives the texture, which the budget may have dropped meanwhile.
    if (auto seen = textExtents_.find(base); seen != textExtents_.end() && !MightShow(t, seen->second, px, wrap))
        return nullptr;
    auto last = textSizes_.find(base);
    auto old = last == textSizes_.end() ? texts_.end() : texts_.find(last->second);
    // Always one new text a frame, more while the frame's time lasts; the rest wait a frame, drawn
    // meanwhile from their last size (a label growing with a zoom renders anew every frame).
    if (textsThisFrame_ > 0 && !WorkLeft()) {
        textWaiting_ = true;
        if (old == texts_.end() || !old->second.texture) return nullptr;
        old->second.lastUsed = frame_;
        *sizeScale = static_cast<float>(px) / static_cast<float>(old->second.px);
        return &old->second;
    }
    Uint64 start = SDL_GetPerformanceCounter();
    ++textsThisFrame_;
    // Rendered white and tinted at draw time, so a colour change does not re-render.
    auto render = [&](int size) -> SDL_Surface* {
        TTF_Font* font = Font(kind, size);
        if (!font) return nullptr;
        TTF_SetFontWrappedAlign(font, align < 0 ? TTF_WRAPPED_ALIGN_LEFT
                                      : align > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                                  : TTF_WRAPPED_ALIGN_CENTER);
        return rich ? RenderRich(t.text, cjk, size, wrap, align)
                    : TTF_RenderUTF8_Blended_Wrapped(font, t.text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap));
    };
    SDL_Surface* surface = render(px);
    // A text its box cannot hold (a word wider than the box, lines taller than it) is set smaller
    // until it fits; the entry keeps the asked size, so stand-ins for other sizes scale as before.
    for (int size = px, tries = 0; surface && tries < 12 && size > 1; ++tries) {
        float kw = wrap > 0 && surface->w > wrap ? static_cast<float>(wrap) / static_cast<float>(surface->w) : 1;
        // Fewer lines come with a smaller face too, so height falls about with the square of the size.
        float kh = fitH > 0 && surface->h > fitH ? std::sqrt(static_cast<float>(fitH) / static_cast<float>(surface->h)) : 1;
        if (kw >= 1 && kh >= 1) break;
        size = std::max(1, std::min(size - 1, static_cast<int>(static_cast<float>(size) * std::min(kw, kh))));
        SDL_FreeSurface(surface);
        surface = render(size);
    }
    TextTexture entry;
    if (surface) {
        entry.texture = Upload(surface, &entry.bytes);
        entry.w = surface->w / scale_;
        entry.h = surface->h / scale_;
        SDL_FreeSurface(surface);
        textBytes_ += entry.bytes;
        if (textExtents_.size() >= TEXT_EXTENTS_MAX) textExtents_.clear();
        textExtents_[base] = {entry.w, entry.h, px, wrap};
    }
    workTicks_ += SDL_GetPerformanceCounter() - start;
    // A failed render is cached too (as no texture), so it is not retried every frame.
    entry.lastUsed = frame_;
    entry.px = px;
    textSizes_[base] = key;
    return &(texts_[key] = entry);
}

bool SdlCanvas::MightShow(const TextDraw& t, const TextExtent& seen, int px, int wrap) const {
    // Wrapped to another width for its size, it lays out anew: no telling.
    if ((wrap > 0) != (seen.wrap > 0) ||
        std::abs(static_cast<double>(wrap) * seen.px - static_cast<double>(seen.wrap) * px) > 0.05 * seen.wrap * px)
        return true;
    // A quarter more each way and a few pixels: glyphs do not scale quite in proportion.
    float sizeScale = static_cast<float>(px) / static_cast<float>(std::max(1, seen.px));
    float tw = seen.w * sizeScale * 1.25f + 8, th = seen.h * sizeScale * 1.25f + 8;
    // Aligned left or right, a text may reach its full width to either side of its x.
    float reach = std::max(tw, std::max(t.w, 0.0f) * 1.25f + 8);
    SDL_FRect box{t.x - reach, t.y - th * 0.5f, 2 * reach, th};
    if (t.angle != 0) {  // any turn about the centre stays inside the circle through the corners
        float r = std::hypot(box.w, box.h) * 0.5f;
        box = {t.x - r, t.y - r, 2 * r, 2 * r};
    }
    return SDL_HasIntersectionF(&box, &visible_);
}

SDL_Surface* SdlCanvas::RenderRich(const std::string& text, bool cjk, int px, int wrap, int align) {
    TTF_Font* bold = Font(cjk ? FONT_CJK : FONT_LATIN, px);
    TTF_Font* plain = Font(cjk ? FONT_CJK_REGULAR : FONT_LATIN_REGULAR, px);
    if (!bold || !plain) return nullptr;

    // Words (a CJK character is a word of its own), each with its face; "\n" ends a line.
    struct Word {
        std::string text;
        bool isBold = false, lineBreak = false;
        int w = 0;
    };
    std::vector<Word> words;
    bool inBold = false;
    auto push = [&](std::string w) {
        if (!w.empty()) words.push_back({std::move(w), inBold});
    };
    std::string current;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 3, "<b>") == 0 || text.compare(i, 4, "</b>") == 0) {
            push(std::move(current));
            current.clear();
            inBold = text[i + 1] == 'b';
            i += inBold ? 3 : 4;
            continue;
        }
        auto b = static_cast<unsigned char>(text[i]);
        size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
        std::string ch = text.substr(i, len);
        i += len;
        if (ch == "\n") {
            push(std::move(current));
            current.clear();
            words.push_back({"", inBold, true});
        } else if (ch == " ") {
            current += ch;
            push(std::move(current));
            current.clear();
        } else if (len >= 3 && HasCjk(ch)) {
            push(std::move(current));
            current.clear();
            push(ch);
        } else {
            current += ch;
        }
    }
    push(std::move(current));
    for (Word& w : words)
        if (!w.lineBreak) TTF_SizeUTF8(w.isBold ? bold : plain, w.text.c_str(), &w.w, nullptr);

    // Greedy lines: a word that does not fit starts the next line.
    std::vector<std::vector<const Word*>> lines(1);
    std::vector<int> widths(1, 0);
    for (const Word& w : words) {
        if (w.lineBreak || (wrap > 0 && widths.back() > 0 && widths.back() + w.w > wrap)) {
            lines.emplace_back();
            widths.push_back(0);
            if (w.lineBreak) continue;
        }
        lines.back().push_back(&w);
        widths.back() += w.w;
    }
    int skip = std::max(TTF_FontLineSkip(bold), TTF_FontLineSkip(plain));
    // A word wider than the wrap widens the surface, so the caller sees that it does not fit.
    int width = std::max({1, wrap, *std::max_element(widths.begin(), widths.end())});
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, std::max(1, skip * static_cast<int>(lines.size())), 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    for (size_t l = 0; l < lines.size(); ++l) {
        int x = align < 0 ? 0 : align > 0 ? width - widths[l] : (width - widths[l]) / 2;
        for (const Word* w : lines[l]) {
            if (SDL_Surface* glyphs = TTF_RenderUTF8_Blended(w->isBold ? bold : plain, w->text.c_str(), SDL_Color{255, 255, 255, 255})) {
                SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
                SDL_Rect at{x, static_cast<int>(l) * skip, glyphs->w, glyphs->h};
                SDL_BlitSurface(glyphs, nullptr, out, &at);
                SDL_FreeSurface(glyphs);
            }
            x += w->w;
        }
    }
    return out;
}

void SdlCanvas::DrawText(const TextDraw& t) {
    if (textDisabled_ || t.text.empty() || t.color.a <= 0 || !(t.pixelSize > 0)) return;
    float sizeScale = 1;
    TextTexture* tt = TextFor(t, &sizeScale);
    if (!tt || !tt->texture) return;
    float tw = tt->w * sizeScale, th = tt->h * sizeScale;

    float boxW = std::max(t.w, 0.0f);
    float left = t.align < 0 ? t.x - boxW * 0.5f : t.align > 0 ? t.x + boxW * 0.5f - tw : t.x - tw * 0.5f;
    SDL_FRect dst{left, t.y - th * 0.5f, tw, th};
    SDL_SetTextureColorMod(tt->texture, ToByte(t.color.r), ToByte(t.color.g), ToByte(t.color.b));
    SDL_SetTextureAlphaMod(tt->texture, ToByte(t.color.a));
    if (t.angle == 0) {
        CopyVisible(tt->texture, nullptr, dst, 0);
    } else {
        SDL_FPoint centre{t.x - dst.x, t.y - dst.y};  // turn about the box centre, not the glyphs'
        SDL_RenderCopyExF(renderer_, tt->texture, nullptr, &dst, t.angle, &centre, SDL_FLIP_NONE);
    }
}

// Past the texture budget, every text not drawn this frame goes (a zoom leaves one per frame and size).
void SdlCanvas::EvictOldText() {
    bool full = texts_.size() > TEXT_CACHE_SOFT_LIMIT || (budget_ > 0 && TextureBytes() > budget_ && textBytes_ > 0);
    if (!full && frame_ % 60 != 0) return;
    uint64_t idle = full ? 1 : TEXT_IDLE_FRAMES;
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed >= idle) {
            SDL_DestroyTexture(it->second.texture);
            textBytes_ -= it->second.bytes;
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
    if (textSizes_.size() > 2 * texts_.size() + 64)
        std::erase_if(textSizes_, [this](const auto& entry) { return !texts_.count(entry.second); });
}

}  // namespace lumi
