#include "game/behaviours/TutorialGuide.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"

namespace lumi {

void TutorialGuide::Describe(TypeInfo<TutorialGuide>& t) {
    t.Field("hand", &TutorialGuide::hand).Field("states", &TutorialGuide::states).Field("targets", &TutorialGuide::targets)
        .Field("gestures", &TutorialGuide::gestures);
}

int TutorialGuide::StepIndex() const {
    auto* animator = GetComponent<Animator>();
    if (!animator) return -1;
    int state = animator->GetInteger("State");
    // A step listed more than once (several alike objects) goes to the first of them still active.
    int first = -1;
    for (size_t i = 0; i < states.size() && i < targets.size(); ++i) {
        if (states[i] != state) continue;
        GameObject* t = targets[i].Get();
        if (t && t->activeInHierarchy()) return static_cast<int>(i);
        if (first < 0) first = static_cast<int>(i);
    }
    return first;
}

GameObject* TutorialGuide::CurrentTarget() const {
    if (transform().localPosition().x >= 10) return nullptr;
    int i = StepIndex();
    GameObject* t = i >= 0 ? targets[i].Get() : nullptr;
    return t && t->activeInHierarchy() ? t : nullptr;
}

GameObject* TutorialGuide::StepTarget() const {
    int i = StepIndex();
    return i >= 0 ? targets[i].Get() : nullptr;
}

namespace {
constexpr float kCycle = 1.2f;  // seconds a gesture takes
constexpr float kEdgeMargin = 0.04f;

// The hand's travel at a point of its cycle (0..1).
Vec3 GestureMove(const std::string& gesture, float phase) {
    if (gesture == "drag-down") return {0, -1.0f * phase, 0};
    if (gesture == "drag-up") return {0, 1.0f * phase, 0};
    if (gesture == "drag-left") return {-1.0f * phase, 0, 0};
    if (gesture == "drag-right") return {1.0f * phase, 0, 0};
    if (gesture == "rub") return {0.25f * std::sin(phase * 4 * kPi), 0, 0};
    // Shaking the phone: the hand jolts quickly side to side (eight times a cycle).
    if (gesture == "shake") return {0.3f * std::sin(phase * 16 * kPi), 0, 0};
    // Tilting the phone: the hand sways slowly one way and back, once a cycle.
    if (gesture == "tilt") return {0.6f * std::sin(phase * 2 * kPi), 0, 0};
    if (gesture == "turn") return {0.4f * std::cos(phase * 2 * kPi) - 0.4f, 0.4f * std::sin(phase * 2 * kPi), 0};
    return {0, 0, 0};
}

TutorialGuide::Box Travel(const std::string& gesture) {
    TutorialGuide::Box b{0, 0, 0, 0};
    for (int i = 0; i <= 64; ++i) {
        Vec3 m = GestureMove(gesture, i / 64.0f);
        b = {std::min(b.left, m.x), std::max(b.right, m.x), std::min(b.bottom, m.y), std::max(b.top, m.y)};
    }
    return b;
}
}  // namespace

TutorialGuide::Box TutorialGuide::SafeArea(const Scene& scene) {
    Engine* engine = Engine::Current();
    if (!engine) return {};
    const Camera& ui = engine->uiCamera();
    Box area{-ui.viewWidth() / 2, ui.viewWidth() / 2, -ui.viewHeight() / 2, ui.viewHeight() / 2};
    if (GameObject* banner = scene.FindByName("HouseBanner"); banner && banner->activeInHierarchy())
        if (auto* s = banner->GetComponent<SpriteRenderer>())
            area.bottom = std::max(area.bottom, s->BoundsCenter().y + s->HalfExtents().y);
    return area;
}

void TutorialGuide::Update() {
    if (!hand) return;
    GameObject* target = CurrentTarget();
    if (hand->activeSelf() != (target != nullptr)) hand->SetActive(target != nullptr);
    reach_ = {};
    if (!target) return;
    clock_ += Time::deltaTime;
    int step = StepIndex();
    std::string gesture = step >= 0 && step < static_cast<int>(gestures.size()) ? gestures[step] : "tap";
    // The hand is drawn by the UI camera, above everything: put it where the target shows on screen.
    Engine* engine = Engine::Current();
    if (!engine) return;
    const Camera& from = target->OnUiLayer() ? engine->uiCamera() : engine->worldCamera();
    Vec3 screen = from.WorldToScreenPoint(target->transform().position());
    Vec3 p = engine->uiCamera().ScreenToWorldPoint({screen.x, screen.y, 1});
    auto* sprite = hand->GetComponent<SpriteRenderer>();
    Vec2 half = sprite ? Vec2{sprite->size.x / 2, sprite->size.y / 2} : Vec2{0.4f, 0.48f};
    // The fingertip is the hand sprite's top-left corner: the hand hangs right of and below its target.
    // Near the right edge it is mirrored to hang left, and over the bottom bar it turns to point down
    // from above, so that the whole hand, through its whole gesture, stays on screen and off the banner.
    Box travel = Travel(gesture);
    Box safe = SafeArea(*gameObject()->scene());
    constexpr float kTipX = 0.3f, kTipY = 0.35f;
    bool mirror = p.x + kTipX + half.x + travel.right > safe.right - kEdgeMargin;
    bool down = p.y - kTipY - half.y + travel.bottom < safe.bottom + kEdgeMargin;
    Vec3 centre{p.x + (mirror ? -kTipX : kTipX), p.y + (down ? kTipY : -kTipY), -9};
    // What still sticks out (a long drag, a target at a corner) is pushed back in.
    float lo = safe.left + kEdgeMargin + half.x - travel.left, hi = safe.right - kEdgeMargin - half.x - travel.right;
    if (lo <= hi) centre.x = std::clamp(centre.x, lo, hi);
    lo = safe.bottom + kEdgeMargin + half.y - travel.bottom;
    hi = safe.top - kEdgeMargin - half.y - travel.top;
    if (lo <= hi) centre.y = std::clamp(centre.y, lo, hi);
    reach_ = {centre.x - half.x + travel.left, centre.x + half.x + travel.right, centre.y - half.y + travel.bottom,
              centre.y + half.y + travel.top};
    if (sprite) {
        sprite->flipX = mirror;
        sprite->flipY = down;
    }
    float phase = std::fmod(clock_, kCycle) / kCycle;
    float press = gesture == "tap" ? 1 - 0.15f * std::sin(phase * kPi) : 1;
    // A hold: the finger goes down and stays pressed for most of the beat.
    if (gesture == "hold") press = phase < 0.15f ? 1 - phase : 0.85f;
    hand->transform().SetPosition(centre + GestureMove(gesture, phase));
    hand->transform().SetLocalScale({press, press, 1});
}

}  // namespace lumi
