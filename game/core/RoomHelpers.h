#pragma once
// Small switches that room scripts flip all the time; a null object is ignored.
#include <functional>
#include <vector>

#include "engine/core/game_object.h"

namespace lumi {

class SpriteRenderer;
class InventoryCell;

void EnableCollider(GameObject* o, bool on);
void ShowRenderer(GameObject* o, bool on);
void SetSprite(GameObject* o, const std::string& sprite);
// The id of the sprite shown in the renderer's sprite collection; -1 when it is not there.
int SpriteId(const SpriteRenderer* s);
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

// A socket takes the selected item: the item is used up, the socket shows it fitted (its renderer),
// `next` (what the fitted part does) is enabled and `socket` switches itself off.
void MountSelectedItem(Component* socket, Component* next);

// A dragged object let go goes back to its row: its collider is off while it tweens its local y to
// start.y over (distance from start to where it is now) / 5 s; then sndTick and it takes touches again.
void SpringBackToRow(GameObject* o, Vec2 start);
// Turns `o` through the local z angles in turn, `step` seconds each (a shake, a knock), then runs `done`.
void Wobble(GameObject* o, std::vector<float> angles, float step, std::function<void()> done = {});

// The local y at which `o`'s sprite lies wholly above the top of the view at its depth (with a little
// to spare): where a screen, shutter or gate the solve slides up goes, so none stops half in sight.
float LocalYAboveView(GameObject* o);

// Let go beyond local x ±limit: its tweens are cancelled and it fades out over 0.3 s, then it is
// deactivated and `gone` runs. False, and nothing done, within the limits (the limits themselves included).
bool FadeIfDraggedAside(GameObject* o, float limit, std::function<void()> gone = {});

}  // namespace lumi

namespace lumi {

// Touch rubbing, read from the whole touch list this frame: every finger moving adds the frame time
// to `total` (two fingers rub twice as fast). False once any finger has lifted: the rub is over.
bool AddTouchRub(float& total);
// Rubbing totals add up frame times of 1/60 s, which fall a hair short in float: this close counts.
inline bool RubbedFor(float total, float seconds) { return total >= seconds - 1e-4f; }

// A short puff from the object's particle emitter (a shot striking, a fire catching); none, no puff.
void BurstParticles(GameObject* o, int count);

// Where the pointer is in the world, on the plane at depth z.
Vec2 PointerInWorld(float z);
// The inventory bar's three cells (the objects tagged "Cell1" to "Cell3"); null for a missing one.
std::vector<Ref<InventoryCell>> FindBarCells(const GameObject* inScene);

}  // namespace lumi
