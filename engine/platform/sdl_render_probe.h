#pragma once
// Hooks for tests and benchmarks that need the raster pipeline stopped at a known point.
// They work on the back ends made by CreateWindowBackend / CreateOffscreenBackend and do nothing
// for any other RenderBackend.
#include <cstdint>
#include <vector>

#include "engine/platform/platform.h"

namespace lumi {

// Blocks until the workers have rasterised everything queued, without uploading anything.
void WaitForRasters(RenderBackend& backend);

// Rasters finished by the workers and waiting for PumpUploads.
int ReadyRasters(const RenderBackend& backend);

// Replaces the texture budget the back end chose from its output size (0: no budget).
void SetTextureBudget(RenderBackend& backend, size_t bytes);

// Main-thread milliseconds per frame for uploads and text renders (<= 0: no cap).
void SetWorkBudget(RenderBackend& backend, double ms);

// Raster worker threads on a machine with this many cores: one core is always left to the main
// thread, and more than three workers only fight over memory bandwidth.
int RasterThreadsFor(int cores);

// 32-bit pixels with alpha in the top byte (pitch in pixels), shrunk to at most maxSide on either
// side: each pixel the mean of those it covers, colour weighted by alpha so clear pixels do not
// darken the edges. What a stand-in raster is made of.
std::vector<uint32_t> ShrinkPixels(const uint32_t* pixels, int w, int h, int pitch, int maxSide, int* outW, int* outH);

// The largest rectangle of such pixels that are all fully opaque, in whole blocks of
// OPAQUE_BLOCK pixels (cut short at the picture's right and bottom edges); w == 0 when there is
// none. A sprite drawn over others hides them wherever it lands with this part of its raster.
constexpr int OPAQUE_BLOCK = 8;
struct OpaqueArea {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const OpaqueArea&) const = default;
};
OpaqueArea FindOpaqueArea(const uint32_t* pixels, int w, int h, int pitch);

// Draws under a fully opaque sprite that hides them are left out (the default on the software
// renderer, where every pixel costs); off, every command is drawn.
void SetSkipCovered(RenderBackend& backend, bool skip);
// Commands the last frame left out so.
int CoveredDraws(const RenderBackend& backend);

// Evicted textures kept for the next rasters of their size or a little smaller.
int SpareTextures(const RenderBackend& backend);

// Font faces open now (one per kind and pixel size).
int OpenFonts(const RenderBackend& backend);

// Draws turned and/or translucent sprites as textured triangles rather than copies.
void SetGeometrySprites(RenderBackend& backend, bool turned, bool translucent);

}  // namespace lumi
