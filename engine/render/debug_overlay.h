#pragma once
// An immediate-mode debug overlay in screen pixels (origin top left): call Box, Label or Button
// during the frame; the shapes are drawn on top of everything in that frame's picture and then
// forgotten. Button answers true on the frame a touch goes down inside it.
#include <string>

#include "engine/render/draw_list.h"

namespace lumi {

class DebugOverlay {
public:
    static void Box(float x, float y, float w, float h, Rgba color, bool filled = true);
    static void Label(float x, float y, const std::string& text, float pixelSize = 16, Rgba color = {1, 1, 1, 1});
    static bool Button(float x, float y, float w, float h, const std::string& text);
    // The frame's drawing pass appends the overlay and clears it.
    static void AppendTo(DrawList& list, int screenHeight);
    // A frame that is not drawn: its overlay is kept for a picture taken before the next frame.
    static void Clear();
};

}  // namespace lumi
