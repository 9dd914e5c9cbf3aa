#pragma once
// Small switches that room scripts flip all the time; a null object is ignored.
#include "engine/core/game_object.h"

namespace lumi {

void EnableCollider(GameObject* o, bool on);
void ShowRenderer(GameObject* o, bool on);
void SetSprite(GameObject* o, const std::string& sprite);

}  // namespace lumi
