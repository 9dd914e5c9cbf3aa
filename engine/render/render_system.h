#pragma once
// Turns the scene into draw commands: every active sprite, text and slider, through the camera of its
// layer (world or UI), back to front — far to near by depth, then by sorting order — UI on top.
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"

namespace lumi {

void BuildDrawList(const Scene& scene, const Camera& world, const Camera& ui, DrawList& out);

// Every sprite file an object of the scene may draw, active or not: its sprite, preloads and
// collection, and particle sprites. What the render back end must not evict.
std::vector<std::string> LiveSpriteFiles(const Scene& scene);

}  // namespace lumi
