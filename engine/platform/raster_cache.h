#pragma once
// SVG rasters kept on disk across runs: rasterising is most of the game's CPU, and the drawings do
// not change between runs. A raster is found by its drawing's content (a changed file misses) and
// its size bucket. Every file is checked before use; one that fails is removed and made again.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "engine/platform/platform.h"

struct SDL_Surface;

namespace lumi {

// $XDG_CACHE_HOME/Lumivale/rasters, else ~/.cache/Lumivale/rasters ("" with neither set).
std::string DefaultRasterCacheDir();
// Where the game keeps rasters: LUMI_RASTER_CACHE names a folder, or is "off" (as the tests run);
// unset, the default folder.
std::string RasterCacheDir();
// Gives a back end made by CreateWindowBackend / CreateOffscreenBackend that folder ("": none).
// maxBytes: how much the folder may hold (0: the default, 512 MiB).
void UseRasterCache(RenderBackend& backend, const std::string& dir, uint64_t maxBytes = 0);

class RasterCache {
public:
    // maxBytes: the folder's files hold at most about this much; the least recently used go first.
    RasterCache(std::string dir, uint64_t maxBytes);

    // The raster of `svg` (a drawing's bytes) in the size bucket w x h and pixel format: from disk
    // when a sound file holds it, else from `rasterise`, which is then stored for the next run.
    SDL_Surface* Get(const std::string& svg, int w, int h, uint32_t format, const std::function<SDL_Surface*()>& rasterise);

    const std::string& Dir() const { return dir_; }

private:
    std::string PathFor(uint64_t svgHash, size_t svgSize, int w, int h, uint32_t format) const;
    SDL_Surface* Load(const std::string& path, uint64_t svgHash, size_t svgSize, int w, int h, uint32_t format);
    void Store(const std::string& path, uint64_t svgHash, size_t svgSize, int w, int h, const SDL_Surface* raster);
    void Trim();  // under mutex_

    std::string dir_;
    uint64_t maxBytes_;
    std::mutex mutex_;
    bool scanned_ = false;
    uint64_t total_ = 0;  // bytes of the folder's raster files, as last counted plus those written since
    unsigned written_ = 0;
};

// The cache's only disk access, so a platform without a disk leaves the cache off and a safer
// helper can take their place. Read: false when the file is missing or larger than `cap`.
bool ReadCacheFile(const std::string& path, size_t cap, std::string& out);
// Written to a temporary name beside it, then renamed over it: a reader never sees half a file.
bool WriteCacheFile(const std::string& path, const std::string& tmpPath, const std::string& bytes);

}  // namespace lumi
