#pragma once
// Small switches that room scripts flip all the time; a null object is ignored.
#include <optional>

#include "engine/core/game_object.h"

namespace lumi {

void EnableCollider(GameObject* o, bool on);
void ShowRenderer(GameObject* o, bool on);
void SetSprite(GameObject* o, const std::string& sprite);

// A socket takes the selected item: the item is used up, the socket shows it fitted (its renderer),
// `next` (what the fitted part does) is enabled and `socket` switches itself off.
void MountSelectedItem(Component* socket, Component* next);

// Turns a lever or crank that hangs down at z 0 so it points from its pivot at the finger: world z
// angle ±angle + 90, plus when the finger is above the pivot. Gives the finger's world point and the
// unsigned angle (0 to 180) from the world right; nothing, and no turn, when the finger is on the pivot.
struct FingerAim {
    Vec3 finger;
    float angle = 0;
};
std::optional<FingerAim> AimAtFinger(GameObject* o);

}  // namespace lumi
