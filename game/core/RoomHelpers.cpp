#include "game/core/RoomHelpers.h"

#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/templates/template.h"

namespace lumi {

void EnableCollider(GameObject* o, bool on) {
    if (auto* c = o ? o->GetComponent<Collider2D>() : nullptr) c->SetEnabled(on);
}

void ShowRenderer(GameObject* o, bool on) {
    if (auto* s = o ? o->GetComponent<SpriteRenderer>() : nullptr) s->SetEnabled(on);
}

void SetSprite(GameObject* o, const std::string& sprite) {
    if (auto* s = o ? o->GetComponent<SpriteRenderer>() : nullptr) s->SetSprite(sprite);
}

void RasteriseForCloseUp(GameObject* closeUp) {
    if (!closeUp) return;
    if (auto* s = closeUp->GetComponent<SpriteRenderer>()) {
        s->rasterSize = s->size;
        // Asked for now, so the first frame of the zoom finds them ready even if it starts hidden.
        TemplateLibrary& lib = TemplateLibrary::Get();
        if (lib.onSpritesNeeded && !s->sprite.empty()) lib.onSpritesNeeded(lib.SpriteFile(s->folder, s->sprite), s->size);
    }
    for (GameObject* child : closeUp->Children()) RasteriseForCloseUp(child);
}

}  // namespace lumi
