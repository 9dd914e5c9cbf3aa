#pragma once
// A bare engine scene (no game manager) with objects that take injected touches through the real hit
// tests and the UI event system, for testing the game's input components one at a time.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/time/time.h"
#include "game/game_setup.h"

namespace lumi::test {

// A data folder of this process and test alone: tests run side by side, and a game locks its folder.
inline std::string TestDataDir(const std::string& stem) {
    return (std::filesystem::temp_directory_path() /
            (stem + "_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
        .string();
}

class TouchScene : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineConfig config;
        config.dataDir = TestDataDir("lumi_touch_scene");
        config.drawEveryFrame = false;
        engine_ = std::make_unique<Engine>(config, nullptr, nullptr);
    }

    // An object with a collider (and a clickable, as room items have) carrying the component under test.
    template <class T>
    T* Make(Vec3 at, Vec2 size = {1, 1}) {
        GameObject* o = engine_->scene().CreateObject("Member");
        o->transform().SetLocalPosition(at);
        o->AddComponent<Collider2D>()->size = size;
        o->AddComponent<Clickable>();
        T* member = o->AddComponent<T>();
        Frames(1);
        return member;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame(Time::kFixedStep);
    }
    // Screen pixels (y down, as the platform reports them) of a world point.
    Vec2 Pixel(Vec3 world) const {
        const Camera& cam = engine_->worldCamera();
        Vec3 s = cam.WorldToScreenPoint(world);
        return {s.x, cam.pixelHeight() - s.y};
    }
    void Touch(Vec2 at, bool down) {
        auto& ts = engine_->injected().touches;
        ts.clear();
        ts.push_back({.id = 1, .x = at.x, .y = at.y, .down = down});
        Frames(1);
        if (!down) ts.clear();
    }
    // Presses at `from`, moves the finger by (dx, dy) pixels (y down) in steps and keeps it down.
    Vec2 PressAndMoveFrom(Vec2 from, Vec2 by, int steps = 10) {
        Touch(from, true);
        Vec2 at = from;
        for (int i = 1; i <= steps; ++i) {
            at = {from.x + by.x * i / steps, from.y + by.y * i / steps};
            Touch(at, true);
        }
        return at;
    }
    Vec2 PressAndMove(GameObject* o, Vec2 by, int steps = 10) {
        return PressAndMoveFrom(Pixel(o->transform().position()), by, steps);
    }
    // A whole stroke: press, move, lift.
    void Stroke(GameObject* o, Vec2 by, int steps = 10) { Touch(PressAndMove(o, by, steps), false); }
    void Tap(GameObject* o) {
        Vec2 at = Pixel(o->transform().position());
        Touch(at, true);
        Touch(at, false);
    }
    // World units to pixels at the plane z = 0.
    float PixelsPerUnit() const { return Pixel({1, 0, 0}).x - Pixel({0, 0, 0}).x; }
    // The accelerometer reads this from the next frame on, as the play scripts' tilt sets it.
    void Accelerometer(Vec3 reading) { Input::Get().OverrideAcceleration(true, reading); }
    void TearDown() override { Input::Get().Reset(); }

    std::unique_ptr<Engine> engine_;
};

}  // namespace lumi::test
