#pragma once
// The drawing routine both render back ends share, so a window frame and an offscreen frame of the
// same DrawList match. Owns every texture made for one SDL_Renderer: SVG rasters (made on worker
// threads, uploaded on the main thread) and rendered text.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/draw_list.h"

namespace lumi {

class RasterCache;

// IMG_Init / TTF_Init for as long as any back end lives (IMG_Quit is not reference counted).
class SdlImageTtfUser {
public:
    SdlImageTtfUser();
    ~SdlImageTtfUser();
    SdlImageTtfUser(const SdlImageTtfUser&) = delete;
    SdlImageTtfUser& operator=(const SdlImageTtfUser&) = delete;
    bool TtfReady() const { return ttfReady_; }

private:
    bool ttfReady_ = false;
};

// Rasterises SVG files on a few worker threads. Rasterising is CPU-only (nanosvg inside SDL2_image
// writes into a plain surface), so it is safe off the main thread; textures are made elsewhere.
class SvgRasterPool {
public:
    struct Result {
        std::string file;
        int w = 0, h = 0;           // the requested size bucket
        SDL_Surface* surface = nullptr;  // nullptr: file missing or broken
        SDL_Surface* standIn = nullptr;  // a tiny copy, when one was asked for
        std::string error;
        bool urgent = false;  // asked for by a draw, not ahead
        SDL_Rect opaque{};    // the surface's largest fully opaque rectangle (w == 0: none)
    };

    SvgRasterPool(int threads, Uint32 pixelFormat);
    ~SvgRasterPool();
    SvgRasterPool(const SvgRasterPool&) = delete;
    SvgRasterPool& operator=(const SvgRasterPool&) = delete;

    // urgent: ahead of the queue. standIn: also shrink the raster into a tiny stand-in.
    void Queue(const std::string& file, int w, int h, bool urgent, bool standIn = false);
    bool TakeResult(Result& out, bool urgentOnly = false);  // never blocks
    // Until nothing is queued or being rasterised, or the finished rasters fill their bound (the
    // workers wait for them to be taken): FinishSprites takes and waits again.
    void WaitIdle();
    // Finished rasters not yet taken hold at most this many bytes before the workers wait (0: no bound).
    void SetResultBound(size_t bytes);
    // Rasters are looked up there before they are made, and kept there after (nullptr: none).
    void SetCache(std::shared_ptr<RasterCache> cache);
    int Pending() const;           // queued + rasterising + waiting to be taken
    int Ready() const;
    int QueuedAhead() const;       // queued, not urgent
    // Drops the rasters asked for ahead (queued or finished, not yet taken) whose file `keep` turns
    // down: a main thread far ahead asks for rooms faster than they are made, and those it has left
    // behind are never shown. Each dropped one is named in the result.
    struct Dropped {
        std::string file;
        int w, h;
        bool standIn;  // it was to make the file's stand-in too
    };
    std::vector<Dropped> DropAhead(const std::function<bool(const std::string&)>& keep);

private:
    struct Job {
        std::string file;
        int w, h;
        bool standIn;
        bool urgent;
    };
    void Work();

    Uint32 format_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::deque<Result> results_;
    size_t resultBytes_ = 0, resultBound_ = 0;
    std::set<std::string> failedFiles_;  // later jobs for these are dropped without touching the disk
    std::shared_ptr<RasterCache> cache_;
    int busy_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

class SdlCanvas {
public:
    explicit SdlCanvas(SDL_Renderer* renderer, bool ttfReady);
    ~SdlCanvas();
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    // Output pixels per logical pixel: rasters and glyphs are made this much larger so a high-DPI
    // window stays sharp. 1 for the offscreen back end.
    void SetPixelScale(float scale);

    // Sprite rasters beyond this many bytes of textures are evicted, least recently used first, when
    // no live object uses their file (0: never). `live` names the files of live objects; it is asked
    // only when the budget is passed.
    void SetTextureBudget(size_t bytes);
    // Rasters kept on disk across runs in this folder ("": none, the default).
    void SetRasterCache(const std::string& dir, uint64_t maxBytes);
    size_t TextureBudget() const { return budget_; }
    void SetLiveSprites(std::function<std::vector<std::string>()> live) { live_ = std::move(live); }
    // Sprite rasters, stand-ins and text textures, in bytes of pixels.
    size_t TextureBytes() const { return spriteBytes_ + textBytes_ + spareBytes_; }
    // Main-thread time per frame for uploads and text renders, in milliseconds (<= 0: no cap).
    // Each frame still makes some progress; FinishSprites lifts the cap for the next Draw.
    void SetWorkBudget(double ms) { workBudgetMs_ = ms; }
    // The last Draw left a text out (or at a stand-in size) for lack of time: draw again, even if the
    // list has not changed.
    bool TextWaiting() const { return textWaiting_; }
    int OpenFonts() const { return static_cast<int>(fonts_.size()); }
    int SpareTextures() const { return static_cast<int>(spares_.size()); }
    // Which sprites go as two textured triangles instead of a (turned) copy; by default the turned
    // ones under the software renderer, where that is the faster way.
    void SetGeometrySprites(bool turned, bool translucent) {
        turnByGeometry_ = turned;
        fadeByGeometry_ = translucent;
    }
    // On the software renderer, sprites and rectangles wholly hidden by a later opaque sprite are
    // not drawn (on by default); their rasters are still asked for and kept as if drawn.
    void SetSkipCovered(bool skip) { skipCovered_ = skip; }
    int CoveredDraws() const { return static_cast<int>(std::count(covered_.begin(), covered_.end(), 1)); }

    void Prefetch(const std::string& file, int w, int h);
    void PumpUploads(int budget);
    int PendingSprites() const;
    bool HasRaster(const std::string& file) const;  // a raster of any size, or its stand-in
    void FinishSprites();
    void WaitForRasters() { pool_.WaitIdle(); }
    int ReadyRasters() const { return pool_.Ready(); }

    // Clears with list.clear and draws the commands in order on the renderer's current target.
    void Draw(const DrawList& list);

private:
    struct Raster {
        int w, h;  // size bucket
        SDL_Texture* texture;
        size_t bytes;       // of the whole texture
        uint64_t lastUsed;  // tick of its last draw or its upload
        uint64_t uploaded;  // tick of its upload: lastUsed still equal, it has not been drawn yet
        SDL_Rect part;      // where the raster lies in it: a reused spare may be larger
        SDL_Rect opaque;    // its largest fully opaque rectangle, relative to part (w == 0: none)
    };
    struct SpriteFile {
        bool broken = false;
        std::vector<Raster> rasters;
        std::vector<uint32_t> requested;  // buckets queued or done, packed w << 16 | h
        SDL_Texture* standIn = nullptr;   // drawn while an evicted file rasterises again
        size_t standInBytes = 0;
        bool standInAsked = false;
        uint64_t livePass = 0;  // the eviction pass that last found a live object using it
    };
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        float w = 0, h = 0;  // logical pixels
        uint64_t lastUsed = 0;
        size_t bytes = 0;
        int px = 1;  // font size it was rendered at
    };
    // Labels are bold; the regular cuts are for the plain runs of text that marks its bold parts.
    enum FontKind { FONT_LATIN = 0, FONT_CJK = 1, FONT_LATIN_REGULAR = 2, FONT_CJK_REGULAR = 3 };

    bool QueueBucket(const std::string& file, SpriteFile& entry, int bw, int bh, bool urgent);  // false: asked for before
    void MarkLive();  // marks the files live objects use with a new livePass_
    // Rasters asked for ahead of rooms already left are dropped before they are made (see Prefetch).
    void DropStaleAhead();
    void BucketFor(float w, float h, int* bw, int* bh) const;
    // The raster a sprite of this bucket draws with: its own size, else the nearest (nullptr: none yet).
    static Raster* PickRaster(SpriteFile& entry, int bw, int bh);
    // shown false: everything but the drawing itself (a later opaque sprite hides it).
    void DrawSprite(const SpriteDraw& s, bool shown = true);
    // Output pixels, half open, relative to the viewport.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
        bool Within(const PixelBox& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
        PixelBox Meet(const PixelBox& o) const;
    };
    // The clip in logical pixels as the renderer gets it, and what shows of the output inside it.
    void ClipArea(const Clip& c, SDL_Rect* rect, SDL_FRect* visible) const;
    // Marks the commands a later one hides entirely (covered_), walking the list from the top down.
    void FindCovered(const DrawList& list);
    // The output pixels a command may touch, generously (empty: text, which is never left out).
    PixelBox Reach(const DrawCommand& command, const PixelBox& clip) const;
    // The output pixels an opaque sprite is sure to paint over whatever lies under them (empty: none).
    PixelBox Cover(const SpriteDraw& s, const PixelBox& clip);
    // part: the texels of tex to draw (nullptr: all of it).
    void DrawTexture(SDL_Texture* tex, const SDL_Rect* part, const SDL_FRect& dst, float angle, int flip, const Rgba& color);
    // An unturned copy on the software renderer: the whole-texel part of the texture that shows
    // inside the clip, and where it lands, for a copy reaching far past the output (which SDL would
    // scale whole into a scratch surface first). False when none of it shows.
    bool CropToVisible(SDL_Texture* tex, const SDL_Rect* part, SDL_FRect& dst, int flip, SDL_Rect& src) const;
    void CopyVisible(SDL_Texture* tex, const SDL_Rect* part, const SDL_FRect& dst, int flip);
    // The texture's edge rows and columns (of `part` where a larger spare holds it) stretched from `dst`
    // out to the clip (or the whole target), over the texture's own rim (drawn after it).
    void DrawBleed(SDL_Texture* tex, const SDL_Rect* part, const SDL_FRect& dst, int flip, const Rgba& color);
    SDL_Texture* Upload(SDL_Surface* surface, size_t* bytes);
    bool WorkLeft() const;
    bool StartUpload();
    bool MakeUploadTexture(bool frameStart);  // false: it would not fit this frame's time
    void FinishUpload();
    void Recycle(SDL_Texture* texture, size_t bytes);
    // The smallest spare that holds the surface without wasting much (nullptr: none).
    SDL_Texture* TakeSpare(const SDL_Surface* surface);
    // A spare larger than its raster repeats the raster's last column and row just past it, so the
    // linear filter at those edges reads what the edge of a texture of the raster's own size gives.
    void PadUploadEdges(int fromRow, int rows);
    void EvictSprites();
    void DrawText(const TextDraw& t);
    void DrawRect(const RectDraw& r);
    TTF_Font* Font(FontKind kind, int px);
    // The texture for a text; *sizeScale is how much larger to draw it (a stand-in of another size).
    TextTexture* TextFor(const TextDraw& t, float* sizeScale);
    struct TextExtent {
        float w = 0, h = 0;  // logical pixels, rendered at px
        int px = 1;
        int wrap = 0;  // the width it was wrapped to, output pixels (0: not wrapped)
    };
    // Whether a text last rendered at `seen` shows when rendered at px, wrapped to `wrap` (a generous estimate).
    bool MightShow(const TextDraw& t, const TextExtent& seen, int px, int wrap) const;
    // Text with <b>…</b> runs: laid out word by word, wrapped to `wrap` pixels (0: no wrap).
    SDL_Surface* RenderRich(const std::string& text, bool cjk, int px, int wrap, int align);
    void EvictOldText();

    SDL_Renderer* renderer_;
    bool ttfReady_;
    bool turnByGeometry_ = false;
    bool fadeByGeometry_ = false;
    bool software_ = false;      // SDL's software renderer: copies are cropped to what shows
    bool skipCovered_ = true;
    float outScaleX_ = 1, outScaleY_ = 1;  // output pixels per logical pixel (the renderer's scale)
    std::vector<char> covered_;            // per command of the list being drawn: hidden by a later one
    std::vector<PixelBox> covers_;
    SDL_FRect output_{};         // the whole output, in logical pixels
    SDL_FRect visible_{};        // the output, or the clip inside it
    float scale_ = 1;
    uint64_t frame_ = 0;
    uint64_t tick_ = 0;          // advances on every Draw and every PumpUploads
    uint64_t drawTick_ = 0;      // the last Draw's tick: a raster used at it is on show
    uint64_t nextEvictTick_ = 0;
    uint64_t pumps_ = 0;           // PumpUploads calls: one a frame
    uint64_t quietUntilPump_ = 0;  // until then only urgent rasters upload (see Prefetch)
    bool dropStaleDue_ = false;    // a room's asks came while an earlier one's still waited
    uint64_t livePass_ = 0;      // advances each time live_ is asked
    uint64_t liveAskedTick_ = 0;
    bool continuingEviction_ = false;
    size_t budget_ = 0;
    size_t spriteBytes_ = 0, textBytes_ = 0;
    std::function<std::vector<std::string>()> live_;
    double workBudgetMs_ = 1.0;
    SvgRasterPool::Result uploading_;         // the raster being copied into uploadTexture_, band by band
    SDL_Texture* uploadTexture_ = nullptr;
    int uploadRow_ = 0;
    int uploadTexW_ = 0, uploadTexH_ = 0;  // uploadTexture_'s own size (a spare may be larger)
    bool textureMade_ = false;       // uploadTexture_ is made (or failed to be) for uploading_
    double createMsPerByte_ = 2e-7;  // what making a texture costs, learnt as they are made (~5 GB/s at first)
    struct Spare {
        SDL_Texture* texture;
        size_t bytes;
    };
    std::vector<Spare> spares_;  // evicted textures waiting for a raster of their size or a little smaller
    size_t spareBytes_ = 0;
    bool textWaiting_ = false;
    Uint64 workTicks_ = 0;       // performance-counter ticks spent this frame
    int textsThisFrame_ = 0;
    bool uncapped_ = false;      // the next Draw renders every text (after FinishSprites)
    SvgRasterPool pool_;
    std::unordered_map<std::string, SpriteFile> sprites_;
    struct OpenFont {
        TTF_Font* font;
        uint64_t lastUsed;  // frame
    };
    std::map<int, OpenFont> fonts_;        // key: kind * 4096 + pixel size
    std::set<std::string> missingFonts_;   // font files already reported
    bool textDisabled_ = false;
    std::unordered_map<std::string, TextTexture> texts_;
    std::unordered_map<std::string, std::string> textSizes_;  // text at any size -> its latest texture
    std::unordered_map<std::string, TextExtent> textExtents_; // text at any size -> its latest rendered size
};

}  // namespace lumi
