/*
 * Shared building blocks for room scripts: switching parts of an object, reading rubs and pointer
 * positions, and moving or fading objects with tweens. Most accept a null object and then do
 * nothing, so callers can pass optional scene references straight in. Helpers that finish later
 * hold the object through a Ref and check it on completion, because the object may be gone by
 * then. Rub state lives with the caller, which passes the same timer and flag in frame after
 * frame.
 */
#include "game/core/RoomHelpers.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "engine/core/scene.h"
#include "game/core/GameManager.h"
#include "game/inventory/InventoryController.h"
#include "game/inventory/PickedItem.h"

namespace lumi {

void EnableCollider(GameObject* o, bool on) {
    if (auto* c = o ? o->GetComponent<Collider2D>() : nullptr) c->SetEnabled(on);
}

// Local y at which the object sits just above the top edge of the view. With the edge at 5, a
// sprite 2 high at scale 1 and parents shifting it by 1, the result is 5 + 1 + 0.2 - 1 = 5.2.
float LocalYAboveView(GameObject* o) {
    Engine* engine = Engine::Current();
    if (!o || !engine) return 0;
    const Camera& cam = engine->worldCamera();
    Vec3 world = o->transform().position(), local = o->transform().localPosition();
    // The view's edge depends on distance from the camera, so it is measured at the object's own
    // depth.
    float depth = cam.WorldToScreenPoint(world).z;
    float top = cam.ScreenToWorldPoint({0, static_cast<float>(cam.pixelHeight()), depth}).y;
    auto* s = o->GetComponent<SpriteRenderer>();
    float half = s ? s->size.y * std::fabs(o->transform().lossyScale().y) / 2 : 0;
    constexpr float SPARE = 0.2f;
    // The parents only shift it (rooms are neither turned nor scaled while in front).
    return top + half + SPARE - (world.y - local.y);
}

// Only the drawing is switched; the object and its other components stay as they are.
void ShowRenderer(GameObject* o, bool on) {
    if (auto* s = o ? o->GetComponent<SpriteRenderer>() : nullptr) s->SetEnabled(on);
}

void SetSprite(GameObject* o, const std::string& sprite) {
    if (auto* s = o ? o->GetComponent<SpriteRenderer>() : nullptr) s->SetSprite(sprite);
}

// Index of the current sprite in the collection, -1 when there is no renderer or the sprite is not
// in it. For a collection a, b, c showing c it is 2; a duplicate gives its first place.
int SpriteId(const SpriteRenderer* s) {
    if (!s) return -1;
    auto at = std::find(s->collection.begin(), s->collection.end(), s->sprite);
    return at == s->collection.end() ? -1 : static_cast<int>(at - s->collection.begin());
}

// Adds the frame time once per moving touch, so two moving fingers count double. False once a
// touch ends in this frame; with no touches it stays true.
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

bool PointAtPointer(GameObject* o, float restAngle, Vec3& mousePosition, float& angle) {
    Engine* engine = Engine::Current();
    if (!o || !engine) return false;
    const Camera& cam = engine->worldCamera();
    Vec3 pivot = o->transform().position();
    Vec2 pointer = Input::Get().mousePosition();
    mousePosition = cam.ScreenToWorldPoint({pointer.x, pointer.y, pivot.z - cam.z()});
    float dx = mousePosition.x - pivot.x, dy = mousePosition.y - pivot.y;
    // Pointer exactly on the pivot gives no direction, so the rotation is left alone;
    // mousePosition has been updated by then.
    if (dx == 0 && dy == 0) return false;
    // The height's sign is dropped here and put back in the rotation. For dx -1, dy -1 the angle
    // is 135 and the object turns to -135 plus restAngle; the caller receives the unsigned 135.
    angle = std::atan2(std::fabs(dy), dx) * 180.0f / kPi;
    o->transform().SetEulerAngles({0, 0, (mousePosition.y > pivot.y ? angle : -angle) + restAngle});
    return true;
}

bool RubFrame(float& timer, bool& isBegan) {
    if (!isBegan) return false;
    // Once a touch ends the flag goes false and later frames return early until the caller sets it
    // again. The timer is not reset here, so a new rub adds to the old one.
    isBegan = AddTouchRub(timer);
    return RubbedFor(timer, 1);
}

void Puff(GameObject* o, int count) {
    if (!o) return;
    o->SetActive(true);
    BurstParticles(o, count);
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

// The socket must exist, while next may be null. The socket's component is switched off last, its
// object stays active and now shows the mounted item.
void MountSelectedItem(Component* socket, Component* next) {
    ConsumeSelectedItem();
    ShowRenderer(socket->gameObject(), true);
    if (next) next->SetEnabled(true);
    socket->SetEnabled(false);
}

void SpringBackToRow(GameObject* o, Vec2 start) {
    if (!o) return;
    EnableCollider(o, false);
    Vec3 now = o->transform().position();
    float d = std::hypot(now.x - start.x, now.y - start.y);
    Ref<GameObject> back(o);
    // The time grows with the distance: 2.5 away takes 0.5. The collider stays off until arrival,
    // so the object can't be grabbed on its way back.
    tween::LocalMoveY(o, start.y, d / 5).OnComplete([back] {
        if (!back) return;
        if (GameManager* gm = GameManager::Instance) PlayOnce(gm->sndTick);
        EnableCollider(back.Get(), true);
    });
}

void Wobble(GameObject* o, std::vector<float> angles, float step, std::function<void()> done) {
    if (!o) return;
    if (angles.empty()) {
        if (done) done();
        return;
    }
    float next = angles.front();
    angles.erase(angles.begin());
    Ref<GameObject> shaken(o);
    tween::RotateZ(o, next, step).OnComplete([shaken, angles, step, done] {
        if (shaken) Wobble(shaken.Get(), angles, step, done);
    });
}

bool FadeIfDraggedAside(GameObject* o, float limit, std::function<void()> gone) {
    if (!o) return false;
    float x = o->transform().localPosition().x;
    // The limit itself still counts as inside: with limit 3, x = 3 returns false and x = 3.1
    // fades.
    if (x >= -limit && x <= limit) return false;
    // It stays where it was let go, its collider still off.
    TweenManager::Get().Kill(o);
    Ref<GameObject> aside(o);
    auto* s = o->GetComponent<SpriteRenderer>();
    (s ? tween::Fade(s, 0, 0.3f) : tween::Delay(o, 0.3f)).OnComplete([aside, gone] {
        if (!aside) return;
        aside->SetActive(false);
        if (gone) gone();
    });
    return true;
}

// Needs a running engine. z is the world depth of the plane on which the point is wanted, turned
// into a distance from the camera.
Vec2 PointerInWorld(float z) {
    const Camera& cam = Engine::Current()->worldCamera();
    Vec2 pointer = Input::Get().mousePosition();
    Vec3 w = cam.ScreenToWorldPoint({pointer.x, pointer.y, z - cam.z()});
    return {w.x, w.y};
}

// The result has three entries, null where a cell is not found, so index 0 is still Cell1 when
// another is absent.
std::vector<Ref<InventoryCell>> FindBarCells(const GameObject* inScene) {
    std::vector<Ref<InventoryCell>> cells;
    Scene* scene = inScene ? inScene->scene() : nullptr;
    for (const char* tag : {"Cell1", "Cell2", "Cell3"}) {
        GameObject* o = scene ? scene->FindWithTag(tag) : nullptr;
        cells.emplace_back(o ? o->GetComponent<InventoryCell>() : nullptr);
    }
    return cells;
}

}  // namespace lumi
