#pragma once
// Turns the scene into draw commands: every active sprite, text and slider, through the camera of its
// layer (world or UI), back to front — far to near by depth, then by sorting order — UI on top.
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"

namespace lumi {

void BuildDrawList(const Scene& scene, const Camera& world, const Camera& ui, DrawList& out);

}  // namespace lumi
