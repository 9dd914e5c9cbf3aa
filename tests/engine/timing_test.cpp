// Everything that runs on the clock, driven on the fixed 1/60 s step: tweens, resumable routines,
// delayed calls by name, animators.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"
#include "engine/routines/routine.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"

namespace lumi {
namespace {

// Runs a hook from Update once, so a case can start something from inside the frame.
class Kick : public Component {
public:
    // The hook waiting to be run; empty means the next Update does nothing. A case may fill it at
    // any time between frames, as the WaitUntil case does after nine of them.
    std::function<void()> once;
    void Update() override {
        // The hook is taken out of the field before it is called, so it cannot run a second time,
        // and a hook that fills `once` again leaves the new one for the next Update instead of
        // having it wiped.
        if (once) std::exchange(once, nullptr)();
    }
};

// Rings of all Bells together. It outlives the Bells, so a case can prove that a destroyed one
// stayed silent without touching it. It carries over between tests: a case that reads it sets it
// to zero first.
int totalRings = 0;

// Receiver for the delayed calls and the animation events. It keeps the frame number of each ring,
// so a case can check both how often and exactly when it was called.
class Bell : public Component {
public:
    std::vector<long> rungAt;
    void Ring() {
        rungAt.push_back(Time::frameCount);
        ++totalRings;
    }
    // The name given here is what the cases pass to Invoke and write after the dot in
    // "TimingBell.Ring"; changing it breaks both sets of cases.
    static void Describe(TypeInfo<Bell>& t) { t.Method("Ring", &Bell::Ring); }
};

// One engine with helpers to step it and to build objects. Cases make a fresh one, inside the loop
// where they have a table, and count frames from 0: a start made before the first step is taken as
// frame 0.
struct Clock {
    Engine engine{EngineConfig{}, nullptr, nullptr};
    // "TimingBell" is the type name the animator definitions below use in their event calls, so it
    // must be known before those events fire.
    Clock() { TypeRegistry::Global().Register<Bell>("TimingBell"); }
    Scene& scene() { return engine.scene(); }
    long frame() const { return Time::frameCount; }
    void Frames(int n) {
        // Each step is a fixed 1/60 s whatever the real time, which is what lets cases turn
        // seconds into exact frame counts: 0.5 s is 30 frames.
        for (int i = 0; i < n; ++i) engine.Frame(Time::kFixedStep);
    }
    // The argument is an absolute frame number, not a count. One that has already passed gives a
    // negative count, and the loop in Frames then does nothing.
    void RunUntil(long frame) { Frames(static_cast<int>(frame - Time::frameCount)); }
    GameObject* Make(const char* name, GameObject* parent = nullptr) { return scene().CreateObject(name, parent); }
    // Runs `start` from an Update in the next frame; returns that frame.
    long FromUpdate(std::function<void()> start) {
        // The hook runs within the single frame stepped here, before this method returns, so
        // `start` may safely capture the caller's locals by reference. The kicker object stays in
        // the scene with an empty hook.
        Make("Kicker")->AddComponent<Kick>()->once = std::move(start);
        Frames(1);
        return frame();
    }
};

float X(GameObject* o) { return o->transform().localPosition().x; }

// Checks that durations come out in whole frames with no frame gained or lost, whether the tween
// starts between frames or inside an Update. The delayed case takes 15 + 30 = 45 frames, the yoyo
// 2 x 30 = 60, and the three restarts 3 x 12 = 36.
TEST(Tween, CompletesAtItsDurationOnce) {
    struct Case {
        const char* name;
        float seconds, delay;
        int loops;
        LoopType loopType;
        bool fromUpdate;
        int framesToComplete;
        float endX;
        // Chosen to tell the modes apart: the delayed move is still at 0 on frame 15, the yoyo is
        // at its far end on frame 30, and frame 18 is the middle of the second 12-frame loop, so x
        // is 2.5.
        int probeFrame;  // after the start, a frame whose value is known
        float probeX;
    };
    const Case cases[] = {
        {"one second", 1.0f, 0, 1, LoopType::Restart, false, 60, 5, 30, 2.5f},
        {"half a second", 0.5f, 0, 1, LoopType::Restart, false, 30, 5, 15, 2.5f},
        {"started from Update", 1.0f, 0, 1, LoopType::Restart, true, 60, 5, 30, 2.5f},
        {"after a delay", 0.5f, 0.25f, 1, LoopType::Restart, false, 45, 5, 15, 0},
        {"yoyo there and back", 0.5f, 0, 2, LoopType::Yoyo, false, 60, 0, 30, 5},
        {"restarted three times", 0.2f, 0, 3, LoopType::Restart, false, 36, 5, 18, 2.5f},
    };
    for (const auto& c : cases) {
        Clock clock;
        GameObject* o = clock.Make("Mover");
        int completions = 0;
        long completedAt = -1;
        // Both ways of starting share this lambda, so the two differ only in the moment of the
        // call. The counters it captures are declared outside it because the completion callback
        // runs many frames later.
        auto start = [&] {
            tween::LocalMoveX(o, 5, c.seconds)
                .SetEase(Ease::Linear)
                .SetDelay(c.delay)
                .SetLoops(c.loops, c.loopType)
                .OnComplete([&] {
                    ++completions;
                    completedAt = Time::frameCount;
                });
        };
        long started = 0;
        if (c.fromUpdate)
            started = clock.FromUpdate(start);
        else
            start();
        // Frames count from the start, not from zero: the tween started from Update begins in
        // frame 1, so its probe at 30 is read in frame 31.
        clock.RunUntil(started + c.probeFrame);
        EXPECT_NEAR(X(o), c.probeX, 1e-4f) << c.name;
        // Far more frames than the longest case needs, so that a second completion, or a value
        // that drifts after the end, would show in the checks below.
        clock.Frames(200);
        EXPECT_EQ(completions, 1) << c.name;
        EXPECT_EQ(completedAt - started, c.framesToComplete) << c.name;
        EXPECT_NEAR(X(o), c.endX, 1e-5f) << c.name;
        // A finished tween must also leave the manager; one that stayed behind would hold on to
        // its target and its callback.
        EXPECT_EQ(TweenManager::Get().Count(), 0u) << c.name;
    }
}

// Two tweens of one second run on the same object, and something happens to them a third of the
// way through. The linear move is then at 5 * 20 / 60, about 1.67, which is where it must stay if
// it is dropped or killed without completing.
TEST(Tween, TargetStateAndKill) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> atFrame20;
        int completions;  // of the move and the sprite's fade together
        float x;          // where the move stands in the end
    };
    const Case cases[] = {
        {"untouched", [](GameObject*) {}, 2, 5},
        {"target deactivated: keeps running, callbacks too", [](GameObject* o) { o->SetActive(false); }, 2, 5},
        {"kill with complete: end values and callbacks now",
         [](GameObject* o) { EXPECT_EQ(TweenManager::Get().Kill(o, true), 2); }, 2, 5},
        {"kill: stays where it is, no callbacks", [](GameObject* o) { TweenManager::Get().Kill(o); }, 0, 5 * 20 / 60.0f},
        {"target destroyed: dropped without callbacks", [](GameObject* o) { Scene::Destroy(o); }, 0, 5 * 20 / 60.0f},
    };
    for (const auto& c : cases) {
        Clock clock;
        GameObject* o = clock.Make("Mover");
        auto* sprite = o->AddComponent<SpriteRenderer>();
        // Tells whether the object still exists. After the destroying case the raw pointer `o`
        // dangles, so each later read of the position asks this reference first.
        Ref<GameObject> ref(o);
        int completions = 0;
        tween::LocalMoveX(o, 5, 1).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
        // The fade is started on the sprite component, not on the object. That the Kill case
        // expects 2 for the object shows that a component's tweens count as its object's.
        tween::Fade(sprite, 0, 1).OnComplete([&] { ++completions; });
        clock.Frames(20);
        float x = X(o);
        c.atFrame20(o);
        // The position is read again at each stage while the object lives, since a kill with
        // completion moves it at once. For a destroyed object the last value read before it went
        // is the one compared.
        if (ref) x = X(o);
        // Together with the first 20 this makes 120 frames, twice the tweens' length, so whatever
        // still runs has had time to finish and call back.
        clock.Frames(100);
        if (ref) x = X(o);
        EXPECT_EQ(completions, c.completions) << c.name;
        EXPECT_NEAR(x, c.x, 1e-4f) << c.name;
        EXPECT_EQ(TweenManager::Get().Count(), 0u) << c.name;
    }
}

// Completing early means jumping to the end of all loops, not of the current one. At frame 10 the
// first leg towards 5 is a third done, but the second leg leads back, so the final place is 0.
TEST(Tween, KillWithCompleteOfAYoyoEndsWhereTheLoopsEnd) {
    Clock clock;
    GameObject* o = clock.Make("Mover");
    tween::LocalMoveX(o, 5, 0.5f).SetLoops(2, LoopType::Yoyo);
    clock.Frames(10);
    TweenManager::Get().Kill(o, true);
    EXPECT_NEAR(X(o), 0, 1e-5f);
}

// ---- routines ----

using Log = std::vector<std::string>;

// Writes the step with the frame it ran in, as "b@1", so one comparison of the log checks order,
// count and timing together.
void Note(Log& log, const char* what) { log.push_back(std::string(what) + "@" + std::to_string(Time::frameCount)); }

// Started in frame s, it logs "a" in s, "b" in s + 1 and "c" 30 frames after that, in s + 31. The
// log is held by reference and must outlive the routine.
Routine Steps(Log& log) {
    Note(log, "a");
    co_await NextFrame{};
    Note(log, "b");
    co_await Seconds{0.5f};
    Note(log, "c");
}

TEST(Routine, RunsToItsFirstWaitThenOnTheClock) {
    struct Case {
        const char* name;
        bool fromUpdate;
    };
    for (const Case& c : {Case{"started between frames", false}, Case{"started from Update", true}}) {
        Clock clock;
        auto* owner = clock.Make("Owner")->AddComponent<Kick>();
        Log log;
        long started = 0;
        if (c.fromUpdate)
            started = clock.FromUpdate([&] { StartRoutine(owner, Steps(log)); });
        else
            StartRoutine(owner, Steps(log));
        // Checked before any further frame is stepped: the first part of the body has to run
        // inside StartRoutine itself, not at the scheduler's next turn.
        EXPECT_EQ(log, Log{"a@" + std::to_string(started)}) << c.name << ": synchronous up to the first wait";
        clock.Frames(40);
        EXPECT_EQ(log, (Log{"a@" + std::to_string(started), "b@" + std::to_string(started + 1),
                            "c@" + std::to_string(started + 31)}))
            << c.name;
        // A routine that reaches its end must be removed from the scheduler, not merely stop
        // logging.
        EXPECT_EQ(Scheduler::Get().RoutineCount(), 0u) << c.name;
    }
}

// The flag comes in by reference because the condition is asked again later; a copy would keep the
// value it had at the start and the wait would not end.
Routine Until(Log& log, const bool& flag) {
    co_await WaitUntil{[&] { return flag; }};
    Note(log, "go");
}

TEST(Routine, WaitUntilResumesTheFrameTheConditionHolds) {
    Clock clock;
    auto* owner = clock.Make("Owner")->AddComponent<Kick>();
    Log log;
    bool flag = false;
    StartRoutine(owner, Until(log, flag));
    clock.Frames(9);
    EXPECT_TRUE(log.empty());
    // For "go@10" to come out, the condition has to be tested after the Updates of the same frame.
    // Testing it before them would resume the routine in frame 11.
    owner->once = [&] { flag = true; };  // set in frame 10's Update
    clock.Frames(3);
    EXPECT_EQ(log, Log{"go@10"});
}

// Has no end of its own, so the number of ticks tells exactly how long something outside let it
// run. The first tick is logged at the start, before any wait.
Routine Forever(Log& log) {
    for (;;) {
        Note(log, "tick");
        co_await NextFrame{};
    }
}

TEST(Routine, StopsWithItsOwnerButNotWhenTheComponentIsDisabled) {
    struct Case {
        const char* name;
        std::function<void(Kick*, RoutineId)> atFrame5;
        size_t ticks;  // frames 0..5 give 6; destruction lands at the end of frame 6; running on gives 11
    };
    const Case cases[] = {
        {"object deactivated", [](Kick* k, RoutineId) { k->gameObject()->SetActive(false); }, 6},
        {"parent deactivated", [](Kick* k, RoutineId) { k->gameObject()->parent()->SetActive(false); }, 6},
        {"stopped by id", [](Kick*, RoutineId id) { Scheduler::Get().Stop(id); }, 6},
        {"object destroyed", [](Kick* k, RoutineId) { Scene::Destroy(k->gameObject()); }, 7},
        {"owner component destroyed", [](Kick* k, RoutineId) { Scene::Destroy(k); }, 7},
        {"owner component disabled", [](Kick* k, RoutineId) { k->SetEnabled(false); }, 11},
    };
    for (const auto& c : cases) {
        Clock clock;
        // The owner sits under a parent so that one case can deactivate the parent alone and leave
        // the owner's own active flag as it was.
        auto* owner = clock.Make("Owner", clock.Make("Parent"))->AddComponent<Kick>();
        Log log;
        RoutineId id = StartRoutine(owner, Forever(log));
        clock.Frames(5);
        c.atFrame5(owner, id);
        clock.Frames(5);
        EXPECT_EQ(log.size(), c.ticks) << c.name;
        // The disabled owner is the one case whose routine survives, and 11 ticks is its mark, so
        // the count doubles as the expected running state. A new case that keeps running must also
        // reach 11 for this to hold.
        EXPECT_EQ(Scheduler::Get().IsRunning(id), c.ticks == 11) << c.name;
    }
}

// Switches off its own object while its body is being executed, the case in which the scheduler
// must not tear down the coroutine under its own feet.
Routine HideSelf(Component* self, Log& log) {
    co_await NextFrame{};
    self->gameObject()->SetActive(false);
    Note(log, "after hiding");  // the body goes on to its next wait
    co_await NextFrame{};
    Note(log, "never");
}

TEST(Routine, DeactivatingItsOwnObjectFromInsideEndsItAtTheNextWait) {
    Clock clock;
    auto* owner = clock.Make("Owner")->AddComponent<Kick>();
    Log log;
    StartRoutine(owner, HideSelf(owner, log));
    clock.Frames(5);
    EXPECT_EQ(log, Log{"after hiding@1"});
    // The routine counts as ended, not suspended: nothing is left that activating the object again
    // could resume.
    EXPECT_EQ(Scheduler::Get().RoutineCount(), 0u);
}

// ---- delayed calls by name ----

TEST(Invoke, FiresAtItsTimeWhateverTheOwnersStateUnlessDestroyed) {
    struct Case {
        const char* name;
        bool fromUpdate;
        // Runs straight after Invoke, before another frame is stepped, so the change of state
        // covers the whole second of waiting.
        std::function<void(Bell*)> after;
        std::vector<long> rungAt;  // frames after the call
    };
    const Case cases[] = {
        {"plain", false, [](Bell*) {}, {60}},
        {"from Update", true, [](Bell*) {}, {60}},
        {"component disabled", false, [](Bell* b) { b->SetEnabled(false); }, {60}},
        {"object inactive", false, [](Bell* b) { b->gameObject()->SetActive(false); }, {60}},
        {"cancelled", false, [](Bell* b) { b->CancelInvoke(); }, {}},
    };
    for (const auto& c : cases) {
        Clock clock;
        auto* bell = clock.Make("Bell")->AddComponent<Bell>();
        long called = 0;
        // The call and what is done to the owner go together, so that in the "from Update" case
        // both happen inside the same frame.
        auto call = [&] {
            bell->Invoke("Ring", 1.0f);
            c.after(bell);
        };
        if (c.fromUpdate)
            called = clock.FromUpdate(call);
        else
            call();
        clock.Frames(100);
        std::vector<long> rung;
        // Turned into frames after the call, so one expected value, 60, serves the call made in
        // frame 0 and the one made from Update in frame 1.
        for (long f : bell->rungAt) rung.push_back(f - called);
        EXPECT_EQ(rung, c.rungAt) << c.name;
    }
}

TEST(Invoke, DroppedWhenTheOwnerIsDestroyedAndAnUnknownMethodIsAnError) {
    Clock clock;
    auto* bell = clock.Make("Bell")->AddComponent<Bell>();
    auto* other = clock.Make("Other")->AddComponent<Bell>();
    // Earlier tests have rung bells too; without this reset the total at the end would depend on
    // which tests ran before.
    totalRings = 0;
    other->Invoke("Ring", 0.5f);
    bell->Invoke("Ring", 0.5f);
    Scene::Destroy(bell->gameObject());
    int errors = ErrorCount();
    // Misspelt on purpose. The error must be counted at the call itself, before a frame is
    // stepped, not when the 0.1 s would be up.
    other->Invoke("Rnig", 0.1f);
    EXPECT_EQ(ErrorCount(), errors + 1);
    clock.Frames(60);
    EXPECT_EQ(other->rungAt.size(), 1u);
    // The one ring belongs to `other`. The destroyed bell cannot be asked any more, so its silence
    // is read from the shared total.
    EXPECT_EQ(totalRings, 1);
}

// ---- animators ----

const char* DOOR_ANIMATOR = R"({
  "params": {"Level": 0},
  "layers": [{
    "name": "Door", "default": "Closed",
    "states": [
      {"name": "Closed"},
      {"name": "Opening", "length": 1.0, "tracks": [
        {"target": "Leaf", "prop": "posX", "keys": [[0, 0], [1, 2]]},
        {"target": "Leaf", "prop": "alpha", "keys": [[0, 1], [1, 0]]}]},
      {"name": "Open", "tracks": [
        {"target": "Light", "prop": "active", "keys": [[0, true]]},
        {"target": "Leaf", "prop": "sprite", "keys": [[0, "open"]]}]},
      {"name": "Jammed"}],
    "transitions": [
      {"from": "Closed", "to": "Opening", "trigger": "Open"},
      {"from": "Opening", "to": "Open", "atEnd": true},
      {"from": "*", "to": "Jammed", "when": "Level == 2"}]
  }]
})";

// A door with the two children that the tracks above name as targets, "Leaf" and "Light"; renaming
// either object would leave its tracks without a target.
struct DoorRig : Clock {
    GameObject* door;
    GameObject* leaf;
    GameObject* light;
    Animator* animator;
    DoorRig() {
        door = Make("Door");
        // The door stays inactive while it is built, so the animator has its definition and its
        // targets before it first becomes active. The case with an animator added in code covers
        // the other order.
        door->SetActive(false);
        leaf = Make("Leaf", door);
        // The sprite and the inactive light start out different from what the "Open" state sets,
        // so the checks on them can pass only if the tracks were applied.
        leaf->AddComponent<SpriteRenderer>()->sprite = "closed";
        light = Make("Light", door);
        light->SetActive(false);
        animator = door->AddComponent<Animator>();
        std::string error;
        animator->def = ParseAnimatorDef(Json::parse(DOOR_ANIMATOR), error);
        EXPECT_TRUE(animator->def) << error;
        door->SetActive(true);
    }
    const std::string& state() const { return animator->CurrentStateName(0); }
};

TEST(Animator, TriggerMovesOnlyFromItsStateAndTracksDriveProperties) {
    DoorRig rig;
    EXPECT_EQ(rig.state(), "Closed");
    rig.animator->SetTrigger("Open");
    rig.Frames(1);
    EXPECT_EQ(rig.state(), "Opening");
    // The frame that enters the state already plays its first 1/60 s, so 29 more frames bring it
    // to 0.5 s, where the keys give x = 1 and alpha = 0.5. The tolerances allow about one frame's
    // change, 2/60 = 0.033 in x.
    long entered = rig.frame();
    rig.Frames(29);
    EXPECT_NEAR(X(rig.leaf), 1.0f, 0.04f);
    EXPECT_NEAR(rig.leaf->GetComponent<SpriteRenderer>()->color.a, 0.5f, 0.02f);
    while (rig.state() == "Opening" && rig.frame() < entered + 100) rig.Frames(1);
    EXPECT_EQ(rig.frame() - entered, 60) << "a one second state ends after 60 frames";
    EXPECT_EQ(rig.state(), "Open");
    // "Open" has no position track, so the leaf must keep the last value "Opening" gave it and not
    // fall back to where it stood at first.
    EXPECT_NEAR(X(rig.leaf), 2.0f, 1e-4f);
    EXPECT_TRUE(rig.light->activeSelf());
    EXPECT_EQ(rig.leaf->GetComponent<SpriteRenderer>()->sprite, "open");

    // Back in "Closed", a trigger that was still set would open the door again at once. Five
    // frames without a move show that taking the transition used it up.
    rig.animator->Play(0, "Closed");
    rig.Frames(5);
    EXPECT_EQ(rig.state(), "Closed") << "the trigger was consumed";
}

// "Jammed" has no transition for this trigger. It must be kept, not discarded, and be taken in the
// first frame after the animator is back in "Closed".
TEST(Animator, ATriggerSetInTheWrongStateWaitsForItsState) {
    DoorRig rig;
    rig.animator->Play(0, "Jammed");
    rig.animator->SetTrigger("Open");
    rig.Frames(3);
    EXPECT_EQ(rig.state(), "Jammed");
    rig.animator->Play(0, "Closed");
    rig.Frames(1);
    EXPECT_EQ(rig.state(), "Opening");
}

// SetTriggerIfTaken differs from SetTrigger in the state without a matching transition: it returns
// false and stores nothing, so the later return to "Closed" leaves the door shut. Where it returns
// true, the move itself still comes with the next frame.
TEST(Animator, AGuardedTriggerIsSetOnlyWhereItIsTakenNow) {
    DoorRig rig;
    rig.animator->Play(0, "Jammed");
    EXPECT_FALSE(rig.animator->SetTriggerIfTaken("Open"));
    rig.animator->Play(0, "Closed");
    rig.Frames(2);
    EXPECT_EQ(rig.state(), "Closed") << "nothing was left waiting";
    EXPECT_TRUE(rig.animator->SetTriggerIfTaken("Open"));
    EXPECT_FALSE(rig.animator->SetTriggerIfTaken("Close")) << "no transition has it";
    rig.Frames(1);
    EXPECT_EQ(rig.state(), "Opening");
}

TEST(Animator, OneAddedInCodeRunsOnceItHasADefinition) {
    Clock clock;
    GameObject* door = clock.Make("Door");
    clock.Make("Leaf", door)->AddComponent<SpriteRenderer>();
    clock.Make("Light", door);
    auto* animator = door->AddComponent<Animator>();  // awake already, no definition yet
    // A frame with no definition at all must pass without harm, and must not keep the animator
    // from starting once it gets one.
    clock.Frames(1);
    std::string error;
    animator->def = ParseAnimatorDef(Json::parse(DOOR_ANIMATOR), error);
    animator->SetTrigger("Open");
    clock.Frames(2);
    EXPECT_EQ(animator->CurrentStateName(0), "Opening");
}

TEST(Animator, IntConditionFromAnyStateAndNotWhileDisabled) {
    DoorRig rig;
    rig.animator->SetTrigger("Open");
    rig.Frames(2);
    rig.animator->SetEnabled(false);
    // The parameter is stored while the animator is disabled but not acted on: three frames pass
    // in "Opening", and the transition comes in the first frame after enabling.
    rig.animator->SetInteger("Level", 2);
    rig.Frames(3);
    EXPECT_EQ(rig.state(), "Opening");
    rig.animator->SetEnabled(true);
    rig.Frames(1);
    EXPECT_EQ(rig.state(), "Jammed");
    rig.Frames(3);
    EXPECT_EQ(rig.state(), "Jammed");
    // "Level == 2" still holds, so entering again each frame would keep the state's time near one
    // step. The entering frame and three more make four steps, and 3.5 leaves room for rounding.
    EXPECT_GT(rig.animator->StateTime(0), 3.5f * Time::kFixedStep) << "an any-state transition does not re-enter its own target";
}

// ---- animation events ----

const char* BELL_ANIMATOR = R"({
  "layers": [{
    "default": "Idle",
    "states": [
      {"name": "Idle"},
      {"name": "Ringing", "length": 1.0, "events": [
        {"time": 0.5, "call": "TimingBell.Ring"}, {"time": 0, "call": "TimingBell.Ring"}, {"time": 1.0, "call": "TimingBell.Ring"}]},
      {"name": "Chiming", "length": 0.5, "loop": true, "events": [{"time": 0.25, "call": "TimingBell.Ring"}]}],
    "transitions": [
      {"from": "Idle", "to": "Ringing", "trigger": "Go"},
      {"from": "Ringing", "to": "Idle", "atEnd": true}]
  }]
})";

// The members are initialised in the order written, after the Clock base: `tower` has to stay
// first because the other two are added to it.
struct BellRig : Clock {
    GameObject* tower = Make("Tower");
    Bell* bell = tower->AddComponent<Bell>();
    Animator* animator = tower->AddComponent<Animator>();
    BellRig() {
        std::string error;
        animator->def = ParseAnimatorDef(Json::parse(BELL_ANIMATOR), error);
        EXPECT_TRUE(animator->def) << error;
    }
    // Frames of the rings counted from a given one; rings before it come out negative.
    std::vector<long> Since(long frame) const {
        std::vector<long> out;
        for (long f : bell->rungAt) out.push_back(f - frame);
        return out;
    }
};

TEST(AnimationEvents, FireOnceAtTheirTimeFromTheFrameTheStateBegins) {
    BellRig rig;
    rig.Frames(3);
    EXPECT_TRUE(rig.bell->rungAt.empty()) << "Idle has no events";
    rig.animator->SetTrigger("Go");
    rig.Frames(1);
    long entered = rig.frame();
    ASSERT_EQ(rig.animator->CurrentStateName(0), "Ringing");
    rig.Frames(70);
    // The first frame of the state plays it to 1/60 s: the event at 0 fires then, the one at 0.5 s 29
    // frames on, the one at its very end on its last frame, before the state hands over.
    EXPECT_EQ(rig.Since(entered), (std::vector<long>{0, 29, 59}));
    EXPECT_EQ(rig.animator->CurrentStateName(0), "Idle");

    // Entered again: the state's events fire again.
    rig.bell->rungAt.clear();
    // Play is called between frames, so the state's first step is played by the next frame. The
    // rings therefore come at 1 and 30 instead of 0 and 29, and the one at the end lies beyond the
    // 40 frames run.
    rig.animator->Play(0, "Ringing");
    long played = rig.frame();
    rig.Frames(40);
    EXPECT_EQ(rig.Since(played), (std::vector<long>{1, 30}));
}

TEST(AnimationEvents, ALoopingStateFiresEveryRoundAndAPausedClockFiresNothing) {
    BellRig rig;
    rig.animator->Play(0, "Chiming");
    long played = rig.frame();
    rig.Frames(60);
    EXPECT_EQ(rig.Since(played), (std::vector<long>{15, 45})) << "0.25 s into each 0.5 s round";
    // Whole engine frames with a step of zero: the frame is processed but the state's time stands
    // still, so an event must not fire again for being looked at again.
    for (int i = 0; i < 5; ++i) rig.engine.Frame(0);
    EXPECT_EQ(rig.bell->rungAt.size(), 2u);
}

TEST(AnimationEvents, ACallWithNothingToReceiveItIsReportedOnce) {
    Clock clock;
    auto* animator = clock.Make("Bare")->AddComponent<Animator>();
    std::string error;
    animator->def = ParseAnimatorDef(Json::parse(BELL_ANIMATOR), error);
    // Taken after parsing, so that the one error counted below comes from playing. In 120 frames
    // the 0.5 s loop goes round four times, and the event finds no receiver each time.
    int errors = ErrorCount();
    animator->Play(0, "Chiming");
    clock.Frames(120);
    EXPECT_EQ(ErrorCount(), errors + 1);
}

TEST(AnimationEvents, MalformedEventsAreRefusedWithTheirPlace) {
    const char* bad[] = {
        R"({"time": -1, "call": "TimingBell.Ring"})",
        R"({"time": 0, "call": "Ring"})",
        R"({"time": 0, "call": "TimingBell.Ring(x"})",
        R"({"call": "TimingBell.Ring"})",
        R"({"time": 0, "call": "TimingBell.Ring", "when": 2})",
    };
    for (const char* e : bad) {
        // Built afresh for each bad event, so the event under test sits at index 0, the place the
        // message has to name.
        Json def = Json::parse(R"({"layers": [{"states": [{"name": "A", "events": []}]}]})");
        def["layers"][0]["states"][0]["events"].push_back(Json::parse(e));
        std::string error;
        EXPECT_EQ(ParseAnimatorDef(def, error), nullptr) << e;
        EXPECT_NE(error.find("animator.layers[0].states[0].events[0]"), std::string::npos) << e << ": " << error;
    }
    // The delimiter j is needed because the text contains a closing parenthesis followed by a
    // quote, which would end a plain raw string early.
    Json good = Json::parse(R"j({"layers": [{"states": [{"name": "A", "events": [{"time": 0.2, "call": "TimingBell.Say(hi there)"}]}]}]})j");
    std::string error;
    auto def = ParseAnimatorDef(good, error);
    ASSERT_TRUE(def) << error;
    const AnimEvent& e = def->layers[0].states[0].events[0];
    // The text is split at the parenthesis: the type and method stay together, and what stands
    // between the parentheses is kept whole, with its space.
    EXPECT_EQ(e.Call(), "TimingBell.Say");
    EXPECT_EQ(e.argument, "hi there");
}

}  // namespace
}  // namespace lumi
