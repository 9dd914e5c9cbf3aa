#pragma once
// What the engine hands the render back end each frame: plain draw commands in screen pixels,
// already sorted back to front. The back end knows nothing of objects or cameras.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace lumi {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Rgba&) const = default;
};

// Where a command may draw (pixels, top-left corner and size); off, it draws anywhere.
struct Clip {
    bool on = false;
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Clip&) const = default;
};

struct SpriteDraw {
    std::string file;       // absolute path of the SVG file
    float x = 0, y = 0;     // centre, screen pixels (y down)
    float w = 0, h = 0;     // size before rotation, pixels
    float angle = 0;        // degrees, clockwise on screen
    bool flipX = false, flipY = false;
    bool bleed = false;     // edge rows and columns stretched out to the clip or the screen (unturned only)
    Rgba color;
    int naturalW = 0, naturalH = 0;  // size the sprite has when its room is in front; picks the raster
    Clip clip;
    bool operator==(const SpriteDraw&) const = default;
};

struct TextDraw {
    std::string text;       // UTF-8
    float x = 0, y = 0;     // centre of the box, pixels
    float w = 0, h = 0;     // box; text is wrapped to w when w > 0
    float pixelSize = 16;
    float angle = 0;
    Rgba color;
    int align = 0;          // -1 left, 0 centre, 1 right
    Clip clip;
    bool operator==(const TextDraw&) const = default;
};

struct RectDraw {
    float x = 0, y = 0, w = 0, h = 0;  // top-left corner and size, pixels
    Rgba color;
    bool filled = true;
    Clip clip;
    bool operator==(const RectDraw&) const = default;
};

using DrawCommand = std::variant<SpriteDraw, TextDraw, RectDraw>;

struct DrawList {
    Rgba clear{0.1f, 0.1f, 0.12f, 1};
    std::vector<DrawCommand> commands;
    // Equal lists draw the same picture (given the same textures), so an unchanged frame need not be drawn.
    bool operator==(const DrawList&) const = default;
};

}  // namespace lumi
