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

}  // namespace lumi
