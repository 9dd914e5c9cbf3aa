#include "engine/render/sprite_renderer.h"

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particles.h"
#include "engine/sdk/house_ads.h"

namespace lumi {

void SpriteRenderer::SetSpriteId(int id) {
    if (id >= 0 && id < static_cast<int>(collection.size())) sprite = collection[id];
}

Vec2 SpriteRenderer::HalfExtents() const {
    Vec3 s = transform().lossyScale();
    return {size.x * 0.5f * std::fabs(s.x), size.y * 0.5f * std::fabs(s.y)};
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

void RegisterEngineTypes() {
    auto& r = TypeRegistry::Global();
    r.Register<SpriteRenderer>("SpriteRenderer");
    r.Register<TextLabel>("TextLabel");
    r.Register<CanvasGroup>("CanvasGroup");
    r.Register<Slider>("Slider");
    r.Register<Collider2D>("Collider2D");
    r.Register<Animator>("Animator");
    r.Register<Clickable>("Clickable");
    r.Register<DragItem>("DragItem");
    r.Register<ParticleEmitter>("ParticleEmitter");
    r.Register<Rigidbody2D>("Rigidbody2D");
    r.Register<HouseAdView>("HouseAdView");
}

}  // namespace lumi
