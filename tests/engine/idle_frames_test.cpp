// A window draws only frames that differ from the one on screen, and rests between them when
// nothing moves: every kind of motion, a touch, a sprite arriving or an exposed window draws again.
#include <gtest/gtest.h>

#include <functional>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/routines/routine.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"

namespace lumi {
namespace {

// Counts presented frames; sprites "arrive" when a test queues some and the engine pumps them.
class CountingBackend final : public RenderBackend {
public:
    // With one upload per pump, a queue of three sprites takes three pumps to clear and so does
    // not vanish at once.
    int presents = 0, pending = 0, uploadsPerPump = 1;
    bool exposed = false;
    // tiltX keeps its last value when tiltPerFrame goes back to 0, so the phone is then held still
    // at an angle and not levelled.
    float tiltX = 0, tiltPerFrame = 0;
    int Width() const override { return 90; }
    int Height() const override { return 160; }
    void Prefetch(const std::string&, int, int) override {}
    // Takes the smallest of the three counts, so pending never drops below 0: 3 queued sprites go
    // 2, 1, 0 and stay there.
    void PumpUploads(int budget) override { pending -= std::min({pending, budget, uploadsPerPump}); }
    int PendingSprites() const override { return pending; }
    // Clears exposed, so one picture answers an exposed window. If it stayed set, NeedsRedraw()
    // would go on asking and the window would not settle.
    void Present(const DrawList&) override {
        ++presents;
        exposed = false;
    }
    void FinishSprites() override {}
    bool SavePng(const std::string&, std::string*) override { return false; }
    uint32_t ReadPixel(int, int) override { return 0; }
    // The tilt is first advanced and then handed to the input, so the engine sees the new value in
    // the same poll.
    void PollInput(PlatformInput& input) override { input.tiltX = tiltX += tiltPerFrame; }
    bool NeedsRedraw() const override { return exposed; }
};

// The longest rest the tests allow, in seconds; RestSeconds() returns this when nothing is due
// sooner.
constexpr float kCap = 0.1f;

// An engine with one text label, already drawn and at rest when a test receives it, so whatever
// happens next comes from the test. The engine owns the backend; the raw pointer is for reading
// its counts and setting its state.
struct Window {
    CountingBackend* backend;
    Engine engine;
    GameObject* label;
    // backend is declared before engine because members are built in that order and the engine's
    // initializer reads it.
    Window() : backend(new CountingBackend), engine({}, std::unique_ptr<RenderBackend>(backend), nullptr) {
        label = engine.scene().CreateObject("Label");
        label->AddComponent<TextLabel>()->text = "ROOM 001";
        Settle();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(Time::kFixedStep);
    }
    // Frames until the engine would rest; false if it never does.
    bool Settle(int limit = 600) {
        // The rest is asked for before each frame, so a window already at rest runs none. 600
        // steps are 10 seconds, well past the longest motion here.
        for (int i = 0; i < limit; ++i) {
            if (engine.RestSeconds(kCap) > 0) return true;
            engine.Frame(Time::kFixedStep);
        }
        return false;
    }
};

TEST(IdleFrames, AnUnchangedSceneIsPresentedOnceAndThenRests) {
    Window w;
    int drawn = w.backend->presents;
    // Settling in the constructor took the one picture the label needs.
    EXPECT_EQ(drawn, 1);
    w.Frames(120);
    EXPECT_EQ(w.backend->presents, drawn);
    EXPECT_FLOAT_EQ(w.engine.RestSeconds(kCap), kCap);
    w.engine.Draw();  // a picture asked for is always drawn
    EXPECT_EQ(w.backend->presents, drawn + 1);
}

// Each case starts one kind of motion in a settled window, runs two frames, expects the engine to
// be awake, then stops the motion and expects it to rest again.
TEST(IdleFrames, EverythingThatMovesDrawsAgainAndKeepsTheLoopAwake) {
    struct Case {
        const char* what;
        std::function<void(Window&)> start;
        bool draws;  // changes the picture within two frames (the rest only keep the frames coming)
        std::function<void(Window&)> stop = [](Window&) {};
    };
    // The trigger leads from Idle to Blink, which fades alpha from 1 to 0.2 over 0.5 seconds. No
    // transition leads out of Blink, so the engine has to rest with the animator still in that
    // state.
    const char* kBlink = R"({"layers": [{"name": "L", "default": "Idle",
        "states": [{"name": "Idle"}, {"name": "Blink", "length": 0.5, "tracks": [
            {"target": "", "prop": "alpha", "keys": [[0, 1], [0.5, 0.2]]}]}],
        "transitions": [{"from": "Idle", "to": "Blink", "trigger": "Go"}]}]})";
    const Case cases[] = {
        {"a tween", [](Window& w) { tween::LocalMoveX(w.label, 1, 0.5f); }, true},
        {"a tween still in its delay", [](Window& w) { tween::LocalMoveX(w.label, 1, 0.2f).SetDelay(0.3f); }, false},
        {"a text change", [](Window& w) { w.label->GetComponent<TextLabel>()->text = "ROOM 002"; }, true},
        {"an animator's timed state", [&](Window& w) {
             // A failed parse leaves this lambda before the trigger is set, but not the test
             // around it.
             auto* a = w.label->AddComponent<Animator>();
             std::string error;
             a->def = ParseAnimatorDef(Json::parse(kBlink), error);
             ASSERT_TRUE(a->def) << error;
             a->SetTrigger("Go");
         }, true},
        {"a routine", [](Window& w) {
             auto* c = w.label->GetComponent<TextLabel>();
             // The label goes in as a parameter because a coroutine copies its parameters into its
             // own frame. A capture would live in the lambda, a temporary that is gone before the
             // routine resumes.
             StartRoutine(c, [](TextLabel* t) -> Routine {
                 for (int i = 0; i < 20; ++i) co_await NextFrame{};
                 t->text = "done";
             }(c));
         }, false},
        {"particles", [](Window& w) {
             // At 5 a second a particle is due about every 12 frames, so no picture is promised
             // within the first two.
             auto* p = w.label->AddComponent<ParticleEmitter>();
             p->rate = 5;
             p->lifetime = 0.2f;
         }, false, [](Window& w) { w.label->GetComponent<ParticleEmitter>()->emitting = false; }},
        {"a falling body", [](Window& w) {
             // The box has no sprite, so its fall changes nothing on screen, and no floor, so it
             // would fall on without end. Switching it off is what ends the motion.
             GameObject* box = w.engine.scene().CreateObject("Box");
             box->AddComponent<Collider2D>()->size = {1, 1};
             box->AddComponent<Rigidbody2D>();
         }, false, [](Window& w) { w.engine.scene().FindByName("Box")->SetActive(false); }},
        {"a finger down", [](Window& w) { w.engine.injected().touches.push_back({1, 40, 40, true}); }, false,
         [](Window& w) { w.engine.injected().touches = {{1, 40, 40, false}}; }},
        // A tilt held still rests again: whatever it moves shows in the picture by then.
        {"the phone tilting", [](Window& w) { w.backend->tiltPerFrame = 0.05f; }, false,
         [](Window& w) { w.backend->tiltPerFrame = 0; }},
        {"sprites arriving", [](Window& w) { w.backend->pending = 3; }, true},
        {"an exposed window", [](Window& w) { w.backend->exposed = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        int before = w.backend->presents;
        c.start(w);
        w.Frames(2);
        EXPECT_EQ(w.engine.RestSeconds(kCap), 0) << "awake while it moves";
        // Checked one way only: a case marked false may still draw, it just does not have to.
        if (c.draws) {
            EXPECT_GT(w.backend->presents, before);
        }
        c.stop(w);
        EXPECT_TRUE(w.Settle()) << "rests again once it stops";
    }
}

// The rest is asked for right after scheduling, with no frame in between, so the whole delay is
// still ahead: 0.04 and 0.06 come back as they are, while 30 is cut to the cap.
TEST(IdleFrames, ARestLastsUntilTheNextDelayedCallOrRoutineWake) {
    struct Case {
        const char* what;
        std::function<void(Component*)> schedule;
        float expected;
    };
    const Case cases[] = {
        {"delayed call", [](Component* c) { Scheduler::Get().InvokeLater(c, [] {}, 0.04f); }, 0.04f},
        {"routine waiting seconds", [](Component* c) {
             StartRoutine(c, []() -> Routine { co_await Seconds{0.06f}; }());
         }, 0.06f},
        {"far off: the cap", [](Component* c) { Scheduler::Get().InvokeLater(c, [] {}, 30); }, kCap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        c.schedule(w.label->GetComponent<TextLabel>());
        EXPECT_NEAR(w.engine.RestSeconds(kCap), c.expected, 1e-4);
    }
    Window w;
    // A condition has no known wake time, so the engine cannot choose a length to rest and stays
    // awake.
    StartRoutine(w.label->GetComponent<TextLabel>(), []() -> Routine {
        co_await WaitUntil{[] { return false; }};
    }());
    EXPECT_EQ(w.engine.RestSeconds(kCap), 0) << "a condition is checked every frame";
}

// With drawEveryFrame off nothing is presented, and a rest of 0 lets the loop run on without
// waiting.
TEST(IdleFrames, HeadlessRunsNeverRest) {
    EngineConfig config;
    config.drawEveryFrame = false;
    Engine engine(config, std::make_unique<CountingBackend>(), nullptr);
    for (int i = 0; i < 10; ++i) engine.Frame(Time::kFixedStep);
    EXPECT_EQ(engine.RestSeconds(kCap), 0);
    EXPECT_EQ(engine.presentedFrames(), 0);
}

}  // namespace
}  // namespace lumi
