/*
 * Gathers overlay shapes in a static list during the frame, then empties it in one of two ways:
 * AppendTo copies them into the draw list, Clear sets them aside for a later picture. AppendTo
 * also records the screen height by which Button turns touches the right way up.
 */
#include "engine/render/debug_overlay.h"

#include <vector>

#include "engine/input/input.h"

namespace lumi {

namespace {
std::vector<DrawCommand>& Pending() {
    static std::vector<DrawCommand> pending;
    return pending;
}
// The overlay of the last frame that was not drawn: a picture taken after it (a script's screenshot)
// still shows it.
std::vector<DrawCommand>& Undrawn() {
    static std::vector<DrawCommand> undrawn;
    return undrawn;
}
// Height given to the latest AppendTo; until the first one, touches are flipped against 960.
int lastScreenHeight = 960;
}  // namespace

void DebugOverlay::Box(float x, float y, float w, float h, Rgba color, bool filled) {
    Pending().push_back(RectDraw{x, y, w, h, color, filled, {}});
}

void DebugOverlay::Label(float x, float y, const std::string& text, float pixelSize, Rgba color) {
    TextDraw t;
    t.text = text;
    t.x = x;
    t.y = y;
    t.pixelSize = pixelSize;
    t.color = color;
    t.align = -1;
    t.w = 0;
    Pending().push_back(t);
}

bool DebugOverlay::Button(float x, float y, float w, float h, const std::string& text) {
    bool pressed = false;
    for (const Touch& t : Input::Get().touches()) {
        float ty = lastScreenHeight - t.position.y;  // touches are y up; the overlay is y down
        if (t.phase == TouchPhase::Began && t.position.x >= x && t.position.x <= x + w && ty >= y && ty <= y + h) pressed = true;
    }
    Box(x, y, w, h, pressed ? Rgba{0.9f, 0.7f, 0.2f, 0.9f} : Rgba{0.15f, 0.15f, 0.2f, 0.85f});
    TextDraw t;
    t.text = text;
    t.x = x + w / 2;
    t.y = y + h / 2;
    t.w = w;
    t.h = h;
    t.pixelSize = h * 0.5f;
    Pending().push_back(t);
    return pressed;
}

void DebugOverlay::AppendTo(DrawList& list, int screenHeight) {
    lastScreenHeight = screenHeight;
    // The kept shapes are used only when nothing is pending, so the overlays of two frames never
    // mix.
    for (auto& c : Pending().empty() ? Undrawn() : Pending()) list.commands.push_back(c);
    Pending().clear();
    Undrawn().clear();
}

void DebugOverlay::Clear() {
    // After the swap Pending holds the older kept overlay, which the next line drops.
    Undrawn().swap(Pending());
    Pending().clear();
}

}  // namespace lumi
