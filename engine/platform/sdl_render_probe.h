#pragma once
// Hooks for tests and benchmarks that need the raster pipeline stopped at a known point.
// They work on the back ends made by CreateWindowBackend / CreateOffscreenBackend and do nothing
// for any other RenderBackend.
#include "engine/platform/platform.h"

namespace lumi {

// Blocks until the workers have rasterised everything queued, without uploading anything.
void WaitForRasters(RenderBackend& backend);

// Rasters finished by the workers and waiting for PumpUploads.
int ReadyRasters(const RenderBackend& backend);

// Replaces the texture budget the back end chose from its output size (0: no budget).
void SetTextureBudget(RenderBackend& backend, size_t bytes);

}  // namespace lumi
