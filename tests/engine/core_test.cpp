// Objects, components and handles: the lifecycle rules written down in game_object.h, destruction at
// the end of the frame, Ref nulling, re-parenting, finding by path and by tag.
#include <gtest/gtest.h>

#include "tests/engine/event_trail.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/process_id.h"
#include "engine/core/scene.h"
#include "engine/engine.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"

namespace lumi {
namespace {

using test::Events;
using test::Joined;

// Records every hook as "Object.Hook".
class Probe : public Component {
public:
    // None of the hooks call a base version; each just logs, so a test reads the exact order in
    // which the scene ran them.
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

protected:
    // Uses the name of the owning object, so two components on one object log identical entries.
    // The log is shared by every object and scene, which is what makes the order across objects
    // visible.
    void Note(const char* hook) { Events().push_back(name() + "." + hook); }
};

// Overriding Update is what makes a component count as an updater: the scene counts a Ticker but
// not a plain Probe.
class Ticker : public Probe {
public:
    // Runs after "Update" is logged, so whatever it causes shows up after that entry. It may stay
    // empty.
    std::function<void()> onUpdate;
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate();
    }
};

// An engine with null back ends; "|" in the event log marks each frame.
struct World {
    Engine engine{EngineConfig{}, nullptr, nullptr};
    // The event log outlives any one World, so it is emptied here. The engine member is already
    // built by then, so a test starts from an empty log.
    World() { Events().clear(); }
    Scene& scene() { return engine.scene(); }
    // The mark goes in before the engine runs, so entries to the left of the first "|" came from
    // calls made outside a frame.
    void Frame() {
        Events().push_back("|");
        engine.Frame(Time::kFixedStep);
    }
    // The active state is set before the caller can add a component, so a component added to an
    // inactive object has never been awake.
    GameObject* Make(const char* name, GameObject* parent = nullptr, bool active = true) {
        GameObject* o = scene().CreateObject(name, parent);
        o->SetActive(active);
        return o;
    }
};

// `expected` is the whole log joined with spaces, so an extra or missing hook fails the case just
// as a wrong order does.
struct LifecycleCase {
    const char* name;
    std::function<void(World&)> script;
    const char* expected;
};

TEST(Lifecycle, HookOrderAndActivationRules) {
    const LifecycleCase cases[] = {
        {"new active object: Awake and OnEnable at once, Start before the first Update",
         [](World& w) {
             w.Make("A")->AddComponent<Ticker>();
             w.Frame();
             w.Frame();
         },
         "A.Awake A.OnEnable | A.Start A.Update | A.Update"},
        {"instantiated inactive: Awake only at first activation",
         [](World& w) {
             GameObject* a = w.Make("A", nullptr, false);
             a->AddComponent<Ticker>();
             // A frame with the object still asleep must leave nothing but its "|", which is why
             // the expected text opens with a bare mark.
             w.Frame();
             a->SetActive(true);
             w.Frame();
         },
         "| A.Awake A.OnEnable | A.Start A.Update"},
        {"child of an inactive parent wakes when the parent activates",
         [](World& w) {
             GameObject* p = w.Make("P", nullptr, false);
             w.Make("C", p)->AddComponent<Ticker>();
             w.Frame();
             p->SetActive(true);
             w.Frame();
         },
         "| C.Awake C.OnEnable | C.Start C.Update"},
        {"inactive child stays asleep when its parent activates",
         [](World& w) {
             GameObject* p = w.Make("P", nullptr, false);
             GameObject* c = w.Make("C", p, false);
             c->AddComponent<Ticker>();
             p->SetActive(true);
             w.Frame();
             c->SetActive(true);
             w.Frame();
         },
         "| C.Awake C.OnEnable | C.Start C.Update"},
        {"parent deactivated and reactivated: OnDisable, OnEnable, no second Awake or Start",
         [](World& w) {
             GameObject* p = w.Make("P");
             w.Make("C", p)->AddComponent<Ticker>();
             w.Frame();
             // OnDisable runs inside this call, before the next mark, so it is logged at the tail
             // of the first frame. The second frame is then empty, and OnEnable follows its mark
             // in the same way.
             p->SetActive(false);
             w.Frame();
             p->SetActive(true);
             w.Frame();
         },
         "C.Awake C.OnEnable | C.Start C.Update C.OnDisable | C.OnEnable | C.Update"},
        {"disabled component: Awake, but no OnEnable, Start or Update until enabled",
         [](World& w) {
             GameObject* a = w.Make("A", nullptr, false);
             auto* t = a->AddComponent<Ticker>();
             // The component has not been enabled yet, so this logs nothing. Activation then gives
             // Awake alone, and OnEnable waits for SetEnabled(true).
             t->SetEnabled(false);
             a->SetActive(true);
             w.Frame();
             t->SetEnabled(true);
             w.Frame();
         },
         "A.Awake | A.OnEnable | A.Start A.Update"},
        {"disabled before its first frame: Start waits for the next enable",
         [](World& w) {
             auto* t = w.Make("A")->AddComponent<Ticker>();
             // The object was active, so Awake and OnEnable have already run and this logs
             // OnDisable. Start was still pending, and the coming frame must skip it.
             t->SetEnabled(false);
             w.Frame();
             t->SetEnabled(true);
             w.Frame();
         },
         "A.Awake A.OnEnable A.OnDisable | A.OnEnable | A.Start A.Update"},
        {"object made during Update: awake at once, Start and Update next frame",
         [](World& w) {
             auto* a = w.Make("A")->AddComponent<Ticker>();
             // `once` lives in the copy of the lambda held by onUpdate, so B is made in the first
             // Update and not again. In the second frame B.Start comes before A.Update: pending
             // starts run ahead of the updates.
             a->onUpdate = [&w, once = true]() mutable {
                 if (std::exchange(once, false)) w.Make("B")->AddComponent<Ticker>();
             };
             w.Frame();
             w.Frame();
         },
         "A.Awake A.OnEnable | A.Start A.Update B.Awake B.OnEnable | B.Start A.Update B.Update"},
    };
    for (const auto& c : cases) {
        // A new World for each case gives it an empty log and no objects left from the case
        // before.
        World w;
        c.script(w);
        EXPECT_EQ(Joined(), c.expected) << c.name;
    }
}

TEST(Lifecycle, OnlyEnabledUpdatingComponentsAreVisited) {
    World w;
    for (const char* n : {"A", "B", "C"}) w.Make(n)->AddComponent<Probe>();
    auto* t1 = w.Make("T1")->AddComponent<Ticker>();
    auto* t2 = w.Make("T2")->AddComponent<Ticker>();
    EXPECT_EQ(w.scene().UpdaterCount(), 2u);
    t1->SetEnabled(false);
    EXPECT_EQ(w.scene().UpdaterCount(), 1u);
    // Destroy only marks the object, so the count is read after a frame has flushed it. With T1
    // disabled and T2 gone, it reaches 0.
    Scene::Destroy(t2->gameObject());
    w.Frame();
    EXPECT_EQ(w.scene().UpdaterCount(), 0u);
    t1->SetEnabled(true);
    EXPECT_EQ(w.scene().UpdaterCount(), 1u);
}

TEST(Destruction, TakesEffectAtTheEndOfTheFrame) {
    World w;
    auto* killer = w.Make("K")->AddComponent<Ticker>();
    GameObject* victim = w.Make("V");
    victim->AddComponent<Ticker>();
    w.Make("VC", victim)->AddComponent<Probe>();
    // Both handles are taken while the tree is alive: the child is not destroyed by name, so its
    // handle shows that the parent takes it along.
    Ref<GameObject> v(victim), vc(victim->Find("VC"));
    bool aliveRightAfterDestroy = false;
    // The lambda holds `victim` by reference to a raw pointer, which must not be used after this
    // frame's flush. `once` limits the body to a single run.
    killer->onUpdate = [&, once = true]() mutable {
        if (!std::exchange(once, false)) return;
        Scene::Destroy(victim);
        Scene::Destroy(victim);  // twice is once
        Scene::Destroy(killer->gameObject());
        aliveRightAfterDestroy = static_cast<bool>(v);
    };
    // Drops the Awake and OnEnable entries from setup, so the expected text starts at the frame.
    Events().clear();
    w.Frame();
    EXPECT_TRUE(aliveRightAfterDestroy);
    // V still updates after K destroyed it, since the removal waits for the end of the frame.
    // Teardown follows the order of the Destroy calls, and within V's tree each OnDisable comes
    // before the first OnDestroy. The second Destroy(victim) adds no entries.
    EXPECT_EQ(Joined(),
              "| K.Start V.Start VC.Start K.Update V.Update "
              "V.OnDisable VC.OnDisable V.OnDestroy VC.OnDestroy K.OnDisable K.OnDestroy");
    EXPECT_FALSE(v);
    EXPECT_FALSE(vc);
    EXPECT_TRUE(w.scene().Roots().empty());
    w.Frame();  // nothing left to run, nothing runs twice
    EXPECT_EQ(Events().back(), "|");
}

TEST(Destruction, RefNullsAtFlushNotBefore) {
    World w;
    GameObject* o = w.Make("A");
    auto* t = o->AddComponent<Ticker>();
    auto* keep = o->AddComponent<Probe>();
    Ref<GameObject> obj(o);
    Ref<Ticker> ticker(t);
    Ref<Probe> probe(keep);

    // Destroying a component rather than its object must leave the object and its other component
    // in place. The flush is called directly here, with no frame.
    Scene::Destroy(t);
    EXPECT_TRUE(ticker);
    w.scene().FlushDestroyed();
    EXPECT_FALSE(ticker) << "a destroyed component reads null";
    EXPECT_TRUE(obj) << "its object stays";
    EXPECT_EQ(o->GetComponent<Ticker>(), nullptr);

    Scene::Destroy(o);
    EXPECT_TRUE(obj);
    EXPECT_TRUE(probe);
    w.scene().FlushDestroyed();
    EXPECT_FALSE(obj);
    EXPECT_FALSE(probe);
    // The two Awake and OnEnable pairs belong to the Ticker and the Probe, which share a name. The
    // first OnDisable and OnDestroy pair is the Ticker's, the second the Probe's. No Start appears
    // because no frame ran.
    EXPECT_EQ(Joined(), "A.Awake A.OnEnable A.Awake A.OnEnable A.OnDisable A.OnDestroy A.OnDisable A.OnDestroy");
}

TEST(Destruction, DerefOfADestroyedObjectThrowsAClearError) {
    World w;
    GameObject* o = w.Make("Gone");
    Ref<GameObject> obj(o);
    Ref<Ticker> ticker(o->AddComponent<Ticker>());
    w.scene().DestroyImmediate(o);
    struct Case {
        std::function<void()> deref;
        const char* typeName;
    };
    // Covers the arrow, the star and a handle that was never set. Even the last must name its type
    // and say "destroyed".
    const Case cases[] = {
        {[&] { (void)obj->name(); }, "GameObject"},
        {[&] { (void)(*ticker).enabled(); }, "Ticker"},
        {[&] { (void)Ref<Probe>()->enabled(); }, "Probe"},
    };
    for (const auto& c : cases) {
        try {
            c.deref();
            // Reached only when the dereference did not throw.
            ADD_FAILURE() << c.typeName << ": no NullRefError";
        } catch (const NullRefError& e) {
            EXPECT_NE(std::string(e.what()).find(c.typeName), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("destroyed"), std::string::npos) << e.what();
        }
    }
}

TEST(Destruction, ASlotReusedByANewObjectDoesNotReviveOldRefs) {
    World w;
    Ref<GameObject> old(w.Make("Old"));
    w.scene().DestroyImmediate(old.Get());
    // Created right after the removal, so it can take the slot just freed. The old handle must
    // stay null even then.
    GameObject* fresh = w.Make("Fresh");
    EXPECT_FALSE(old);
    EXPECT_NE(old.Get(), fresh);
}

// The tolerance absorbs float rounding from the 90 degree turn.
void ExpectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST(Hierarchy, ReparentKeepsWorldPositionOrLocalValues) {
    struct Case {
        const char* name;
        bool startUnderParent;
        // A plain function pointer, so the lambdas below cannot capture. The parent is passed in
        // because each case builds its own.
        GameObject* (*newParent)(GameObject* parent);
        bool worldPositionStays;
        Vec3 local, world, scale;
        float worldAngleZ;
    };
    auto toParent = [](GameObject* p) { return p; };
    auto toRoot = [](GameObject*) -> GameObject* { return nullptr; };
    // The parent sits at (2,3,0), turned 90 degrees about z and scaled by 2. Keeping local
    // (4,3,1): scaled (8,6,2), turned (-6,8,2), moved (-4,11,2). Keeping world (4,3,1): the offset
    // (2,0,1) turned back is (0,-2,1), halved (0,-1,0.5). The child leaving for the root starts at
    // local (1,0,0), which is world (2,5,0).
    const Case cases[] = {
        {"into a moved, turned, scaled parent keeping world", false, toParent, true, {0, -1, 0.5f}, {4, 3, 1}, {1, 1, 1}, 0},
        {"into it keeping local", false, toParent, false, {4, 3, 1}, {-4, 11, 2}, {2, 2, 2}, 90},
        {"out to the root keeping world", true, toRoot, true, {2, 5, 0}, {2, 5, 0}, {2, 2, 2}, 90},
    };
    for (const auto& c : cases) {
        World w;
        GameObject* parent = w.Make("P");
        parent->transform().SetLocalPosition({2, 3, 0});
        parent->transform().SetLocalEulerAngles({0, 0, 90});
        parent->transform().SetLocalScale({2, 2, 2});
        GameObject* child = w.Make("C", c.startUnderParent ? parent : nullptr);
        child->transform().SetLocalPosition(c.startUnderParent ? Vec3{1, 0, 0} : Vec3{4, 3, 1});
        child->SetParent(c.newParent(parent), c.worldPositionStays);
        EXPECT_EQ(child->parent(), c.newParent(parent)) << c.name;
        ExpectNear(child->transform().localPosition(), c.local, c.name);
        ExpectNear(child->transform().position(), c.world, c.name);
        ExpectNear(child->transform().lossyScale(), c.scale, c.name);
        EXPECT_NEAR(child->transform().eulerAngles().z, c.worldAngleZ, 1e-3f) << c.name;
    }
}

TEST(Hierarchy, FindByPathReachesInactiveChildren) {
    World w;
    GameObject* room = w.Make("Room");
    GameObject* shelf = w.Make("Shelf", room, false);
    GameObject* box = w.Make("Box", shelf);
    w.Make("Lid", shelf);
    GameObject* door = w.Make("Door", room);
    // Each path step matches direct children only, so "Box" alone finds nothing from Room although
    // it exists under Shelf. Shelf is inactive, yet paths through it resolve.
    const std::pair<const char*, GameObject*> cases[] = {
        {"Door", door},       {"Shelf/Box", box},       {"./Shelf/Box", box}, {"Shelf/Nope", nullptr},
        {"Box", nullptr},     {"Shelf/Box/Deeper", nullptr},
    };
    for (auto& [path, expected] : cases) EXPECT_EQ(room->Find(path), expected) << path;
    // Path() starts with the root's own name, unlike the paths given to Find, which are relative
    // to the object searched.
    EXPECT_EQ(box->Path(), "Room/Shelf/Box");
    EXPECT_TRUE(box->IsChildOf(room));
    EXPECT_FALSE(room->IsChildOf(box));
}

TEST(Hierarchy, FindByTagSeesActiveObjectsOnly) {
    World w;
    auto tagged = [&](const char* name, GameObject* parent, bool active) {
        GameObject* o = w.Make(name, parent, active);
        o->SetTag("Key");
        return o;
    };
    GameObject* k1 = tagged("K1", nullptr, true);
    tagged("K2", nullptr, false);
    // K3 is active itself but its parent is not, so it must be left out: the search goes by the
    // state of the whole chain.
    tagged("K3", w.Make("Off", nullptr, false), true);
    GameObject* k4 = tagged("K4", w.Make("On"), true);
    EXPECT_EQ(w.scene().FindObjectsWithTag("Key"), (std::vector<GameObject*>{k1, k4}));
    EXPECT_EQ(w.scene().FindWithTag("Key"), k1);
    k1->SetActive(false);
    EXPECT_EQ(w.scene().FindWithTag("Key"), k4);
    EXPECT_EQ(w.scene().FindWithTag("Nothing"), nullptr);
}

// Objects that survive a scene change keep updating in the scene they moved to, and can be destroyed
// there, children included.
TEST(Hierarchy, ATreeMovedToAnotherSceneKeepsItsLifecycle) {
    // No World is used here, so the shared log has to be cleared by hand.
    Events().clear();
    auto first = std::make_unique<Scene>("First");
    Scene second("Second");
    GameObject* root = first->CreateObject("Keep");
    root->AddComponent<Ticker>();
    GameObject* child = first->CreateObject("KeepChild", root);
    child->AddComponent<Ticker>();
    // Start runs in the first scene, so a repeat after the move would show up as an extra entry
    // below.
    first->RunStarts();
    first->RunUpdates();

    // The tree has to leave the first scene before that scene is deleted, or it would go down with
    // it.
    second.Adopt(first->Release(root));
    first.reset();
    Events().clear();
    second.RunStarts();
    second.RunUpdates();
    EXPECT_EQ(Joined(), "Keep.Update KeepChild.Update");
    EXPECT_EQ(child->scene(), &second);

    Events().clear();
    Scene::Destroy(child);
    second.FlushDestroyed();
    EXPECT_EQ(Joined(), "KeepChild.OnDisable KeepChild.OnDestroy");
    // The flush must also unlink the child from its parent, which lives on.
    EXPECT_EQ(root->ChildCount(), 0u);
}

TEST(Hierarchy, KeptAcrossASceneLoadItKeepsUpdating) {
    // The template library is shared by the whole process, so the root is put back at the end for
    // later tests. The inner block ends the World before that.
    TemplateLibrary::Get().SetRoot(LUMI_TEST_DIR "/engine/fixtures/resources");
    {
        World w;
        w.engine.RegisterScene(1, "scenes/Plain");
        w.Make("Left")->AddComponent<Probe>();
        GameObject* keep = w.Make("Keep");
        keep->AddComponent<Ticker>();
        GameObject* child = w.Make("KeepChild", keep);
        child->AddComponent<Ticker>();
        w.engine.DontDestroyOnLoad(child);  // the whole tree from its root
        w.Frame();
        w.engine.LoadScene(1);
        // LoadScene leaves the swap to the next frame: the log is cleared after the call, yet
        // Left's teardown still appears behind the first mark. Keep and its child go on with
        // Update, with no second Awake, OnEnable or Start.
        Events().clear();
        w.Frame();
        w.Frame();
        EXPECT_EQ(Joined(), "| Left.OnDisable Left.OnDestroy Keep.Update KeepChild.Update | Keep.Update KeepChild.Update");
        EXPECT_TRUE(w.scene().FindByName("Floor"));
        EXPECT_EQ(child->scene(), &w.scene());
    }
    TemplateLibrary::Get().SetRoot(LUMI_RESOURCE_DIR);
}

// The remembered id follows a fork into the child, where the parent's worker threads are not.
TEST(ProcessIdentity, MatchesTheSystemsInTheParentAndInAForkedChild) {
    // Asked for before the fork, so the child starts with an id already remembered and has to
    // notice that it changed.
    EXPECT_EQ(ProcessId(), ::getpid());
    // Empties the stdio buffers so the child does not inherit unwritten output.
    fflush(nullptr);
    pid_t child = fork();
    // The child reports through its exit code and leaves with _exit, so it runs no exit handlers
    // and none of the remaining tests.
    if (child == 0) _exit(ProcessId() == ::getpid() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ProcessId(), ::getpid());
}

#ifdef __linux__
// A worker steps behind the main thread: read-ahead into the batch class (it never preempts on waking),
// work nothing waits for soon into the idle class, each at its niceness (which is all that is left where
// a sandbox refuses the class); the thread that started it keeps its place.
TEST(WorkerPriority, MovesOnlyTheCallingThreadBehind) {
    // On Linux both calls, given 0, read the calling thread rather than the whole process, which
    // is what lets the test compare threads.
    const int before = sched_getscheduler(0), niceness = getpriority(PRIO_PROCESS, 0);
    struct Case {
        int niceness, policy;
    };
    for (Case c : {Case{10, SCHED_BATCH}, Case{19, SCHED_IDLE}}) {
        bool allowed = false;
        int policy = -1, workerNiceness = 0;
        // Tries the class on a throwaway thread first to learn whether the system permits it. The
        // change ends with that thread.
        std::thread([&] {
            sched_param none{};
            allowed = pthread_setschedparam(pthread_self(), c.policy, &none) == 0;
        }).join();
        std::thread([&] {
            RunBehindMainThread(c.niceness);
            policy = sched_getscheduler(0);
            workerNiceness = getpriority(PRIO_PROCESS, 0);
        }).join();
        // A refused class is no failure, but the niceness below is checked either way.
        if (allowed) {
            EXPECT_EQ(policy, c.policy) << c.niceness;
        }
        EXPECT_EQ(workerNiceness, c.niceness);
    }
    EXPECT_EQ(sched_getscheduler(0), before);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), niceness);
}
#endif

}  // namespace
}  // namespace lumi
