#include "game/core/RoomHelpers.h"

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"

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

bool AddTouchRub(float& total) {
    bool going = true;
    for (const Touch& touch : Input::Get().touches()) {
        if (touch.phase == TouchPhase::Moved) total += Time::deltaTime;
        if (touch.phase == TouchPhase::Ended) going = false;
    }
    return going;
}

void BurstParticles(GameObject* o, int count) {
    if (auto* e = o ? o->GetComponent<ParticleEmitter>() : nullptr) e->Burst(count);
}

}  // namespace lumi
