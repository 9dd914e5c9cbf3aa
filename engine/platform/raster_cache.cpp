/*
 * Looks a raster up on disk by a hash of its drawing, and rasterises and stores it on a miss. Get
 * builds the path and tries Load, which checks the header and the pixels before filling a surface;
 * failing that, it calls the rasteriser and hands the result to Store. Disk trouble costs only the
 * caching: Get still returns what the rasteriser made. Store writes outside the mutex, which
 * guards the write counter, the running total and Trim.
 */
#include "engine/platform/raster_cache.h"

#include "engine/io/file_io.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace lumi {

namespace fs = std::filesystem;

namespace {

constexpr char MAGIC[8] = {'L', 'U', 'M', 'I', 'R', 'S', 'T', '1'};
constexpr const char* EXTENSION = ".lumiraster";  // the only files the cache ever removes
constexpr int SIDE_MAX = 4096;

// What a file holds before its pixels; every field is checked against what was asked for.
struct Header {
    // Written to disk as raw memory, so a change to the fields or their order needs a new magic;
    // otherwise old files are read with the wrong layout.
    char magic[8];
    uint64_t rasteriser;  // the SVG library's version: another one may draw differently
    uint64_t format, bucketW, bucketH, w, h;
    uint64_t svgHash, svgSize;
    uint64_t pixelBytes, checksum;
};

// Each step can be undone, so different inputs give different outputs, but zero stays zero.
uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

// 64 bits over the bytes, eight at a time: the key of a drawing and the checksum of a raster.
uint64_t Hash64(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    // The length is part of the seed, so inputs that differ only in trailing zero bytes start from
    // different states.
    uint64_t h = 0x9E3779B97F4A7C15ULL ^ n;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        // memcpy because the data may not be aligned for a 64-bit read.
        std::memcpy(&word, p + i, 8);
        h = (h ^ Mix(word)) * 0x100000001B3ULL;
    }
    // The last 0 to 7 bytes, lowest first. Adding 1 keeps an empty or zero tail from reaching Mix
    // as 0, and seven bytes at most leave room for it without overflow.
    uint64_t tail = 0;
    for (size_t k = 0; i + k < n; ++k) tail |= static_cast<uint64_t>(p[i + k]) << (8 * k);
    return Mix(h ^ Mix(tail + 1));
}

// Packs the linked library's version into one number: 2.6.3 becomes 0x020603.
uint64_t RasteriserVersion() {
    const SDL_version* v = IMG_Linked_Version();
    return static_cast<uint64_t>(v->major) << 16 | static_cast<uint64_t>(v->minor) << 8 | v->patch;
}

// Also matches temporary names, so leftovers of a write cut short count towards the folder's size
// and can be trimmed.
bool IsCacheFile(const fs::path& p) {
    std::string name = p.filename().string();
    return name.size() > std::strlen(EXTENSION) && (name.ends_with(EXTENSION) || name.find(std::string(EXTENSION) + ".tmp") != std::string::npos);
}

}  // namespace

std::string DefaultRasterCacheDir() {
    // A relative path is ignored, as it would depend on the working directory.
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/Lumivale/rasters";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.cache/Lumivale/rasters";
    return "";
}

std::string RasterCacheDir() {
#ifdef __EMSCRIPTEN__
    return "";  // a page's files live in its memory: a cache there would only hold the rasters twice
#endif
    const char* setting = std::getenv("LUMI_RASTER_CACHE");
    if (!setting || !*setting) return DefaultRasterCacheDir();
    std::string dir = setting;
    return dir == "off" || dir == "0" ? "" : dir;
}

bool ReadCacheFile(const std::string& path, size_t cap, std::string& out) {
    // The game's one careful reader: a FIFO or a link planted in the cache folder reads as a miss.
    fileio::ReadResult read = fileio::ReadFile(path, {.maxBytes = cap, .followLinks = false});
    if (!read.ok()) return false;
    out = std::move(read.bytes);
    return true;
}

bool WriteCacheFile(const std::string& path, const std::string& tmpPath, const std::string& bytes) {
    std::FILE* f = std::fopen(tmpPath.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so the file is closed even after a short write; its result counts
    // because buffered bytes may only reach the disk here.
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(tmpPath, path, ec);
    if (!ok || ec) {
        fs::remove(tmpPath, ec);
        return false;
    }
    return true;
}

RasterCache::RasterCache(std::string dir, uint64_t maxBytes) : dir_(std::move(dir)), maxBytes_(maxBytes) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
}

// The rasteriser's version is not in the name, so a file from another version is found, refused by
// Load and replaced under the same path.
std::string RasterCache::PathFor(uint64_t svgHash, size_t svgSize, int w, int h, uint32_t format) const {
    char name[96];
    std::snprintf(name, sizeof name, "/%016llx-%zu-%dx%d-%08x%s", static_cast<unsigned long long>(svgHash), svgSize, w, h,
                  static_cast<unsigned>(format), EXTENSION);
    return dir_ + name;
}

// The cache keeps no pointer to the surface it returns. A null from the rasteriser is passed on
// and nothing is stored.
SDL_Surface* RasterCache::Get(const std::string& svg, int w, int h, uint32_t format, const std::function<SDL_Surface*()>& rasterise) {
    uint64_t svgHash = Hash64(svg.data(), svg.size());
    std::string path = PathFor(svgHash, svg.size(), w, h, format);
    if (SDL_Surface* hit = Load(path, svgHash, svg.size(), w, h, format)) return hit;
    SDL_Surface* made = rasterise();
    if (made) Store(path, svgHash, svg.size(), w, h, made);
    return made;
}

SDL_Surface* RasterCache::Load(const std::string& path, uint64_t svgHash, size_t svgSize, int w, int h, uint32_t format) {
    if (w <= 0 || h <= 0 || w > SIDE_MAX || h > SIDE_MAX) return nullptr;
    std::string bytes;
    // The largest valid file: the header plus a full bucket at four bytes a pixel, so 256 x 256
    // allows 262144 bytes of pixels.
    size_t cap = sizeof(Header) + static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    std::error_code ec;
    // An ordinary miss ends here, before the path that deletes bad files.
    if (!fs::exists(path, ec)) return nullptr;
    Header head{};
    // The order of the checks matters: the header is copied only once enough bytes are there, its
    // sides are bounded before they are multiplied, and the checksum runs only when the pixel
    // count matches the file's length.
    bool sound = ReadCacheFile(path, cap, bytes) && bytes.size() >= sizeof head;
    if (sound) std::memcpy(&head, bytes.data(), sizeof head);
    // The raster keeps its drawing's proportions inside the bucket, so it may be smaller than asked.
    sound = sound && std::memcmp(head.magic, MAGIC, sizeof MAGIC) == 0 && head.rasteriser == RasteriserVersion() &&
            head.format == format && head.bucketW == static_cast<uint64_t>(w) && head.bucketH == static_cast<uint64_t>(h) &&
            head.w >= 1 && head.w <= head.bucketW && head.h >= 1 && head.h <= head.bucketH && head.svgHash == svgHash &&
            head.svgSize == svgSize && head.pixelBytes == head.w * head.h * 4 && bytes.size() == sizeof head + head.pixelBytes &&
            head.checksum == Hash64(bytes.data() + sizeof head, head.pixelBytes);
    SDL_Surface* surface = sound ? SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(head.w), static_cast<int>(head.h), 32, format) : nullptr;
    if (!surface) {
        // A file that passed its checks stays when only the surface could not be created.
        if (!sound) fs::remove(path, ec);  // made again and stored anew on this run
        return nullptr;
    }
    // Rows are packed in the file, while a surface's pitch may include padding, so they are copied
    // one by one.
    const size_t row = head.w * 4;
    for (uint64_t y = 0; y < head.h; ++y)
        std::memcpy(static_cast<Uint8*>(surface->pixels) + y * static_cast<size_t>(surface->pitch), bytes.data() + sizeof head + y * row, row);
    // Used now: the last to go when the folder is trimmed.
    fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
    return surface;
}

void RasterCache::Store(const std::string& path, uint64_t svgHash, size_t svgSize, int w, int h, const SDL_Surface* raster) {
    // Load would refuse a raster larger than its bucket, and the file layout assumes four bytes a
    // pixel.
    if (!raster || raster->format->BytesPerPixel != 4 || raster->w > w || raster->h > h) return;
    Header head{};
    std::memcpy(head.magic, MAGIC, sizeof MAGIC);
    head.rasteriser = RasteriserVersion();
    head.format = raster->format->format;
    head.bucketW = static_cast<uint64_t>(w);
    head.bucketH = static_cast<uint64_t>(h);
    head.w = static_cast<uint64_t>(raster->w);
    head.h = static_cast<uint64_t>(raster->h);
    head.svgHash = svgHash;
    head.svgSize = svgSize;
    head.pixelBytes = head.w * head.h * 4;
    std::string bytes(sizeof head + head.pixelBytes, '\0');
    const size_t row = head.w * 4;
    for (uint64_t y = 0; y < head.h; ++y)
        std::memcpy(bytes.data() + sizeof head + y * row, static_cast<const Uint8*>(raster->pixels) + y * static_cast<size_t>(raster->pitch), row);
    // Covers the pixels alone, and must be set before the header is copied into place.
    head.checksum = Hash64(bytes.data() + sizeof head, head.pixelBytes);
    std::memcpy(bytes.data(), &head, sizeof head);

    unsigned n;
    {
        std::lock_guard lock(mutex_);
        n = ++written_;
    }
    // Process id and counter together keep threads and other processes from writing to the same
    // temporary file.
    std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(n);
    if (!WriteCacheFile(path, tmp, bytes)) return;
    std::lock_guard lock(mutex_);
    total_ += bytes.size();
    // The first store always trims, because the total does not yet include files from earlier
    // runs. Trim then replaces the total with a fresh count, which also corrects for files that
    // were overwritten and so counted twice.
    if (!scanned_ || total_ > maxBytes_) Trim();
}

void RasterCache::Trim() {
    struct Entry {
        fs::file_time_type time;
        uint64_t size;
        fs::path path;
    };
    std::vector<Entry> files;
    std::error_code ec;
    uint64_t total = 0;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsCacheFile(it->path()) || !it->is_regular_file(ec)) continue;
        uint64_t size = it->file_size(ec);
        if (ec) continue;
        files.push_back({it->last_write_time(ec), size, it->path()});
        total += size;
    }
    scanned_ = true;
    if (total > maxBytes_) {
        // Oldest first, down to nine tenths so the next few rasters do not trim again.
        std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
        for (const Entry& e : files) {
            // With a limit of 1000 and files of 100 adding up to 1100, the two oldest go and
            // trimming stops at 900. A file that could not be removed still counts.
            if (total <= maxBytes_ - maxBytes_ / 10) break;
            if (fs::remove(e.path, ec)) total -= e.size;
        }
    }
    total_ = total;
}

}  // namespace lumi
