#pragma once
// Drawable components: sprites (SVG files looked up by name), text labels, canvas groups.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

namespace lumi {

class SpriteRenderer : public Component {
public:
    std::string sprite;               // file name without .svg
    Color color;
    int sortingOrder = 0;
    Vec2 size{1, 1};                  // world units at scale 1
    bool flipX = false, flipY = false;
    // The picture's edge rows and columns stretch on out to its clip (or the screen): a room's wall,
    // so a room seen small through a doorway, or growing through the zoom, leaves nothing black.
    bool bleed = false;
    std::vector<std::string> collection;  // sprite names by id, for SetSpriteId
    std::vector<std::string> preload;     // sprites it may switch to, rasterised with its own
    std::string folder;               // the template's own sprite folder, searched before the shared set
    Vec2 rasterSize{0, 0};            // world size when created: what the rasteriser aims for
    std::string shownFile;            // the drawing last drawn with a raster: what stays up while a new one rasterises

    // Switches the picture. A name the template did not load starts rasterising now, off the main
    // thread; the picture shown so far stays until the new one is ready. A name with no drawing in
    // the folder or the shared set is reported (object path and name) and changes nothing.
    void SetSprite(const std::string& name);
    void SetSpriteId(int id);
    // The id of the sprite shown within `collection`, or -1 when it is not one of them.
    int spriteId() const;
    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    // World-space half extents of the bounds of the drawn rectangle (scale and rotation included).
    Vec2 HalfExtents() const;
    Vec3 BoundsCenter() const;

    static void Describe(TypeInfo<SpriteRenderer>& t);
};

class TextLabel : public Component {
public:
    std::string text;
    float size = 0.4f;       // letter height in world units
    Color color;
    int align = 0;           // -1 left, 0 centre, 1 right
    Vec2 box{0, 0};          // wrap width and height in world units (0: no wrap)
    int sortingOrder = 100;

    void SetText(const std::string& t) { text = t; }
    static void Describe(TypeInfo<TextLabel>& t);
};

// Multiplies the alpha of every drawable below it; interactable/blocksRaycasts gate its colliders.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    static void Describe(TypeInfo<CanvasGroup>& t);
};

// A horizontal progress bar drawn from two rectangles.
class Slider : public Component {
public:
    float value = 0;
    Vec2 size{3, 0.3f};
    Color background{0.2f, 0.2f, 0.25f, 1};
    Color fill{0.95f, 0.75f, 0.3f, 1};
    static void Describe(TypeInfo<Slider>& t);
};

}  // namespace lumi
