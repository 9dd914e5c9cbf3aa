#pragma once
// Small switches that room scripts flip all the time; a null object is ignored.
#include "engine/core/game_object.h"

namespace lumi {

void EnableCollider(GameObject* o, bool on);
void ShowRenderer(GameObject* o, bool on);
void SetSprite(GameObject* o, const std::string& sprite);

}  // namespace lumi

namespace lumi {

// Touch rubbing, read from the whole touch list this frame: every finger moving adds the frame time
// to `total` (two fingers rub twice as fast). False once any finger has lifted: the rub is over.
bool AddTouchRub(float& total);
// Rubbing totals add up frame times of 1/60 s, which fall a hair short in float: this close counts.
inline bool RubbedFor(float total, float seconds) { return total >= seconds - 1e-4f; }

// A short puff from the object's particle emitter (a shot striking, a fire catching); none, no puff.
void BurstParticles(GameObject* o, int count);

}  // namespace lumi
