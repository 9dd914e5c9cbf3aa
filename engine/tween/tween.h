#pragma once
// Tweens: a value moved over time with an easing curve.
//
//   tween::LocalMoveY(obj, -1.5f, 0.6f).SetEase(Ease::OutQuad).OnComplete([this] { ... });
//
// A tween captures its start value when it starts (after its delay). Callbacks run even when the target
// is disabled or inactive; a tween whose target was destroyed is dropped silently.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"

namespace lumi {

class SpriteRenderer;
class CanvasGroup;
class TextLabel;

enum class Ease {
    Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc, InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce, Spring,
    Default = OutQuad,
};
float Evaluate(Ease ease, float t);  // t in [0, 1]; 0 → 0 and 1 → 1 for every curve

enum class LoopType { Restart, Yoyo };

class Tween {
public:
    Tween& SetEase(Ease e) { ease_ = e; return *this; }
    Tween& SetDelay(float seconds) { delay_ = seconds; return *this; }
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart) { loops_ = loops; loopType_ = type; return *this; }
    Tween& OnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return *this; }
    // Tweens that ignore easing (shakes) set this.
    Tween& SetRaw(bool raw) { raw_ = raw; return *this; }
    Object* target() const { return Object::Resolve(target_); }
    bool IsActive() const { return !done_; }

    // Built by the helpers below.
    Tween(Object* target, float duration, std::function<void()> start, std::function<void(float)> apply);

private:
    friend class TweenManager;
    bool Step(float dt);  // false once finished
    void Finish(bool callComplete);

    Handle target_;
    float duration_, delay_ = 0;
    double elapsed_ = 0;  // float sums of 1/60 fall short of whole seconds
    long createdFrame_;   // the frame's own step does not count for a tween made during it
    Ease ease_ = Ease::Default;
    int loops_ = 1, loopsDone_ = 0;
    LoopType loopType_ = LoopType::Restart;
    bool started_ = false, done_ = false, raw_ = false;
    std::function<void()> start_;
    std::function<void(float)> apply_;
    std::function<void()> onComplete_;
};

class TweenManager {
public:
    static TweenManager& Get();
    Tween& Add(std::unique_ptr<Tween> t);
    void Tick(float dt);
    // Every tween whose target is this object or a component of it; complete=true jumps to the end
    // value and runs the completion callback.
    int Kill(const GameObject* target, bool complete = false);
    int Kill(const Object* target, bool complete = false);
    size_t Count() const { return tweens_.size(); }
    void Clear() { tweens_.clear(); }

private:
    std::vector<std::unique_ptr<Tween>> tweens_;
};

namespace tween {
Tween& Move(GameObject* o, Vec3 to, float seconds);
Tween& MoveX(GameObject* o, float to, float seconds);
Tween& MoveY(GameObject* o, float to, float seconds);
Tween& MoveZ(GameObject* o, float to, float seconds);
Tween& LocalMove(GameObject* o, Vec3 to, float seconds);
Tween& LocalMoveX(GameObject* o, float to, float seconds);
Tween& LocalMoveY(GameObject* o, float to, float seconds);
Tween& LocalMoveZ(GameObject* o, float to, float seconds);
Tween& Scale(GameObject* o, Vec3 to, float seconds);
Tween& Scale(GameObject* o, float to, float seconds);
Tween& RotateZ(GameObject* o, float toDegrees, float seconds);  // local z angle, the short way not taken
Tween& LocalRotate(GameObject* o, Vec3 toDegrees, float seconds);
Tween& Fade(SpriteRenderer* s, float toAlpha, float seconds);
Tween& Fade(CanvasGroup* g, float toAlpha, float seconds);
Tween& Fade(TextLabel* t, float toAlpha, float seconds);
Tween& Colour(SpriteRenderer* s, Color to, float seconds);
Tween& Value(Object* owner, float from, float to, float seconds, std::function<void(float)> set);
// Shakes the local scale around its value; strength in scale units, vibrato = shakes per second.
Tween& ShakeScale(GameObject* o, float seconds, float strength = 1, int vibrato = 10, float randomness = 90,
                  bool fadeOut = true);
// A tween that does nothing but wait (for a callback after a time).
Tween& Delay(Object* owner, float seconds);
}  // namespace tween

}  // namespace lumi
