/*
 * Switches a sprite's picture by name or by id, measures its bounds, and describes the drawable
 * components to the type registry. Setting an id goes through SetSprite, so both routes get the
 * same name check and the same early raster request. Nothing is drawn here: the render system
 * reads the fields on its next walk.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particles.h"
#include "engine/render/rect_mask.h"
#include "engine/sdk/house_ads.h"
#include "engine/templates/template.h"

namespace lumi {

void SpriteRenderer::SetSprite(const std::string& name) {
    if (name == sprite) return;
    TemplateLibrary& lib = TemplateLibrary::Get();
    // An empty name clears the picture: it stands in for the file too, which passes over both the
    // error and the raster request below.
    const std::string& file = name.empty() ? name : lib.SpriteFile(folder, name);
    if (!name.empty() && file.empty()) {
        LogError(gameObject()->Path() + ": no sprite named \"" + name + "\" (looked in " +
                 (folder.empty() ? "" : "sprites/" + folder + "/ and ") + "sprites/)");
        return;
    }
    sprite = name;
    if (!file.empty() && lib.onSpritesNeeded) {
        Vec3 s = transform().lossyScale();
        // The world size to rasterise for, by the same rule the draw pass uses: rasterSize when
        // set, otherwise size times scale without sign. A size of 2 at scale -1.5 asks for 3.
        lib.onSpritesNeeded(file, rasterSize.x > 0 ? rasterSize : Vec2{size.x * std::fabs(s.x), size.y * std::fabs(s.y)});
    }
}

void SpriteRenderer::SetSpriteId(int id) {
    // An id outside the collection is ignored and the picture stays.
    if (id >= 0 && id < static_cast<int>(collection.size())) SetSprite(collection[id]);
}

int SpriteRenderer::spriteId() const {
    auto it = std::find(collection.begin(), collection.end(), sprite);
    // If a name is listed twice, the first id is returned, which may not be the one that was set.
    return it == collection.end() ? -1 : static_cast<int>(it - collection.begin());
}

Vec2 SpriteRenderer::HalfExtents() const {
    Vec3 s = transform().lossyScale();
    float hx = size.x * 0.5f * std::fabs(s.x), hy = size.y * 0.5f * std::fabs(s.y);
    // A turned rectangle: the bounds of its corners.
    float a = transform().eulerAngles().z * kDeg2Rad;
    float c = std::fabs(std::cos(a)), sn = std::fabs(std::sin(a));
    // Half extents of 2 by 1 turned 90 degrees give 1 by 2; at 45 degrees both become about 2.12.
    return {hx * c + hy * sn, hx * sn + hy * c};
}

Vec3 SpriteRenderer::BoundsCenter() const { return transform().position(); }

void SpriteRenderer::Describe(TypeInfo<SpriteRenderer>& t) {
    t.Field("sprite", &SpriteRenderer::sprite).Field("color", &SpriteRenderer::color)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder).Field("size", &SpriteRenderer::size);
}

void TextLabel::Describe(TypeInfo<TextLabel>& t) {
    t.Field("text", &TextLabel::text).Field("size", &TextLabel::size).Field("color", &TextLabel::color);
}

void CanvasGroup::Describe(TypeInfo<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha).Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

void Slider::Describe(TypeInfo<Slider>& t) { t.Field("value", &Slider::value); }

// Must run before these names are looked up in the global registry. It also covers components from
// the animation, physics, input and ads folders.
void RegisterEngineTypes() {
    auto& r = TypeRegistry::Global();
    r.Register<SpriteRenderer>("SpriteRenderer");
    r.Register<TextLabel>("TextLabel");
    r.Register<CanvasGroup>("CanvasGroup");
    r.Register<Slider>("Slider");
    r.Register<RectMask>("RectMask");
    r.Register<Collider2D>("Collider2D");
    r.Register<Animator>("Animator");
    r.Register<Clickable>("Clickable");
    r.Register<DragItem>("DragItem");
    r.Register<ParticleEmitter>("ParticleEmitter");
    r.Register<Rigidbody2D>("Rigidbody2D");
    r.Register<HouseAdView>("HouseAdView");
}

}  // namespace lumi
