#include "game/behaviours/TutorialGuide.h"

#include <cmath>

#include "engine/engine.h"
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

void TutorialGuide::Update() {
    if (!hand) return;
    GameObject* target = CurrentTarget();
    if (hand->activeSelf() != (target != nullptr)) hand->SetActive(target != nullptr);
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
    // The fingertip is the hand sprite's top-left corner.
    Vec3 tip{p.x + 0.3f, p.y - 0.35f, -9};
    float phase = std::fmod(clock_, 1.2f) / 1.2f;
    Vec3 move{0, 0, 0};
    if (gesture == "drag-down") move = {0, -1.0f * phase, 0};
    else if (gesture == "drag-up") move = {0, 1.0f * phase, 0};
    else if (gesture == "drag-left") move = {-1.0f * phase, 0, 0};
    else if (gesture == "drag-right") move = {1.0f * phase, 0, 0};
    else if (gesture == "rub") move = {0.25f * std::sin(phase * 4 * 3.14159f), 0, 0};
    // Shaking the phone: the hand jolts quickly side to side (eight times a cycle).
    else if (gesture == "shake") move = {0.3f * std::sin(phase * 16 * 3.14159f), 0, 0};
    // Tilting the phone: the hand sways slowly one way and back, once a cycle.
    else if (gesture == "tilt") move = {0.6f * std::sin(phase * 6.2832f), 0, 0};
    else if (gesture == "turn") move = {0.4f * std::cos(phase * 6.2832f) - 0.4f, 0.4f * std::sin(phase * 6.2832f), 0};
    float press = gesture == "tap" ? 1 - 0.15f * std::sin(phase * 3.14159f) : 1;
    // A hold: the finger goes down and stays pressed for most of the beat.
    if (gesture == "hold") press = phase < 0.15f ? 1 - phase : 0.85f;
    hand->transform().SetPosition(tip + move);
    hand->transform().SetLocalScale({press, press, 1});
}

}  // namespace lumi
