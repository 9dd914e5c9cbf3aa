/*
 * Runs the archery level as a chain of taps. Tapping an arrow makes it the controller's current
 * arrow and shows the aim; tapping the aim sends its position to HitArrow, which hides the arrow
 * and shows the slot of the same colour at that spot. Once as many shots are made as there are
 * slots, CheckTarget either opens the door and then the install offer, or puts everything back
 * through ResetArrows.
 */
#include "game/promo/PromoLevel01.h"

#include <cmath>

#include "engine/tween/tween.h"
#include "game/promo/Promo.h"

namespace lumi {

using ArrowType = PromoLevel01Arrow::ArrowType;

void PromoLevel01Arrow::Describe(TypeInfo<PromoLevel01Arrow>& t) {
    RegisterEnum<ArrowType>({{"GREEN", ArrowType::GREEN}, {"RED", ArrowType::RED}, {"BLUE", ArrowType::BLUE},
                             {"YELLOW", ArrowType::YELLOW}});
    t.Inherit<TapBehaviour>().Field("currentType", &PromoLevel01Arrow::currentType)
        .Field("controller", &PromoLevel01Arrow::controller);
}

void PromoLevel01Arrow::OnTap(Vec2) {
    if (controller) controller->ActiveArrow(this);
}

void PromoLevel01Aim::Describe(TypeInfo<PromoLevel01Aim>& t) {
    t.Inherit<TapBehaviour>().Field("controller", &PromoLevel01Aim::controller);
}

void PromoLevel01Aim::Start() { rend = GetComponent<SpriteRenderer>(); }

void PromoLevel01Aim::SetSate(bool active) {
    if (rend) rend->SetEnabled(active);
}

void PromoLevel01Aim::OnTap(Vec2) {
    // This becomes the slot's local position unchanged, so the aim and the slots need parents with
    // matching coordinates.
    if (controller) controller->HitArrow(transform().localPosition());
}

void PromoLevel01ArrowInTarget::Describe(TypeInfo<PromoLevel01ArrowInTarget>& t) {
    t.Field("arrowType", &PromoLevel01ArrowInTarget::arrowType)
        .Field("validPosition", &PromoLevel01ArrowInTarget::validPosition)
        .Field("radius", &PromoLevel01ArrowInTarget::radius);
}

// Circle i is validPosition[i] with radius[i]; entries without a partner in the other list are
// ignored. With a centre of (1, 2) and a radius of 1, an arrow at (1.3, 2.4) is 0.5 away and
// counts. With no circles nothing is valid.
bool PromoLevel01ArrowInTarget::IsValid() const {
    Vec3 p = transform().localPosition();
    for (size_t i = 0; i < validPosition.size() && i < radius.size(); ++i)
        if (std::hypot(p.x - validPosition[i].x, p.y - validPosition[i].y) <= radius[i]) return true;
    return false;
}

void PromoLevel01TargetController::Describe(TypeInfo<PromoLevel01TargetController>& t) {
    t.Field("arrowsInTarget", &PromoLevel01TargetController::arrowsInTarget)
        .Field("arrows", &PromoLevel01TargetController::arrows).Field("aim", &PromoLevel01TargetController::aim)
        .Field("door", &PromoLevel01TargetController::door).Field("promoWindow", &PromoLevel01TargetController::promoWindow)
        .Field("sndTap", &PromoLevel01TargetController::sndTap).Field("sndWind", &PromoLevel01TargetController::sndWind)
        .Field("sndUnlock", &PromoLevel01TargetController::sndUnlock)
        .Method("CheckTarget", &PromoLevel01TargetController::CheckTarget)
        .Method("ResetArrows", &PromoLevel01TargetController::ResetArrows);
}

// A second tap on the chosen arrow puts it down and hides the aim; a tap on another arrow switches
// to that one and keeps the aim on.
void PromoLevel01TargetController::ActiveArrow(PromoLevel01Arrow* arrow) {
    PlayPromoClip(sndTap);
    bool same = arrow == currentArrow_.Get();
    currentArrow_ = same ? nullptr : arrow;
    if (aim) aim->SetSate(!same);
}

void PromoLevel01TargetController::HitArrow(Vec3 hitPosition) {
    PromoLevel01Arrow* arrow = currentArrow_.Get();
    if (!arrow) return;
    PromoLevel01ArrowInTarget* slot = nullptr;
    // The first slot of the arrow's colour is taken, so each colour needs a slot of its own.
    for (auto& a : arrowsInTarget)
        if (a && a->arrowType == arrow->currentType) {
            slot = a.Get();
            break;
        }
    if (!slot) return;
    // Counts shots, good or bad; where they landed is judged only when all are in. The shot arrow
    // is hidden below, so it cannot be tapped and counted twice.
    ++countArrowsInTarget;
    PlayPromoClip(sndWind);
    arrow->gameObject()->SetActive(false);
    if (aim) aim->SetSate(false);
    currentArrow_ = nullptr;
    slot->transform().SetLocalPosition({hitPosition.x, hitPosition.y, 0});
    slot->gameObject()->SetActive(true);
    if (countArrowsInTarget >= static_cast<int>(arrowsInTarget.size())) CheckTarget();
}

// One slot that is missing or outside its circles sends all the arrows back, including those that
// were well placed.
void PromoLevel01TargetController::CheckTarget() {
    for (auto& a : arrowsInTarget)
        if (!a || !a->IsValid()) {
            ResetArrows();
            return;
        }
    PlayPromoClip(sndUnlock);
    gameObject()->SetActive(false);
    if (!door) return;
    // The callback holds its own reference to the window, so it does not depend on this
    // controller, whose object has just been switched off.
    Ref<PromoWindow> window = promoWindow;
    tween::Fade(door.Get(), 1, 0.5f).OnComplete([window] {
        if (window) window->ShowWindow();
    });
}

// Slot i and arrow i are handled together; an arrow beyond the number of slots is not brought
// back.
void PromoLevel01TargetController::ResetArrows() {
    countArrowsInTarget = 0;
    for (size_t i = 0; i < arrowsInTarget.size(); ++i) {
        if (PromoLevel01ArrowInTarget* a = arrowsInTarget[i].Get()) {
            a->gameObject()->SetActive(false);
            a->transform().SetLocalPosition({0, 0, 0});
        }
        if (i < arrows.size() && arrows[i]) arrows[i]->gameObject()->SetActive(true);
    }
}

void RegisterPromoLevel01Types(TypeRegistry& r) {
    r.Register<PromoLevel01Arrow>("PromoLevel01Arrow");
    r.Register<PromoLevel01Aim>("PromoLevel01Aim");
    r.Register<PromoLevel01ArrowInTarget>("PromoLevel01ArrowInTarget");
    r.Register<PromoLevel01TargetController>("PromoLevel01TargetController");
}

}  // namespace lumi
