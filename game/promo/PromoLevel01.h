#pragma once
// Bonus level 1, archery: pick a coloured arrow, tap the moving aiming mark to shoot it into the target
// where the mark is. With every arrow in, each must sit in one of its colour's allowed circles, or they
// all come back.
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite_renderer.h"
#include "game/behaviours/MotionBehaviours.h"

namespace lumi {

class PromoLevel01TargetController;
class PromoWindow;

class PromoLevel01Arrow : public TapBehaviour {
public:
    enum class ArrowType { GREEN = 0, RED = 1, BLUE = 2, YELLOW = 3 };
    ArrowType currentType = ArrowType::GREEN;
    Ref<PromoLevel01TargetController> controller;

    void OnTap(Vec2 tapPosition) override;
    static void Describe(TypeInfo<PromoLevel01Arrow>& t);
};

class PromoLevel01Aim : public TapBehaviour {
public:
    Ref<PromoLevel01TargetController> controller;
    Ref<SpriteRenderer> rend;

    void SetSate(bool active);
    void Start() override;
    void OnTap(Vec2 tapPosition) override;
    static void Describe(TypeInfo<PromoLevel01Aim>& t);
};

class PromoLevel01ArrowInTarget : public Component {
public:
    PromoLevel01Arrow::ArrowType arrowType = PromoLevel01Arrow::ArrowType::GREEN;

    // Within (or on) one of the circles allowed for its colour.
    bool IsValid() const;
    static void Describe(TypeInfo<PromoLevel01ArrowInTarget>& t);

private:
    std::vector<Vec2> validPosition;
    std::vector<float> radius;
};

class PromoLevel01TargetController : public Component {
public:
    std::vector<Ref<PromoLevel01ArrowInTarget>> arrowsInTarget;  // index i pairs with arrows[i]
    std::vector<Ref<PromoLevel01Arrow>> arrows;
    Ref<PromoLevel01Aim> aim;
    Ref<SpriteRenderer> door;
    Ref<PromoWindow> promoWindow;
    std::string sndTap, sndWind, sndUnlock;
    int countArrowsInTarget = 0;

    PromoLevel01Arrow* currentArrow() const { return currentArrow_.Get(); }
    void ActiveArrow(PromoLevel01Arrow* arrow);
    void HitArrow(Vec3 hitPosition);
    void CheckTarget();
    void ResetArrows();
    static void Describe(TypeInfo<PromoLevel01TargetController>& t);

private:
    Ref<PromoLevel01Arrow> currentArrow_;
};

void RegisterPromoLevel01Types(TypeRegistry& r);

}  // namespace lumi
