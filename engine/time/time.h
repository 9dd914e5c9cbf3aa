#pragma once
// Frame time. The engine's deltaTime and the UI's unscaled frame time are the same value (the time
// scale never changes); headless runs use a fixed 1/60 s step so every run is deterministic.
namespace lumi {

struct Time {
    static constexpr float kFixedStep = 1.0f / 60.0f;
    static float deltaTime;
    static float unscaledDeltaTime;
    static double time;      // seconds since start (a double: float sums drift over minutes)
    static long frameCount;
    static void Advance(float dt);
    static void Reset();
};

}  // namespace lumi
