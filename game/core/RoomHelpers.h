#pragma once
// Small switches that room scripts flip all the time; a null object is ignored.
#include "engine/core/game_object.h"

namespace lumi {

void EnableCollider(GameObject* o, bool on);
void ShowRenderer(GameObject* o, bool on);
void SetSprite(GameObject* o, const std::string& sprite);
// A close-up that starts as a thumbnail is read at full size (scale 1): rasterise its sprites, and its
// children's, for that size rather than the thumbnail's.
void RasteriseForCloseUp(GameObject* closeUp);

// Turns `o` so it points at the finger: its world z angle becomes ±(the angle between +x and the way
// from `o` to the pointer) + restAngle, + when the pointer is above. False (and no turn) when the
// pointer is right on the pivot, where no angle exists.
bool PointAtPointer(GameObject* o, float restAngle, Vec3& mousePosition, float& angle);

// One frame of rubbing with the finger on the object: each moving touch adds the frame time to
// `timer`, a lifted finger ends the rub (`isBegan` false). True once a second of rubbing is in.
bool RubFrame(float& timer, bool& isBegan);

// A short burst from the particle emitter on `o` (a puff of smoke, a splash), activating it first.
void Puff(GameObject* o, int count);

}  // namespace lumi
