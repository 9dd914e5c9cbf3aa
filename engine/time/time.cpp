/*
 * Keeps one process-wide frame clock: Advance sets both deltas, adds to the total and counts a
 * frame; Reset restores the start values.
 */
#include "engine/time/time.h"

namespace lumi {

float Time::deltaTime = Time::kFixedStep;
float Time::unscaledDeltaTime = Time::kFixedStep;
double Time::time = 0;
long Time::frameCount = 0;

void Time::Advance(float dt) {
    deltaTime = unscaledDeltaTime = dt;
    time += dt;
    ++frameCount;
}

void Time::Reset() {
    deltaTime = unscaledDeltaTime = kFixedStep;
    time = 0;
    frameCount = 0;
}

}  // namespace lumi
