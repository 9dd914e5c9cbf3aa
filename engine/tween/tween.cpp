/*
 * Moves values over time along easing curves. The helpers in namespace tween build a Tween from an
 * optional start function, which captures the initial value, and an apply function, which writes
 * the value for a given progress, and hand it to the one TweenManager. Its Tick steps the tweens
 * it holds: a step uses up the delay, runs the start function once, bends the progress through
 * Evaluate and applies it. Finished, killed and orphaned tweens are only flagged done and leave
 * the list at the end of Tick, so a reference returned by a helper must not be kept beyond that.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/scene.h"
#include "engine/render/sprite_renderer.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"

namespace lumi {

// Progress outside [0, 1] is clamped first, but the result may leave that range: the back, elastic
// and spring curves overshoot, so whatever receives the value must cope with that.
float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1, c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
    // Four pieces of one parabola, each shifted so that it meets its neighbour. For x = 0.5 the
    // second piece applies: x becomes about -0.045, and 7.5625 * x * x + 0.75 gives about 0.766.
    // The in and in-out bounces are mirrored from this one.
    auto outBounce = [](float x) {
        const float n = 7.5625f, d = 2.75f;
        if (x < 1 / d) return n * x * x;
        if (x < 2 / d) { x -= 1.5f / d; return n * x * x + 0.75f; }
        if (x < 2.5f / d) { x -= 2.25f / d; return n * x * x + 0.9375f; }
        x -= 2.625f / d;
        return n * x * x + 0.984375f;
    };
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart: return std::pow(t, 4.0f);
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * std::pow(t, 4.0f) : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InQuint: return std::pow(t, 5.0f);
        case Ease::OutQuint: return 1 - std::pow(1 - t, 5.0f);
        case Ease::InOutQuint: return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
        // The power alone gives 2^-10, about 0.001, at t = 0, so the exponential curves pin their
        // ends to land exactly on 0 and 1.
        case Ease::InExpo: return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        // c3 is c1 + 1, so the curve still reaches 1 at t = 1. Before that it dips below zero: t =
        // 0.5 gives about -0.088.
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic:
            if (t == 0 || t == 1) return t;
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
        case Ease::OutElastic:
            if (t == 0 || t == 1) return t;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        case Ease::InOutElastic:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
        case Ease::InBounce: return 1 - outBounce(1 - t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
        case Ease::Spring: {
            // Overshoots and settles: a damped sine on top of the straight line.
            float v = (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) * (1 + 1.2f * (1 - t));
            return t >= 1 ? 1 : v;
        }
    }
    // Reached only for a value that matches no case; the motion is then linear. Ease::Default
    // needs no case, being equal to OutQuad.
    return t;
}

// Keeps a handle instead of a pointer, so each step can find out whether the target still exists.
// The creation frame is noted for the check in Step.
Tween::Tween(Object* target, float duration, std::function<void()> start, std::function<void(float)> apply)
    : target_(target ? target->GetHandle() : Handle{}),
      duration_(duration),
      createdFrame_(Time::frameCount),
      start_(std::move(start)),
      apply_(std::move(apply)) {}

// Jumps to the end at once, even during the delay. The start function must have run first, or
// apply would interpolate from a value that was never captured.
void Tween::Finish(bool callComplete) {
    if (done_) return;
    if (!started_) {
        started_ = true;
        if (start_) start_();
    }
    // The end of the last loop: an even number of yoyo loops comes back to the start.
    bool endsBackwards = loopType_ == LoopType::Yoyo && loops_ > 0 && loops_ % 2 == 0;
    // Easing is skipped because the curves map 0 to 0 and 1 to 1. Two yoyo loops end at 0, three
    // at 1; zero or endless loops end at 1, which is why loops_ > 0 is tested above.
    apply_(endsBackwards ? 0 : 1);
    // Set before the callback, so a Kill on the same target from inside it passes over this tween.
    done_ = true;
    if (callComplete && onComplete_) Guarded("tween completion", onComplete_);
}

bool Tween::Step(float dt) {
    if (done_) return false;
    // A vanished target ends the tween without its completion callback. This comes before start_
    // and apply_, whose functions rely on a live target.
    if (!Object::Resolve(target_)) {
        done_ = true;
        return false;
    }
    // Neither the delay nor the duration runs down in the creation frame: a tween made in frame 10
    // first advances in frame 11.
    if (createdFrame_ == Time::frameCount) return true;
    constexpr float kSlack = 1e-5f;  // this close to the end of a wait or a loop is the end
    if (delay_ > 0) {
        delay_ -= dt;
        if (delay_ > kSlack) return true;
        // Time left over from the delay goes to the motion. With 0.010 s of delay left and a step
        // of 0.016 s, the tween starts 0.006 s in.
        dt = std::max(0.0f, -delay_);
        delay_ = 0;
    }
    if (!started_) {
        started_ = true;
        if (start_) start_();
    }
    elapsed_ += dt;
    // One long step may cover several loops. With a duration of 0.5, three loops and elapsed_ at
    // 1.2, two loops are counted off and the third continues at 0.2, so t is 0.4.
    while (true) {
        bool backwards = loopType_ == LoopType::Yoyo && (loopsDone_ % 2 == 1);
        if (duration_ > 0 && elapsed_ < duration_ - kSlack) {
            float t = static_cast<float>(elapsed_ / duration_);
            // The progress is reversed before easing, so the way back retraces the way out: a
            // quarter into the return gives the value of three quarters into the outward loop.
            float u = backwards ? 1 - t : t;
            apply_(raw_ ? u : Evaluate(ease_, u));
            return true;
        }
        ++loopsDone_;
        // A negative loops_ never ends here, while 0 behaves like 1 because loopsDone_ has already
        // been raised.
        if (loops_ >= 0 && loopsDone_ >= loops_) {
            apply_(backwards ? 0 : 1);
            done_ = true;
            if (onComplete_) Guarded("tween completion", onComplete_);
            return false;
        }
        if (duration_ <= 0) {  // endless loops of nothing: one per frame, not a hang
            // Finite counts come through here too: with no duration and three loops, each step
            // uses up one loop and the third step finishes.
            apply_(backwards ? 0 : 1);
            elapsed_ = 0;
            return true;
        }
        // The slack can end a loop slightly early, which would leave a tiny negative remainder;
        // the clamp starts the next loop at 0 instead.
        elapsed_ = std::max(0.0, elapsed_ - duration_);
    }
}

TweenManager& TweenManager::Get() {
    static TweenManager manager;
    return manager;
}

// The tween lives on the heap, so the returned reference survives growth of the vector, and the
// caller can chain setters on it.
Tween& TweenManager::Add(std::unique_ptr<Tween> t) {
    tweens_.push_back(std::move(t));
    return *tweens_.back();
}

void TweenManager::Tick(float dt) {
    size_t count = tweens_.size();  // tweens added by callbacks start next frame
    // Walks by index because a callback may add tweens and reallocate the vector, which would
    // invalidate iterators.
    for (size_t i = 0; i < count; ++i) {
        Tween* t = tweens_[i].get();
        if (t) t->Step(dt);
    }
    // Removal waits until the loop is over, since a Kill from a callback only sets flags and so
    // cannot shift the indexes in use.
    std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->done_; });
}

// Without complete, the value stays where the last step left it and no callback runs. Returns how
// many tweens were stopped.
int TweenManager::Kill(const Object* target, bool complete) {
    int n = 0;
    // The size is read anew on each pass, so tweens that a completion callback adds for this
    // target are stopped as well.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween* t = tweens_[i].get();
        if (!t->done_ && t->target() == target) {
            if (complete) t->Finish(true);
            t->done_ = true;
            ++n;
        }
    }
    return n;
}

int TweenManager::Kill(const GameObject* target, bool complete) {
    // The cast selects the Object overload; without it this function would call itself. Fades and
    // colour tweens target the component, hence the loop over components. Children are not
    // touched.
    int n = Kill(static_cast<const Object*>(target), complete);
    for (auto& c : target->components()) n += Kill(static_cast<const Object*>(c.get()), complete);
    return n;
}

namespace tween {

namespace {
Tween& Make(Object* target, float seconds, std::function<void()> start, std::function<void(float)> apply) {
    return TweenManager::Get().Add(std::make_unique<Tween>(target, seconds, std::move(start), std::move(apply)));
}

// Tweens a Vec3 read/written through accessors, from its value at start to `to`.
template <class Get, class Set>
Tween& Vec3Tween(GameObject* o, Vec3 to, float seconds, Get get, Set set) {
    // Shared by both functions: the start function writes it and apply reads it on later steps.
    auto from = std::make_shared<Vec3>();
    Ref<GameObject> ref(o);
    return Make(o, seconds, [ref, from, get] { *from = get(ref.Get()); },
                [ref, from, to, set](float t) {
                    if (GameObject* g = ref.Get()) set(g, Vec3::Lerp(*from, to, t));
                });
}

// Tweens one axis only, leaving the others to whatever else moves them.
template <class Get, class Set>
Tween& AxisTween(GameObject* o, int axis, float to, float seconds, Get get, Set set) {
    auto from = std::make_shared<float>();
    Ref<GameObject> ref(o);
    auto component = [axis](Vec3 v) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); };
    return Make(o, seconds, [=] { *from = component(get(ref.Get())); },
                [=](float t) {
                    GameObject* g = ref.Get();
                    if (!g) return;
                    // Read afresh on every step, so MoveX and MoveY can run on one object
                    // together. A vector kept from the start would undo the other tween's
                    // progress.
                    Vec3 v = get(g);
                    float value = Lerp(*from, to, t);
                    (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = value;
                    set(g, v);
                });
}

Vec3 GetWorld(GameObject* g) { return g->transform().position(); }
void SetWorld(GameObject* g, Vec3 v) { g->transform().SetPosition(v); }
Vec3 GetLocal(GameObject* g) { return g->transform().localPosition(); }
void SetLocal(GameObject* g, Vec3 v) { g->transform().SetLocalPosition(v); }
}  // namespace

Tween& Move(GameObject* o, Vec3 to, float s) { return Vec3Tween(o, to, s, GetWorld, SetWorld); }
Tween& MoveX(GameObject* o, float to, float s) { return AxisTween(o, 0, to, s, GetWorld, SetWorld); }
Tween& MoveY(GameObject* o, float to, float s) { return AxisTween(o, 1, to, s, GetWorld, SetWorld); }
Tween& MoveZ(GameObject* o, float to, float s) { return AxisTween(o, 2, to, s, GetWorld, SetWorld); }
Tween& LocalMove(GameObject* o, Vec3 to, float s) { return Vec3Tween(o, to, s, GetLocal, SetLocal); }
Tween& LocalMoveX(GameObject* o, float to, float s) { return AxisTween(o, 0, to, s, GetLocal, SetLocal); }
Tween& LocalMoveY(GameObject* o, float to, float s) { return AxisTween(o, 1, to, s, GetLocal, SetLocal); }
Tween& LocalMoveZ(GameObject* o, float to, float s) { return AxisTween(o, 2, to, s, GetLocal, SetLocal); }

namespace {

// A picture scaled up (a close-up opening from its thumbnail) is rasterised for the size it grows to,
// not the one it was made at; asked for now, so the raster is ready about when the tween ends.
void RasteriseForGrowth(GameObject* o, Vec3 scale) {
    if (auto* sr = o->GetComponent<SpriteRenderer>()) {
        // A negative scale mirrors the picture, but its raster size must stay positive.
        Vec2 grown{sr->size.x * std::fabs(scale.x), sr->size.y * std::fabs(scale.y)};
        // Compares areas with a 2% margin, and only ever asks for more. A 2 by 1 picture scaled by
        // 1.5 needs 4.5 against a limit of 2.04 and is requested; scaled by 1.005 it needs about
        // 2.02 and is not.
        if (grown.x * grown.y > sr->rasterSize.x * sr->rasterSize.y * 1.02f) {
            // Recorded at once, so scaling to the same size again makes no second request.
            sr->rasterSize = grown;
            TemplateLibrary& lib = TemplateLibrary::Get();
            if (lib.onSpritesNeeded && !sr->sprite.empty()) lib.onSpritesNeeded(lib.SpriteFile(sr->folder, sr->sprite), grown);
        }
    }
    for (GameObject* child : o->Children()) {
        // Scales multiply down the tree, and the walk goes on below objects that have no sprite of
        // their own.
        Vec3 c = child->transform().localScale();
        RasteriseForGrowth(child, {scale.x * c.x, scale.y * c.y, scale.z * c.z});
    }
}

}  // namespace

Tween& Scale(GameObject* o, Vec3 to, float s) {
    if (o) {
        // The raster size depends on the final scale in the world, so the parent's scale is
        // included: a parent at 2 and a target of 1.5 give 3. This happens at the call, before any
        // delay.
        Vec3 parent = o->parent() ? o->parent()->transform().lossyScale() : Vec3{1, 1, 1};
        RasteriseForGrowth(o, {parent.x * to.x, parent.y * to.y, parent.z * to.z});
    }
    return Vec3Tween(o, to, s, [](GameObject* g) { return g->transform().localScale(); },
                     [](GameObject* g, Vec3 v) { g->transform().SetLocalScale(v); });
}
Tween& Scale(GameObject* o, float to, float s) { return Scale(o, Vec3{to, to, to}, s); }

Tween& LocalRotate(GameObject* o, Vec3 to, float s) {
    // Angles are interpolated as numbers from the current local Euler angles, written in (-180, 180].
    auto norm = [](float a) {
        // fmod keeps the sign, so 350 becomes -10 and -190 becomes 170. Only the start is
        // normalised: going from 350 to 0 turns 10 degrees, while a target of 360 from 0 makes a
        // full turn.
        a = std::fmod(a, 360.0f);
        if (a > 180) a -= 360;
        if (a <= -180) a += 360;
        return a;
    };
    return Vec3Tween(o, to, s, [norm](GameObject* g) {
                         Vec3 e = g->transform().localEulerAngles();
                         return Vec3{norm(e.x), norm(e.y), norm(e.z)};
                     },
                     [](GameObject* g, Vec3 v) { g->transform().SetLocalEulerAngles(v); });
}

Tween& RotateZ(GameObject* o, float to, float s) {
    Vec3 e = o->transform().localEulerAngles();
    return LocalRotate(o, {e.x, e.y, to}, s);
}

// The target is the component, so the tween ends when the renderer is destroyed, even if its
// object lives on.
Tween& Fade(SpriteRenderer* r, float to, float s) {
    auto from = std::make_shared<float>();
    Ref<SpriteRenderer> ref(r);
    return Make(r, s, [=] { *from = ref->color.a; }, [=](float t) {
        if (auto* x = ref.Get()) x->color.a = Lerp(*from, to, t);
    });
}

Tween& Fade(CanvasGroup* g, float to, float s) {
    auto from = std::make_shared<float>();
    Ref<CanvasGroup> ref(g);
    return Make(g, s, [=] { *from = ref->alpha; }, [=](float t) {
        if (auto* x = ref.Get()) x->alpha = Lerp(*from, to, t);
    });
}

Tween& Fade(TextLabel* l, float to, float s) {
    auto from = std::make_shared<float>();
    Ref<TextLabel> ref(l);
    return Make(l, s, [=] { *from = ref->color.a; }, [=](float t) {
        if (auto* x = ref.Get()) x->color.a = Lerp(*from, to, t);
    });
}

// Writes alpha as well. If a Fade runs on the same renderer, the tween added later wins, because
// Tick steps them in the order they were added.
Tween& Colour(SpriteRenderer* r, Color to, float s) {
    auto from = std::make_shared<Color>();
    Ref<SpriteRenderer> ref(r);
    return Make(r, s, [=] { *from = ref->color; }, [=](float t) {
        if (auto* x = ref.Get())
            x->color = {Lerp(from->r, to.r, t), Lerp(from->g, to.g, t), Lerp(from->b, to.b, t), Lerp(from->a, to.a, t)};
    });
}

// Both ends are fixed at the call, so there is nothing to capture and no start function. The owner
// only decides how long the tween may live.
Tween& Value(Object* owner, float from, float to, float s, std::function<void(float)> set) {
    return Make(owner, s, nullptr, [=](float t) { set(Lerp(from, to, t)); });
}

// The start function lays out a list of offsets from the current scale, and apply glides from one
// to the next.
Tween& ShakeScale(GameObject* o, float seconds, float strength, int vibrato, float randomness, bool fadeOut) {
    auto base = std::make_shared<Vec3>();
    // The fixed seed makes each shake draw the same sequence, so runs are repeatable.
    auto rng = std::make_shared<std::mt19937>(1234u);
    Ref<GameObject> ref(o);
    // At least one shake, since the count is also a divisor: 10 per second gives 5 over 0.5 s, but
    // 0 over 0.05 s, which is raised to 1.
    int shakes = std::max(1, static_cast<int>(vibrato * seconds));
    auto offsets = std::make_shared<std::vector<Vec3>>();
    return Make(o, seconds,
                [=] {
                    *base = ref->transform().localScale();
                    std::uniform_real_distribution<float> jitter(-randomness, randomness);
                    offsets->clear();
                    float angle = 0;
                    for (int i = 0; i < shakes; ++i) {
                        // Each offset points roughly opposite to the one before. With randomness
                        // 90 the turn lies between 90 and 270 degrees.
                        angle += 180 + jitter(*rng);
                        // Strength falls off evenly: five shakes get 1, 0.8, 0.6, 0.4 and 0.2.
                        float k = fadeOut ? 1 - static_cast<float>(i) / shakes : 1;
                        float a = angle * kDeg2Rad;
                        offsets->push_back({std::cos(a) * strength * k, std::sin(a) * strength * k, 0});
                    }
                    // A closing rest point, so the list holds shakes + 1 entries and index i + 1
                    // below is always valid.
                    offsets->push_back({0, 0, 0});
                },
                [=](float t) {
                    GameObject* g = ref.Get();
                    if (!g || offsets->empty()) return;
                    // Raw progress spaces the shakes evenly in time. With five shakes, t = 0.5
                    // gives f = 2.5, halfway between offsets 2 and 3; at t = 1 the cap below keeps
                    // i at 4.
                    float f = t * shakes;
                    int i = std::min(static_cast<int>(f), shakes - 1);
                    Vec3 off = Vec3::Lerp((*offsets)[i], (*offsets)[i + 1], f - i);
                    // Ends exactly on the captured scale, with no rounding left over.
                    if (t >= 1) off = {0, 0, 0};
                    g->transform().SetLocalScale(*base + off);
                })
        .SetRaw(true);
}

// The empty function is required: Step and Finish call apply_ without testing it, unlike start_.
// If the owner is destroyed first, the completion callback does not run.
Tween& Delay(Object* owner, float seconds) { return Make(owner, seconds, nullptr, [](float) {}); }

}  // namespace tween

}  // namespace lumi
