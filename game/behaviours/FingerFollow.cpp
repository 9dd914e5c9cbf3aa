#include "game/behaviours/FingerFollow.h"

#include "engine/engine.h"
#include "engine/tween/tween.h"
#include "game/core/GameManager.h"
#include "game/core/RoomController.h"

namespace lumi {

void FingerFollow::Describe(TypeInfo<FingerFollow>& t) {
    t.Field("uiManager", &FingerFollow::uiManager).Field("controller", &FingerFollow::controller)
        .Method("ButtonDown", &FingerFollow::ButtonDown).Method("ButtonRelease", &FingerFollow::ButtonRelease);
}

void FingerFollow::Start() { gameManager = FindGameManager(this); }

void FingerFollow::OnEnable() {
    Subscribe(&Clickable::OnDown, [this] { ButtonDown(); });
    Subscribe(&Clickable::OnRelease, [this] { ButtonRelease(); });
}

void FingerFollow::OnDisable() {
    Unsubscribe(&Clickable::OnDown);
    Unsubscribe(&Clickable::OnRelease);
    if (isBtnActive) {
        Input::Get().OnInputUpdate.Remove(this);
        isBtnActive = false;
    }
}

void FingerFollow::ButtonDown() {
    if (!isBtnActive) Input::Get().OnInputUpdate.Add(this, [this] { UpdateBtnPosition(); });
    isBtnActive = true;
    offset = {0, 0, 0};
    if (Rules().axis == FollowAxis::Angle) {
        offset = {0, 0, Moved()->transform().localEulerAngles().z - CalculateNewPos().z};
    } else {
        offset = Moved()->transform().position() - CalculateNewPos();
    }
}

void FingerFollow::ButtonRelease() {
    if (!isBtnActive) return;
    Input::Get().OnInputUpdate.Remove(this);
    isBtnActive = false;
}

Vec3 FingerFollow::CalculateNewPos() const {
    Clickable* item = uiItem();
    Vec2 touch = item ? item->touchPosition() : Vec2{};
    GameObject* moved = Moved();
    FollowRules rules = Rules();
    if (rules.axis == FollowAxis::Angle) {
        // Degrees from pixels: the angle moves by finger pixels / divisor.
        float pixels = rules.angleFromFingerY ? touch.y : touch.x;
        float angle = pixels / rules.divisor * (rules.reversed ? -1.0f : 1.0f);
        return Vec3{0, 0, angle} + offset;
    }
    Engine* engine = Engine::Current();
    const Camera& cam = moved->OnUiLayer() ? engine->uiCamera() : engine->worldCamera();
    float z = moved->transform().position().z;
    Vec3 w = cam.ScreenToWorldPoint({touch.x, touch.y, z - cam.z()});
    return Vec3{w.x, w.y, z} + offset;
}

float FingerFollow::AxisValue(Vec3 local) const {
    return Rules().axis == FollowAxis::X ? local.x : local.y;
}

void FingerFollow::ApplyClamp() {
    FollowRules s = Rules();
    if (!s.clamp) return;
    Transform& t = Moved()->transform();
    Vec3 local = t.localPosition();
    float v = AxisValue(local);
    if (s.clampAbove ? v > s.clampAt : v < s.clampAt) {
        if (s.clampAxisOnly) {
            (s.axis == FollowAxis::X ? local.x : local.y) = s.clampAt;
            t.SetLocalPosition(local);
        } else {
            t.SetLocalPosition(s.clampPosition);
        }
    }
}

bool FingerFollow::ReachedEnd(Vec3 local) const {
    FollowRules s = Rules();
    float v = AxisValue(local);
    return s.endBelow ? v <= s.endAt : v >= s.endAt;
}

void FingerFollow::UpdateBtnPosition() {
    FollowRules s = Rules();
    Transform& t = Moved()->transform();
    Vec3 p = CalculateNewPos();
    Vec3 w = t.position();
    switch (s.axis) {
        case FollowAxis::X: t.SetPosition({p.x, w.y, w.z}); break;
        case FollowAxis::Y: t.SetPosition({w.x, p.y, w.z}); break;
        case FollowAxis::Plane: t.SetPosition({p.x, p.y, w.z}); break;
        case FollowAxis::Angle: {
            Vec3 e = t.localEulerAngles();
            t.SetLocalEulerAngles({e.x, e.y, p.z});
            break;
        }
    }
    ApplyClamp();
    if (ReachedEnd(t.localPosition())) Complete();
}

void FingerFollow::Complete() {
    FollowRules s = Rules();
    if (gameManager) PlayOnce(gameManager->sndPushToInventory);
    SetTutorialState(controller.Get(), 0);
    OnCompleteStart();
    Tween& tw = s.axis == FollowAxis::X ? tween::LocalMoveX(Moved(), s.restAt, s.restTime)
                                        : tween::LocalMoveY(Moved(), s.restAt, s.restTime);
    Ref<FingerFollow> self(this);
    tw.OnComplete([self] {
        if (self) self->OnTweenEnd();
    });
    SetEnabled(false);
}

}  // namespace lumi
