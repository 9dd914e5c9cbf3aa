#include "game/core/RoomHelpers.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/inventory/PickedItem.h"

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

void MountSelectedItem(Component* socket, Component* next) {
    ConsumeSelectedItem();
    ShowRenderer(socket->gameObject(), true);
    if (next) next->SetEnabled(true);
    socket->SetEnabled(false);
}

std::optional<FingerAim> AimAtFinger(GameObject* o) {
    Engine* engine = Engine::Current();
    if (!o || !engine) return std::nullopt;
    const Camera& cam = engine->worldCamera();
    Vec3 pivot = o->transform().position();
    Vec2 pointer = Input::Get().mousePosition();
    Vec3 finger = cam.ScreenToWorldPoint({pointer.x, pointer.y, pivot.z - cam.z()});
    float dx = finger.x - pivot.x, dy = finger.y - pivot.y;
    if (dx == 0 && dy == 0) return std::nullopt;
    float angle = std::atan2(std::fabs(dy), dx) * 180.0f / kPi;
    o->transform().SetEulerAngles({0, 0, (finger.y > pivot.y ? angle : -angle) + 90});
    return FingerAim{finger, angle};
}

}  // namespace lumi
