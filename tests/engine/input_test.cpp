// Input through the engine's injected touches (y-down pixels, as the platform gives them): which
// collider a tap reaches, the event sequences of tap, drag, release elsewhere and two fingers, and the
// cameras' screen/world round trips.
#include <gtest/gtest.h>

#include "tests/engine/event_trail.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/rect_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"

namespace lumi {
namespace {

using test::Events;
using test::Joined;

// Writes each pointer callback to the shared trail under its object's name. It sits beside a
// Clickable that logs there too, so one string shows how the two sets of events interleave.
class Watcher : public Component, public PointerHandler {
public:
    void OnPointerDown(const PointerEvent&) override { Note("pointerDown"); }
    void OnPointerUp(const PointerEvent&) override { Note("pointerUp"); }
    void OnPointerClick(const PointerEvent&) override { Note("pointerClick"); }
    void OnBeginDrag(const PointerEvent&) override { Note("beginDrag"); }
    void OnDrag(const PointerEvent& e) override {
        // The delta is in pixels with y up, so a finger moving down the screen gives a negative
        // number. The cast drops any fraction.
        Note("drag(" + std::to_string(static_cast<int>(e.delta.x)) + "," + std::to_string(static_cast<int>(e.delta.y)) + ")");
    }
    void OnEndDrag(const PointerEvent&) override { Note("endDrag"); }

private:
    void Note(const std::string& what) { Events().push_back(name() + "." + what); }
};

// A scene with an empty canvas, helpers to place buttons and fingers to press them. The world
// camera shows 10 units over 960 pixels at z 0, so one unit there is 96 pixels, the figure behind
// the drag numbers below.
struct Screen {
    Engine engine{EngineConfig{}, nullptr, nullptr};
    GameObject* canvas;

    Screen() {
        // The trail is a static list shared by the whole program, so each new screen starts by
        // emptying what an earlier one left.
        Events().clear();
        canvas = engine.scene().CreateObject("Canvas");
        canvas->isUiRoot = true;
    }

    // A 1x1 clickable box that logs its item events, with a pointer handler beside it.
    GameObject* Button(const char* name, Vec3 pos, bool ui = false, int order = 0) {
        // A UI button hangs under the canvas, and its position is then local to it; a world button
        // has no parent.
        GameObject* o = engine.scene().CreateObject(name, ui ? canvas : nullptr);
        o->transform().SetLocalPosition(pos);
        o->AddComponent<Collider2D>();
        o->AddComponent<SpriteRenderer>()->sortingOrder = order;
        auto* item = o->AddComponent<Clickable>();
        // Each callback keeps its own copy of the name, so it does not depend on how long the
        // caller's characters live.
        std::string n = name;
        item->OnDown.Add(this, [n] { Events().push_back(n + ".down"); });
        item->OnUp.Add(this, [n] { Events().push_back(n + ".up"); });
        item->OnRelease.Add(this, [n] { Events().push_back(n + ".release"); });
        item->OnClick.Add(this, [n] { Events().push_back(n + ".click"); });
        o->AddComponent<Watcher>();
        return o;
    }

    // Where a world point shows, in the platform's y-down pixels.
    Vec2 Pixel(Vec3 world, bool ui = false) {
        // The camera measures y from the bottom and touches from the top. World (0, -4, 0) is 96
        // pixels up from the bottom, so it becomes 864 here.
        Camera& cam = ui ? engine.uiCamera() : engine.worldCamera();
        Vec3 s = cam.WorldToScreenPoint(world);
        return {s.x, cam.pixelHeight() - s.y};
    }

    // Finds the first touch with this id, or null if there is none. The pointer leads into the
    // touch list, so it holds only until the list next changes.
    RawTouch* Finger(int id) {
        for (auto& t : engine.injected().touches)
            if (t.id == id) return &t;
        return nullptr;
    }
    void Down(int id, Vec2 px) { engine.injected().touches.push_back({id, px.x, px.y, true}); }
    // The finger must already be in the list, as the lookup is not checked; the same goes for
    // Up().
    void Move(int id, Vec2 px) {
        Finger(id)->x = px.x;
        Finger(id)->y = px.y;
    }
    // Marks the touch as lifted but leaves it in the list, so the next frame can see the release.
    void Up(int id) { Finger(id)->down = false; }
    // The bar closes the frame in the trail, so expected strings show which events came together
    // and which frames had none.
    void Frame() {
        engine.Frame(Time::kFixedStep);
        Events().push_back("|");
    }
    // Press and release fall in separate frames, so a tap leaves two bars in the trail.
    void Tap(Vec2 px) {
        Down(1, px);
        Frame();
        Up(1);
        Frame();
    }
};

// Each case builds its own scene, taps the centre of the screen once and names the one button that
// may click. The losing button covers the centre too, or is in front, unless the case moves it
// away.
TEST(HitTest, ATapReachesTheTopmostLiveCollider) {
    struct Case {
        const char* name;
        std::function<void(Screen&)> build;  // "A" and "B" both cover the screen centre
        const char* clicked;
    };
    const Case cases[] = {
        {"nearer wins", [](Screen& s) { s.Button("A", {0, 0, 0}); s.Button("B", {0, 0, -1}); }, "B.click"},
        {"nearer wins whatever the order",
         [](Screen& s) { s.Button("B", {0, 0, -1}, false, 0); s.Button("A", {0, 0, 0}, false, 9); }, "B.click"},
        {"same depth: higher sorting order wins",
         [](Screen& s) { s.Button("B", {0, 0, 0}, false, 5); s.Button("A", {0, 0, 0}, false, 1); }, "B.click"},
        {"same depth and order: the later one, as drawn",
         [](Screen& s) { s.Button("A", {0, 0, 0}); s.Button("B", {0, 0, 0}); }, "B.click"},
        {"UI before world", [](Screen& s) { s.Button("A", {0, 0, -5}); s.Button("B", {0, 0, 3}, true); }, "B.click"},
        {"disabled collider skipped",
         [](Screen& s) {
             // The button that is switched off is the nearer one, so it would win if its collider
             // still counted.
             s.Button("A", {0, 0, 0});
             s.Button("B", {0, 0, -1})->GetComponent<Collider2D>()->SetEnabled(false);
         },
         "A.click"},
        {"inactive object skipped",
         [](Screen& s) {
             s.Button("A", {0, 0, 0});
             s.Button("B", {0, 0, -1})->SetActive(false);
         },
         "A.click"},
        {"canvas group that does not block raycasts skipped",
         [](Screen& s) {
             s.Button("A", {0, 0, 0});
             GameObject* b = s.Button("B", {0, 0, -1});
             GameObject* group = s.engine.scene().CreateObject("Group");
             // The setting sits on the parent and not on the button, so the hit test has to look
             // up the tree to find it.
             group->AddComponent<CanvasGroup>()->blocksRaycasts = false;
             b->SetParent(group);
         },
         "A.click"},
        {"polygon moved away by its offset",
         [](Screen& s) {
             s.Button("A", {0, 0, 0});
             auto* c = s.Button("B", {0, 0, -1})->GetComponent<Collider2D>();
             c->shape = ColliderShape::Polygon;
             c->points = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
             // The object stays at the centre, but its outline now spans x 2.5 to 3.5, so the tap
             // misses it. An offset ignored for polygons would give the click to B.
             c->offset = {3, 0};
         },
         "A.click"},
        {"outside the clip of a mask above it skipped",
         [](Screen& s) {
             s.Button("A", {0, 0, 0});
             GameObject* view = s.engine.scene().CreateObject("View");
             view->transform().SetLocalPosition({0, 2, -1});
             view->AddComponent<RectMask>()->size = {4, 2};  // spans y 1..3: the centre lies below it
             // B ends up at world y 0.5 and, once stretched by 4, spans y -1.5 to 2.5. It covers
             // the centre and is nearer, so only the clip, which starts at y 1, keeps the tap from
             // it.
             s.Button("B", {0, -1.5f, 0})->SetParent(view, false);
             view->GetChild(0)->transform().SetLocalScale({1, 4, 1});  // reaches the centre, under no mask
         },
         "A.click"},
        {"inside the clip of a mask above it",
         [](Screen& s) {
             s.Button("A", {0, 0, 0});
             GameObject* view = s.engine.scene().CreateObject("View");
             view->transform().SetLocalPosition({0, 0, -1});
             // Here the clip spans y -1 to 1 and takes in the centre, so the nearer B wins as
             // usual.
             view->AddComponent<RectMask>()->size = {4, 2};
             s.Button("B", {0, 0, 0})->SetParent(view, false);
         },
         "B.click"},
        {"shrunk to nothing (a bubble put away by scaling it to 0) skipped",
         [](Screen& s) {
             s.Button("A", {3, 0, 0});  // away from the tap: only B could take it
             // A scale of 0 cannot be divided out to bring the tap into the box's own space, so a
             // collider this flat has to be ruled out, not measured.
             s.Button("B", {3, 0, -1})->transform().SetLocalScale({0, 0, 1});
             s.Button("C", {0, 0, 0});
         },
         "C.click"},
        {"rotated and scaled box",
         [](Screen& s) {
             s.Button("A", {0, 0, 0});
             // Unturned, B spans x 0.7 to 1.7 and misses the centre. Turned by 90 degrees, its
             // stretched height of 4 lies along x and spans -0.8 to 3.2.
             GameObject* b = s.Button("B", {1.2f, 0, -1});  // out of reach until turned and stretched
             b->transform().SetLocalEulerAngles({0, 0, 90});
             b->transform().SetLocalScale({1, 4, 1});
         },
         "B.click"},
    };
    for (const auto& c : cases) {
        Screen s;
        c.build(s);
        s.Tap(s.Pixel({0, 0, 0}));
        std::string clicks;
        // The clicks are joined with nothing between them, so a second button clicking as well
        // makes the string differ and fails the case.
        for (auto& e : Events())
            if (e.ends_with(".click")) clicks += e;
        EXPECT_EQ(clicks, c.clicked) << c.name;
    }
}

// The item pressed first keeps the finger until it lifts, so the drag and the release go to A even
// over B, and B hears nothing. Without up and click, the trail shows that those two need the
// finger to lift over the item itself.
TEST(PointerEvents, ReleasedElsewhereGivesPressAndReleaseButNoClick) {
    struct Case {
        const char* name;
        Vec3 releaseAt;
    };
    for (const Case& c : {Case{"over nothing", {0, -4, 0}}, Case{"over another item", {2, 0, 0}}}) {
        Screen s;
        s.Button("A", {0, 0, 0});
        s.Button("B", {2, 0, 0});
        s.Down(1, s.Pixel({0, 0, 0}));
        s.Frame();
        s.Move(1, s.Pixel(c.releaseAt));
        s.Frame();
        s.Up(1);
        s.Frame();
        // 4 units down are 384 pixels and 2 units across are 192. The whole move happens in one
        // frame, so the drag begins and reports it together.
        std::string moved = c.releaseAt.y < 0 ? "A.drag(0,-384)" : "A.drag(192,0)";
        EXPECT_EQ(Joined(), "A.down A.pointerDown | A.beginDrag " + moved + " | A.release A.pointerUp A.endDrag |") << c.name;
    }
}

// A room switch shuts the gate: new fingers reach nothing, one already down still lets go and clicks.
TEST(PointerEvents, ClosedPressGateStopsNewFingersOnly) {
    Screen s;
    s.Button("A", {0, 0, 0});
    s.Down(1, s.Pixel({0, 0, 0}));
    s.Frame();
    Input::Get().SetPressesEnabled(false);
    // The second finger lands on A while the first still holds it, yet leaves the frame empty in
    // the trail.
    s.Down(2, s.Pixel({0, 0, 0}));
    s.Frame();
    s.Up(1);
    s.Up(2);
    s.Frame();
    // A full tap with the gate shut adds just its two bars. The same tap after the gate opens
    // gives the usual sequence.
    s.Tap(s.Pixel({0, 0, 0}));
    Input::Get().SetPressesEnabled(true);
    s.Tap(s.Pixel({0, 0, 0}));
    EXPECT_EQ(Joined(), "A.down A.pointerDown | | A.up A.release A.click A.pointerUp A.pointerClick | | | "
                        "A.down A.pointerDown | A.up A.release A.click A.pointerUp A.pointerClick |");
}

TEST(PointerEvents, TapAndDragSequences) {
    Screen s;
    GameObject* a = s.Button("A", {0, 0, 0});
    a->AddComponent<DragItem>();
    // Pressing 0.1 units off the centre gives the drag a grab offset to keep; a press in the
    // middle could not show it.
    Vec2 start = s.Pixel({0.1f, 0, 0});
    s.Tap(start);
    EXPECT_EQ(Joined(), "A.down A.pointerDown | A.up A.release A.click A.pointerUp A.pointerClick |");

    Events().clear();
    s.Down(1, start);
    s.Frame();
    s.Move(1, start + Vec2{3, 0});  // under the drag threshold
    s.Frame();
    // The first drag reports the 20 pixels since the previous frame, not the 23 since the press,
    // so the 3 moved under the threshold are not in its delta.
    s.Move(1, start + Vec2{23, 0});
    s.Frame();
    s.Move(1, start + Vec2{43, -10});  // y down on screen is y up in the world
    s.Frame();
    // The item has moved by the finger's full 43 pixels, including those under the threshold. Had
    // it jumped to centre on the finger, x would be 0.1 more.
    EXPECT_NEAR(a->transform().position().x, 43 / 96.0f, 1e-3f) << "the drag item kept its grab offset";
    EXPECT_NEAR(a->transform().position().y, 10 / 96.0f, 1e-3f);
    EXPECT_TRUE(a->GetComponent<Clickable>()->isPressed());
    s.Up(1);
    s.Frame();
    EXPECT_FALSE(a->GetComponent<Clickable>()->isPressed());
    // The item followed the finger, so the release is over it and the Clickable still clicks. The
    // pointer handler gets endDrag in place of pointerClick.
    EXPECT_EQ(Joined(),
              "A.down A.pointerDown | | A.beginDrag A.drag(20,0) | A.drag(20,10) | "
              "A.up A.release A.click A.pointerUp A.endDrag |");
}

// The platform reports a press and release that both fall between two frames as a release only, and
// a finger lifted and put down again within a frame as a release followed by a press.
TEST(PointerEvents, PressesShorterThanAFrameStillCount) {
    Screen s;
    s.Button("A", {0, 0, 0});
    Vec2 at = s.Pixel({0, 0, 0});
    // This touch is never seen down. The press is reported in the first frame and the release held
    // over to the second, so the trail matches an ordinary tap.
    s.engine.injected().touches.push_back({1, at.x, at.y, false});
    s.Frame();
    s.Frame();
    EXPECT_EQ(Joined(), "A.down A.pointerDown | A.up A.release A.click A.pointerUp A.pointerClick |");

    Events().clear();
    s.Down(1, at);
    s.Frame();
    // Both entries have the same id, and their order tells the story: the old press ends first,
    // then the new one starts. Both land in one frame, and the new press lasts until the next.
    s.engine.injected().touches = {{1, at.x, at.y, false}, {1, at.x, at.y, true}};
    s.Frame();
    s.Up(1);
    s.Frame();
    EXPECT_EQ(Joined(),
              "A.down A.pointerDown | A.up A.release A.click A.pointerUp A.pointerClick A.down A.pointerDown | "
              "A.up A.release A.click A.pointerUp A.pointerClick |");
}

// Each finger holds its own item: lifting the first clicks A and leaves B pressed. Within a frame,
// events follow the order in which the fingers were put down.
TEST(PointerEvents, TwoFingersOnTwoItems) {
    Screen s;
    GameObject* a = s.Button("A", {-1.5f, 0, 0});
    GameObject* b = s.Button("B", {1.5f, 0, 0});
    s.Down(1, s.Pixel({-1.5f, 0, 0}));
    s.Down(2, s.Pixel({1.5f, 0, 0}));
    s.Frame();
    EXPECT_EQ(Input::Get().touchCount(), 2);
    EXPECT_TRUE(a->GetComponent<Clickable>()->isPressed());
    EXPECT_TRUE(b->GetComponent<Clickable>()->isPressed());
    s.Up(1);
    s.Frame();
    EXPECT_FALSE(a->GetComponent<Clickable>()->isPressed());
    EXPECT_TRUE(b->GetComponent<Clickable>()->isPressed());
    s.Up(2);
    s.Frame();
    // The last bar belongs to the frame that lifted the second finger; the count is then read
    // before and after one more frame.
    EXPECT_EQ(Joined(),
              "A.down A.pointerDown B.down B.pointerDown | "
              "A.up A.release A.click A.pointerUp A.pointerClick | "
              "B.up B.release B.click B.pointerUp B.pointerClick |");
    EXPECT_EQ(Input::Get().touchCount(), 1) << "a lifted finger shows once, as ended";
    s.Frame();
    EXPECT_EQ(Input::Get().touchCount(), 0);
}

// At 960 pixels high, 5 units up from the centre reach the top edge, so a unit is 96 pixels at z
// 0, and 2.8125 units across make 270, the right edge.
TEST(Cameras, ScreenAndWorldRoundTrip) {
    // The first camera has perspective and the second is orthographic, so the UI point at z 7
    // still reaches the top edge.
    Camera world(false), ui(true);
    for (Camera* c : {&world, &ui}) c->SetScreenSize(540, 960);
    struct Case {
        Camera* camera;
        Vec3 point;
        Vec2 screen;  // y up; {-1, -1} when only the round trip is checked
    };
    const Case cases[] = {
        {&world, {0, 0, 0}, {270, 480}},
        {&world, {0, 5, 0}, {270, 960}},
        {&world, {2.8125f, 0, 0}, {540, 480}},
        {&world, {0, 5, 10}, {270, 720}},  // twice as far, half the size
        {&world, {1.5f, -2, 0}, {-1, -1}},
        {&world, {3, 4, 50}, {-1, -1}},
        {&world, {-2, 1, -5}, {-1, -1}},
        {&ui, {0, 5, 7}, {270, 960}},
        {&ui, {2, -3, 0}, {-1, -1}},
    };
    for (const auto& c : cases) {
        Vec3 s = c.camera->WorldToScreenPoint(c.point);
        std::string what = std::string(c.camera->orthographic() ? "ui " : "world ") + std::to_string(c.point.x) + "," +
                           std::to_string(c.point.y) + "," + std::to_string(c.point.z);
        // A negative x marks a point with no worked-out screen position.
        if (c.screen.x >= 0) {
            EXPECT_NEAR(s.x, c.screen.x, 1e-3f) << what;
            EXPECT_NEAR(s.y, c.screen.y, 1e-3f) << what;
        }
        // The screen point goes back in whole, since its z carries the depth needed to recover the
        // world z as well as x and y.
        Vec3 back = c.camera->ScreenToWorldPoint(s);
        EXPECT_NEAR(back.x, c.point.x, 1e-4f) << what;
        EXPECT_NEAR(back.y, c.point.y, 1e-4f) << what;
        EXPECT_NEAR(back.z, c.point.z, 1e-4f) << what;
    }
}

}  // namespace
}  // namespace lumi
