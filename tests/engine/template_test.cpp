// Templates: a broken one is rejected whole with file, object path and field in the message; a good
// one sets every kind of field, is cached, instantiates into independent trees, and may start from
// another template. Fixture templates live in tests/engine/fixtures/resources.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// The plain enum has int as its underlying type, with Calm as 0 and Angry as 1. The suite setup
// registers both names, so a template can give the mood by name.
enum class Mood { Calm, Angry };

// Counts the Hit calls it receives, which makes it a visible end point for component references
// and event bindings. Describe registers the method but not the counter, so a template can call
// Hit yet cannot set hits.
class TplTarget : public Component {
public:
    int hits = 0;
    void Hit() { ++hits; }
    static void Describe(TypeInfo<TplTarget>& t) { t.Method("Hit", &TplTarget::Hit); }
};

// Carries one member for each kind of value a template can fill: scalars, an enum, vectors, a
// colour, references to objects and components, and arrays of several element types. A kind added
// to the template reader needs a member here, a line in Describe and a value in the Good fixture
// to be covered.
class TplProbe : public Component {
public:
    int count = 0;
    float speed = 0;
    bool armed = false;
    std::string label;
    Mood mood = Mood::Calm;
    Vec2 size;
    Vec3 spot;
    Color tint;
    Ref<GameObject> door;
    Ref<TplTarget> target;
    std::vector<int> codes;
    std::vector<Ref<GameObject>> lamps;
    std::vector<std::string> words;
    std::vector<bool> switches;
    std::vector<Vec2> points;

    // This counter and the two members after it are left out of Describe, so they hold what the
    // test run did rather than what a template asked for.
    int rings = 0;
    // Starts at -1 because count itself starts at 0: -1 means Awake has not run, 0 that it ran
    // before the fields were set, and 7 that it saw the value from Good.
    int countAtAwake = -1;
    bool doorAtAwake = false;

    void Ring() { ++rings; }
    // Copies what is visible at this moment, so a test can later tell whether fields and
    // references were in place before Awake or filled in afterwards.
    void Awake() override {
        countAtAwake = count;
        doorAtAwake = static_cast<bool>(door);
    }

    // The strings are the keys used in the fixture files, and they come back in messages such as
    // "TplProbe.count". Renaming one breaks both the fixtures and the expected error texts.
    static void Describe(TypeInfo<TplProbe>& t) {
        t.Field("count", &TplProbe::count)
            .Field("speed", &TplProbe::speed)
            .Field("armed", &TplProbe::armed)
            .Field("label", &TplProbe::label)
            .Field("mood", &TplProbe::mood)
            .Field("size", &TplProbe::size)
            .Field("spot", &TplProbe::spot)
            .Field("tint", &TplProbe::tint)
            .Field("door", &TplProbe::door)
            .Field("target", &TplProbe::target)
            .Field("codes", &TplProbe::codes)
            .Field("lamps", &TplProbe::lamps)
            .Field("words", &TplProbe::words)
            .Field("switches", &TplProbe::switches)
            .Field("points", &TplProbe::points)
            .Method("Ring", &TplProbe::Ring);
    }
};

// Each test gets a fresh Engine with its own scene, while the template library is reached through
// a global accessor and outlives the test. Tests that depend on an empty cache therefore call
// ClearCache themselves.
class Templates : public ::testing::Test {
protected:
    // Registration goes into the global registry, so once for the suite is enough. It has to come
    // before the first fixture is loaded, since templates name these types and enum values as
    // text.
    static void SetUpTestSuite() {
        TypeRegistry::Global().Register<TplProbe>("TplProbe");
        TypeRegistry::Global().Register<TplTarget>("TplTarget");
        RegisterEnum<Mood>({{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
    }
    void SetUp() override { lib().SetRoot(LUMI_TEST_DIR "/engine/fixtures/resources"); }
    // Puts the shared library back on the regular resources. Tests that point the root at a
    // temporary folder rely on this, as they delete that folder without resetting the root.
    void TearDown() override { lib().SetRoot(LUMI_RESOURCE_DIR); }

    static TemplateLibrary& lib() { return TemplateLibrary::Get(); }
    Scene& scene() { return engine.scene(); }
    // Counts by visiting, so comparing two calls shows whether a failed build left something in
    // the scene or whether a tree built ahead has entered it.
    size_t ObjectCount() {
        size_t n = 0;
        scene().ForEachObject([&](GameObject*) { ++n; });
        return n;
    }

    Engine engine{EngineConfig{}, nullptr, nullptr};
};

TEST_F(Templates, BrokenOnesAreRejectedWholeWithWhereAndWhy) {
    struct Case {
        const char* file;
        std::vector<const char*> inMessage;  // besides the file name
    };
    // The out-of-range numbers are picked so that a narrowing cast would hide them: 4294967297 is
    // 2^32 + 1 and would become 1, 4294967296 would become 0, a valid Mood, and -2147483649 is one
    // below the smallest int. NameNotString matches its object path without a closing quote,
    // because the name that would end the path is itself the broken value.
    const Case cases[] = {
        {"BadJson", {"bad JSON", "line 3"}},
        {"UnknownType", {"\"Room/Shelf/Box\"", "\"components\"", "NoSuchThing"}},
        {"UnknownField", {"\"Room/Shelf/Box\"", "\"TplProbe.colour\"", "unknown field"}},
        {"UnknownMethod", {"\"Room/Shelf/Box\"", "\"click.click\"", "no method \"Explode\""}},
        {"BindingWithoutItsComponent", {"\"Room/Shelf/Box\"", "\"click.press\"", "no TplTarget on \"/Shelf\""}},
        {"NoSuchPath", {"\"Room/Shelf/Box\"", "\"TplProbe.door\"", "no object at path \"Shelf/Nope\""}},
        {"WrongKind", {"\"Room/Shelf/Box\"", "\"TplProbe.count\"", "expected an integer, got a string"}},
        {"WrongKindInArray", {"\"Room/Shelf/Box\"", "\"TplProbe.codes\"", "element 1"}},
        {"IntOutOfRange", {"\"Room/Shelf/Box\"", "\"TplProbe.count\"", "4294967297 is out of range"}},
        {"NegativeIntOutOfRange", {"\"Room/Shelf/Box\"", "\"TplProbe.count\"", "-2147483649 is out of range"}},
        {"FloatOutOfRange", {"\"Room/Shelf/Box\"", "\"TplProbe.speed\"", "out of range"}},
        {"EnumOutOfRange", {"\"Room/Shelf/Box\"", "\"TplProbe.mood\"", "4294967296 is out of range"}},
        {"WrongKindTransform", {"\"Room/Shelf/Box\"", "\"pos\"", "[x, y, z]"}},
        {"MissingComponent", {"\"Room/Shelf/Box\"", "\"TplProbe.target\"", "\"Shelf\" has no component"}},
        {"MissingSprite", {"\"Room/Shelf/Box\"", "\"sprite.name\"", "no sprite named \"ghost\""}},
        {"NameNotString", {"\"Room/Shelf", "\"name\"", "expected a string"}},
        {"SpriteEnabledNotBool", {"\"Room/Shelf/Box\"", "\"sprite.enabled\"", "true or false"}},
        {"AnimatorBadLength", {"\"Room/Shelf/Box\"", "\"animator\"", "length"}},
        {"AnimatorEventUnknownType", {"\"Room/Shelf/Box\"", "\"animator\"", "state \"Shut\" calls NoSuchThing.Ring", "unknown component type"}},
        {"AnimatorEventUnknownMethod", {"\"Room/Shelf/Box\"", "\"animator\"", "TplTarget has no method \"Explode\""}},
        {"AnimatorEventNotOnObject", {"\"Room/Shelf/Box\"", "\"animator\"", "no TplProbe on this object"}},
        {"MissingInclude", {"\"Room/Shelf/Box\"", "\"template\"", "Frames/Nope.json"}},
        {"EngineMarker", {"\"Room/Shelf/Box\"", "\"TplProbe.__engine\"", "unknown field"}},
        {"BadViewBox", {"\"Room/Shelf/Box\"", "\"sprite.name\"", "sprites/badbox.svg", "viewBox"}},
    };
    for (const auto& c : cases) {
        std::string path = std::string("Broken/") + c.file;
        // Both baselines are taken anew for each case, since the error count keeps rising from one
        // case to the next.
        size_t before = ObjectCount();
        int errors = ErrorCount();
        std::string error;
        EXPECT_EQ(lib().Load(path, &error), nullptr) << c.file;
        EXPECT_NE(error.find(path + ".json"), std::string::npos) << error;
        for (const char* part : c.inMessage) EXPECT_NE(error.find(part), std::string::npos) << c.file << " lacks " << part << ": " << error;
        // Asks for the same broken template a second time, now through Instantiate. The failed
        // Load must not have left anything usable in the cache, and this refusal is logged too,
        // which gives the two errors expected below.
        EXPECT_EQ(lib().Instantiate(path, scene()), nullptr) << c.file;
        EXPECT_EQ(ObjectCount(), before) << c.file << " left objects behind";
        EXPECT_EQ(ErrorCount(), errors + 2) << c.file << ": each rejection is logged";
    }
}

// Compares each component within 1e-5, as transform values may carry float rounding. The label
// tells the calls apart in a failure, because the reported line is the one in here.
void ExpectVec(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// Nesting is bounded before anything recurses over the file: a 10,000-deep one neither overflows the
// stack nor builds a path per level, and is reported like any other broken template.
TEST_F(Templates, ADeeplyNestedOneIsRefusedWithItsPath) {
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("lumi_deep_" + std::to_string(::getpid()));
    fs::create_directories(root);
    std::string deep;
    const int levels = 10000;
    // Opens 10,000 objects and then closes them all, leaving an empty children array at the
    // centre. The result is well-formed JSON, so depth is the one thing to refuse it for.
    for (int i = 0; i < levels; ++i) deep += "{\"name\": \"N\", \"children\": [";
    for (int i = 0; i < levels; ++i) deep += "]}";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Load opens the file.
    std::ofstream(root / "Deep.json") << deep;
    std::string shallow = "{\"name\": \"N\"}";
    // Wraps from the inside out: each pass puts the text so far into a new parent, so 40 passes
    // around the first object give a chain of 41.
    for (int i = 0; i < 40; ++i) shallow = "{\"name\": \"N\", \"children\": [" + shallow + "]}";
    std::ofstream(root / "Shallow.json") << shallow;
    lib().SetRoot(root.string());

    std::string error;
    EXPECT_EQ(lib().Load("Deep", &error), nullptr);
    EXPECT_NE(error.find("Deep.json: object \"N/N/N"), std::string::npos) << error.substr(0, 200);
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error.substr(0, 200);
    // A full path would take about two characters per level, some 20,000 for this file, so staying
    // under 300 shows that the path was cut. The same concern is behind the substr calls, which
    // keep a failing test's output readable.
    EXPECT_LT(error.size(), 300u) << "the error quotes a short path, not every level";
    EXPECT_NE(lib().Load("Shallow", &error), nullptr) << "forty levels are a real room's depth: " << error;
    fs::remove_all(root);
}

// Templates that include each other many times over are refused by what they expand to, long before
// memory runs out, with the template named; a deep one's error quotes a short path.
TEST_F(Templates, OneThatExpandsBeyondItsCapIsRefusedNamingIt) {
    fs::path root = fs::temp_directory_path() / ("lumi_expand_" + std::to_string(::getpid()));
    // Process ids are reused, so a folder left by an earlier run that stopped halfway may have
    // this very name.
    fs::remove_all(root);
    fs::create_directories(root);
    // T7 is the one file without includes: a root and 60 children, 61 objects in all.
    std::string leaf = "{\"name\": \"Leaf\", \"children\": [";
    for (int i = 0; i < 60; ++i) leaf += std::string(i ? "," : "") + "{\"name\": \"n" + std::to_string(i) + "\"}";
    std::ofstream(root / "T7.json") << leaf + "]}";
    // Each file from T6 up to T0 has 12 children that all start from the next template. T6 thus
    // expands to 1 + 12 × 61 = 733 objects, and every step up multiplies that by about 12, which
    // puts T0 above two billion although the eight files are tiny.
    for (int level = 6; level >= 0; --level) {
        std::string t = "{\"name\": \"T\", \"children\": [";
        for (int i = 0; i < 12; ++i)
            t += std::string(i ? "," : "") + "{\"name\": \"c" + std::to_string(i) + "\", \"template\": \"T" + std::to_string(level + 1) + "\"}";
        std::ofstream(root / ("T" + std::to_string(level) + ".json")) << t + "]}";
    }
    lib().SetRoot(root.string());
    std::string error;
    int errors = ErrorCount();
    EXPECT_EQ(lib().Load("T0", &error), nullptr);
    EXPECT_NE(error.find("T0.json"), std::string::npos) << error;
    EXPECT_NE(error.find("more than one template may expand to"), std::string::npos) << error;
    // One Load logs one error, even though the oversized expansion is reached through many nested
    // includes.
    EXPECT_EQ(ErrorCount(), errors + 1);
    EXPECT_NE(lib().Load("T4", &error), nullptr) << "a few thousand objects are fine: " << error;
    fs::remove_all(root);
}

// Whether its tree was built on the spot or ahead (whole, or not yet begun when it was asked for),
// an instance is the same: every field, reference and binding set before Awake.
TEST_F(Templates, AGoodOneSetsEveryKindOfField) {
    // OnTheSpot builds inside Instantiate. AheadWhole runs frames until the prepared tree is
    // complete. AheadNotBegun compiles the template but runs no frame, so the tree is still
    // waiting when it is asked for.
    enum class Built { OnTheSpot, AheadWhole, AheadNotBegun };
    for (Built how : {Built::OnTheSpot, Built::AheadWhole, Built::AheadNotBegun}) {
        SCOPED_TRACE(static_cast<int>(how));
        // Drops the compiled template and any tree left from the previous pass, so each way of
        // building starts from nothing.
        lib().ClearCache();
        // Earlier passes leave their rooms in the scene and their trees in the counter, so both
        // are compared with the values at the start of this pass.
        size_t taken = lib().TakenFromAhead(), objects = ObjectCount();
        if (how != Built::OnTheSpot) {
            lib().Prepare("Good");
            // Finishes the reading and compiling but not the building, which is left to the
            // frames. That is why BuildingAhead is still true in the pass that runs none.
            lib().FinishPreparing();
            // The limit of 60 frames turns a build that never ends into a failed check below
            // instead of a hang.
            for (int i = 0; i < 60 && how == Built::AheadWhole && lib().BuildingAhead(); ++i) engine.Frame(Time::kFixedStep);
            EXPECT_EQ(lib().BuildingAhead(), how == Built::AheadNotBegun);
            EXPECT_EQ(ObjectCount(), objects) << "a tree built ahead is in no scene";
        }
        auto t = lib().Load("Good");
        ASSERT_TRUE(t);
        EXPECT_EQ(lib().Load("Good"), t) << "cached";
        GameObject* room = lib().Instantiate(*t, scene());
        ASSERT_TRUE(room);
        auto* probe = room->GetComponent<TplProbe>();
        ASSERT_TRUE(probe);
        GameObject* door = room->Find("Door");
        // Shelf is inactive, as checked further down, so this lookup also shows that Find goes
        // through inactive objects.
        GameObject* box = room->Find("Shelf/Box");

        EXPECT_EQ(probe->count, 7);
        EXPECT_FLOAT_EQ(probe->speed, 2.5f);
        EXPECT_TRUE(probe->armed);
        EXPECT_EQ(probe->label, "hello");
        EXPECT_EQ(probe->mood, Mood::Angry);
        EXPECT_EQ(probe->size, Vec2(1, 2));
        EXPECT_EQ(probe->spot, Vec3(1, 2, 3));
        // Colour channels are bytes divided by 255: 0x33 is 51 and gives 0.2, 0x99 is 153 and
        // gives 0.6.
        EXPECT_NEAR(probe->tint.r, 0x33 / 255.0f, 1e-6f);
        EXPECT_NEAR(probe->tint.b, 0x99 / 255.0f, 1e-6f);
        EXPECT_EQ(probe->door.Get(), door);
        EXPECT_EQ(probe->target.Get(), box->GetComponent<TplTarget>());
        EXPECT_EQ(probe->codes, (std::vector<int>{4, 2}));
        ASSERT_EQ(probe->lamps.size(), 2u);
        EXPECT_EQ(probe->lamps[1].Get(), room->Find("Lamps/L2"));
        EXPECT_EQ(probe->words, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(probe->switches, (std::vector<bool>{true, false}));
        EXPECT_EQ(probe->points, (std::vector<Vec2>{{0, 1}, {2, 3}}));
        EXPECT_EQ(probe->countAtAwake, 7) << "fields are set before Awake";
        EXPECT_TRUE(probe->doorAtAwake);

        EXPECT_EQ(room->tag(), "Room");
        ExpectVec(door->transform().localPosition(), {1, 2, 0}, "pos");
        EXPECT_NEAR(door->transform().localEulerAngles().z, 30, 1e-4f);
        ExpectVec(door->transform().localScale(), {2, 2, 1}, "scale");
        EXPECT_FALSE(room->Find("Shelf")->activeSelf());

        auto* sprite = door->GetComponent<SpriteRenderer>();
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->sprite, "lamp");
        EXPECT_EQ(sprite->sortingOrder, 3);
        EXPECT_NEAR(sprite->color.a, 0x80 / 255.0f, 1e-6f);
        EXPECT_EQ(sprite->size, Vec2(2, 1)) << "the drawing's own size, from its viewBox";
        auto* collider = door->GetComponent<Collider2D>();
        ASSERT_TRUE(collider);
        EXPECT_EQ(collider->size, Vec2(2, 1)) << "\"box\": \"sprite\"";
        bool ownFolderFirst = false;
        // Compares the end of each path, since the front depends on where the fixtures lie on the
        // machine.
        for (auto& f : t->SpriteFiles()) ownFolderFirst |= f.ends_with("sprites/Good/badge.svg");
        EXPECT_TRUE(ownFolderFirst);

        auto* item = door->GetComponent<Clickable>();
        ASSERT_TRUE(item);
        // Raises the two binding lists directly, with no pointer or frame involved. Together they
        // must reach Ring once and Hit once.
        Input::RaiseBindings(item->clickBindings);
        Input::RaiseBindings(item->pressBindings);
        EXPECT_EQ(probe->rings, 1);
        EXPECT_EQ(box->GetComponent<TplTarget>()->hits, 1) << "bindings reach components of inactive objects";
        // A tree that was requested but not yet begun counts as taken from ahead just like a
        // finished one; building on the spot leaves the counter alone.
        EXPECT_EQ(lib().TakenFromAhead(), taken + (how == Built::OnTheSpot ? 0 : 1));
    }
}

// Compiling and building ahead leave alone the frames right after an instantiation (they carry its
// arrival) and take turns; building keeps one tree per template and only the newest two (one never
// taken gives way), is asked for again once taken, and goes with the cache.
TEST_F(Templates, TreesBuiltAheadSpareTheFramesAfterABuildAndAreFewAndReplaced) {
    lib().ClearCache();
    // This build starts the quiet frames checked below, and its template differs from the prepared
    // one so that Good stays uncompiled.
    ASSERT_TRUE(lib().Instantiate("Nested", scene()));
    lib().Prepare("Good");
    // The repeated request is deliberate: two calls must still yield a single tree, as the counter
    // shows after the two instantiations.
    lib().Prepare("Good");
    // With the file reads done, a template still not compiled in the next frames was held back on
    // purpose and not by a slow worker.
    lib().WaitForReads();
    for (int i = 0; i < 3; ++i) {
        engine.Frame(Time::kFixedStep);
        EXPECT_FALSE(lib().IsCompiled("Good")) << "frame " << i + 1 << " after a build";
    }
    // A slow machine may take a few frames of its budget for each; the order holds.
    for (int i = 0; i < 60 && !lib().IsCompiled("Good"); ++i) engine.Frame(Time::kFixedStep);
    EXPECT_TRUE(lib().IsCompiled("Good"));
    EXPECT_TRUE(lib().BuildingAhead()) << "not in the frame that compiled";
    for (int i = 0; i < 60 && lib().BuildingAhead(); ++i) engine.Frame(Time::kFixedStep);
    EXPECT_FALSE(lib().BuildingAhead());
    size_t taken = lib().TakenFromAhead();
    ASSERT_TRUE(lib().Instantiate("Good", scene()));
    ASSERT_TRUE(lib().Instantiate("Good", scene()));
    EXPECT_EQ(lib().TakenFromAhead(), taken + 1) << "one tree for two asks";

    lib().Prepare("Good");  // compiled already: straight to building
    lib().Prepare("Nested");
    // The third request exceeds the two trees kept, so Good, the oldest, is dropped. Instantiating
    // it below still works but is built on the spot, leaving the counter at taken + 1, while
    // Nested raises it to taken + 2.
    lib().Prepare("scenes/Plain");
    lib().FinishPreparing();
    EXPECT_TRUE(lib().BuildingAhead());
    ASSERT_TRUE(lib().Instantiate("Good", scene()));
    EXPECT_EQ(lib().TakenFromAhead(), taken + 1) << "the oldest gave way";
    ASSERT_TRUE(lib().Instantiate("Nested", scene()));
    EXPECT_EQ(lib().TakenFromAhead(), taken + 2);
    lib().ClearCache();
    EXPECT_FALSE(lib().BuildingAhead()) << "scenes/Plain went with the cache";
}

// References must resolve inside the instance that holds them. The test then changes the first
// tree and raises a binding in the second, so shared arrays, transforms or binding targets would
// show up in the other one.
TEST_F(Templates, EachInstanceIsItsOwnTree) {
    GameObject* a = lib().Instantiate("Good", scene());
    GameObject* b = lib().Instantiate("Good", scene());
    ASSERT_TRUE(a && b);
    auto* pa = a->GetComponent<TplProbe>();
    auto* pb = b->GetComponent<TplProbe>();
    EXPECT_EQ(pa->door.Get(), a->Find("Door"));
    EXPECT_EQ(pb->door.Get(), b->Find("Door"));
    EXPECT_EQ(pb->target.Get(), b->Find("Shelf/Box")->GetComponent<TplTarget>());
    pa->codes.push_back(9);
    a->Find("Door")->transform().SetLocalPosition({5, 5, 5});
    EXPECT_EQ(pb->codes, (std::vector<int>{4, 2}));
    ExpectVec(b->Find("Door")->transform().localPosition(), {1, 2, 0}, "second door");
    Input::RaiseBindings(b->Find("Door")->GetComponent<Clickable>()->clickBindings);
    EXPECT_EQ(pa->rings, 0);
    EXPECT_EQ(pb->rings, 1);
}

TEST_F(Templates, AnIncludedTemplateIsMergedWithItsOverrides) {
    GameObject* room = lib().Instantiate("Nested", scene());
    ASSERT_TRUE(room);
    EXPECT_EQ(room->name(), "Room7");
    std::vector<std::string> names;
    for (GameObject* c : room->Children()) names.push_back(c->name());
    // The order is part of the contract: children that come from the included frame stand first,
    // and the ones the including template adds follow.
    EXPECT_EQ(names, (std::vector<std::string>{"Lamp", "Door", "Extra", "Inner"}));

    GameObject* lamp = room->Find("Lamp");
    ExpectVec(lamp->transform().localPosition(), {1, 2, 0}, "overridden pos");
    ASSERT_TRUE(lamp->GetComponent<SpriteRenderer>()) << "kept from the frame";
    EXPECT_EQ(lamp->GetComponents<TplProbe>().size(), 1u) << "merged by type, not added";
    EXPECT_EQ(lamp->GetComponent<TplProbe>()->count, 5);
    EXPECT_EQ(lamp->GetComponent<TplProbe>()->label, "base");
    ExpectVec(room->Find("Door")->transform().localPosition(), {0, 1, 0}, "door from the frame");

    GameObject* inner = room->Find("Inner");
    ExpectVec(inner->transform().localPosition(), {0, -2, 0}, "inner pos");
    ASSERT_TRUE(room->Find("Inner/Lamp"));
    // Inner has a Lamp of its own whose count is 1, while the outer Lamp has 5, so an override
    // applies to one use of the frame and does not leak into another.
    EXPECT_EQ(room->Find("Inner/Lamp")->GetComponent<TplProbe>()->count, 1);
}

TEST_F(Templates, LoadAsyncCompletesOnALaterFrame) {
    auto good = lib().LoadAsync("Good");
    auto bad = lib().LoadAsync("Broken/WrongKind");
    // Even a template already in the cache must not complete inside the call, so callers can rely
    // on at least one frame passing.
    EXPECT_FALSE(good->done);
    EXPECT_EQ(good->progress, 0);
    std::vector<float> progress;
    for (int i = 0; i < 5 && !good->done; ++i) {
        engine.Frame(Time::kFixedStep);
        progress.push_back(good->progress);
    }
    // Exactly two frames are expected, 0.9 and then 1.0. The loop allows five, so a slower load
    // shows up as a longer list rather than an endless wait.
    EXPECT_EQ(progress, (std::vector<float>{0.9f, 1.0f}));
    // Both ways of loading share one cache, so the results are the same pointer and not merely
    // equal templates.
    EXPECT_EQ(good->result, lib().Load("Good"));
    EXPECT_TRUE(bad->done);
    EXPECT_EQ(bad->result, nullptr);
    EXPECT_NE(bad->error.find("TplProbe.count"), std::string::npos) << bad->error;
}

// A scene loaded in the background arrives on the frames it always did, its template and the ones it
// starts with compiled from what the worker read: no frame reads a file. A scene that cannot be built
// still ends its load, its error logged.
TEST_F(Templates, ASceneLoadReadsItsTemplatesAheadAndKeepsItsFrames) {
    // Without this, templates compiled by earlier tests could satisfy the load and the check for
    // work done on the spot would prove nothing.
    lib().ClearCache();
    engine.RegisterScene(5, "scenes/Plain", {"Nested", "Good"});
    engine.RegisterScene(6, "Broken/UnknownField");
    for (int index : {5, 6}) {
        // Taken before the load starts, so an unchanged count afterwards means that none of the
        // scene's templates had to be compiled at the moment of use.
        size_t read = lib().CompiledOnTheSpot();
        auto load = engine.LoadSceneAsync(index);
        lib().WaitForReads();  // a phone's frames leave the worker this time; these come back to back
        std::vector<float> progress;
        while (!load->done && progress.size() < 10) {
            engine.Frame(Time::kFixedStep);
            progress.push_back(load->progress);
        }
        EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.6f, 1.0f})) << index;
        engine.Frame(Time::kFixedStep);
        // Holds for scene 6 as well: its template is rejected, yet the engine still moves on to
        // that index.
        EXPECT_EQ(engine.sceneIndex(), index);
        if (index == 5) {
            EXPECT_EQ(lib().CompiledOnTheSpot(), read);
            for (const char* path : {"scenes/Plain", "Nested", "Good"}) EXPECT_TRUE(lib().IsCompiled(path)) << path;
            EXPECT_TRUE(scene().FindByName("Door"));
        } else {
            EXPECT_FALSE(lib().IsCompiled("Broken/UnknownField"));
        }
    }
}

// A template prepared ahead is compiled by a later frame from what the worker read: once it is in, the
// files can be gone and instantiating it still builds the whole tree, drawings sized. A broken one is
// left for Load to report in full; one prepared under another root is dropped.
TEST_F(Templates, APreparedTemplateCompilesAheadAndNeedsNoFileWhenBuilt) {
    fs::path root = fs::temp_directory_path() / ("lumi_prepare_" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Works on a copy because the test deletes the files halfway through.
    fs::copy(LUMI_TEST_DIR "/engine/fixtures/resources", root, fs::copy_options::recursive);
    lib().SetRoot(root.string());
    // Reads the drawing's size while the file exists, as the value to compare with later. The
    // cache is then cleared so that this lookup cannot be what answers the second one.
    Vec2 lamp = lib().SpriteSize("Good", "lamp");
    lib().ClearCache();

    lib().Prepare("Nested");
    lib().Prepare("Good");
    lib().Prepare("Broken/UnknownField");
    EXPECT_EQ(lib().PreparingCount(), 3u);
    lib().FinishPreparing();
    // The broken template leaves the queue as well, so a failure cannot keep FinishPreparing
    // waiting.
    EXPECT_EQ(lib().PreparingCount(), 0u);
    EXPECT_TRUE(lib().IsCompiled("Nested"));
    EXPECT_TRUE(lib().IsCompiled("Good"));
    EXPECT_FALSE(lib().IsCompiled("Broken/UnknownField"));
    std::string error;
    EXPECT_EQ(lib().Load("Broken/UnknownField", &error), nullptr);
    EXPECT_NE(error.find("TplProbe.colour"), std::string::npos) << error;

    // From here on nothing can be read from this root, so whatever is built below comes from
    // memory.
    fs::remove_all(root);
    GameObject* room = lib().Instantiate("Nested", scene());
    ASSERT_TRUE(room);
    EXPECT_TRUE(room->Find("Inner/Lamp"));
    EXPECT_TRUE(lib().Instantiate("Good", scene()));
    EXPECT_EQ(lib().SpriteSize("Good", "lamp").x, lamp.x) << "the drawing's size came with the template";
    // Guards the comparison above, which would also pass if both sizes were zero.
    EXPECT_GT(lamp.x, 0);

    lib().SetRoot(LUMI_TEST_DIR "/engine/fixtures/resources");
    lib().Prepare("Good");
    // Switches the root while Good is still being prepared. What was read belongs to the previous
    // root, so finishing must discard it rather than store it under the same name for the new one.
    lib().SetRoot(root.string());
    lib().FinishPreparing();
    EXPECT_FALSE(lib().IsCompiled("Good")) << "prepared under the root before";
}

}  // namespace
}  // namespace lumi
