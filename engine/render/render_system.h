#pragma once
// Turns the scene into draw commands: every active sprite, text and slider, through the camera of its
// layer (world or UI), back to front — far to near by depth, then by sorting order — UI on top.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"

namespace lumi {

// Whether the back end holds a raster of an SVG file.
using SpriteReady = std::function<bool(const std::string& file)>;

// With `ready`, a sprite whose new drawing has no raster yet is drawn with the one it showed before
// (the new one is still asked for, unseen), so a switched picture never blinks out.
void BuildDrawList(const Scene& scene, const Camera& world, const Camera& ui, DrawList& out, const SpriteReady& ready = {});

// Whether a player sees the object's sprite: active, enabled, its own drawing rasterised, some alpha
// left through its canvas groups, on screen and inside its masks.
bool SpriteDrawn(const GameObject* o, const Camera& world, const Camera& ui, const SpriteReady& ready);

// Every sprite file an object of the scene may draw, active or not: its sprite, preloads and
// collection, and particle sprites. What the render back end must not evict.
std::vector<std::string> LiveSpriteFiles(const Scene& scene);

}  // namespace lumi
