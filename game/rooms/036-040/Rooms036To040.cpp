/*
 * Runs the puzzles of rooms 36 to 40 as scene scripts that take presses, drags and rubs and hand a
 * finished room to SolveRoom with its number. A press handler tests its condition and sets flags
 * or starts a tween; Update or a tween's completion callback then carries the puzzle on. Where
 * tiles or balls must be judged together, each piece reports to a shared controller, which reads
 * the sprites themselves. SolveRoom is told here not to reset the guide, so a step that has to be
 * cleared is cleared by the scripts.
 */
#include "game/rooms/036-040/Rooms036To040.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/InventoryController.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {

// ---- Room 036 ----

void Door036Bow::Describe(TypeInfo<Door036Bow>& t) {
    t.Inherit<RoomScript>().Field("target", &Door036Bow::target).Field("targetWrapper", &Door036Bow::targetWrapper)
        .Field("arrow", &Door036Bow::arrow).Field("room", &Door036Bow::room).Field("hitEffect", &Door036Bow::hitEffect)
        .Method("OnDown", &Door036Bow::OnDown).Method("OnRelease", &Door036Bow::OnRelease)
        .Method("OpenThisDoor", &Door036Bow::OpenThisDoor);
}

// Only x and y count, z is ignored. OnRelease sends the arrow to a point 1 below the target, so a
// target at y 3.5 lands the arrow at 2.5, a hit, while one at 3.2 gives 2.2, a miss.
bool Door036Bow::IsHit(Vec3 p) { return p.x >= -0.8f && p.x <= 1 && p.y >= 2.3f && p.y <= 3; }

void Door036Bow::OnDown() {
    PickedItem* bow = UsingSelectedItem("BowItem");
    if (!bow) return;
    Play(&GameManager::sndClick);
    bow->Deselect();
    // Kept for a miss: ArrowLanded sets the guide to this step again.
    bowDeselectedStep_ = bow->stateOnDeselect;
    isActive = isUsed = true;
}

// Runs the aiming between OnDown and OnRelease. The target is shown on the first frame of aiming,
// not by the press itself.
void Door036Bow::Update() {
    if (!isActive || !target || !targetWrapper || !arrow) return;
    if (!target->activeSelf()) target->SetActive(true);
    const Camera& cam = Engine::Current()->worldCamera();
    Vec3 bow = transform().position();
    Vec2 pointer = Input::Get().mousePosition();
    mousePosition = cam.ScreenToWorldPoint({pointer.x, pointer.y, bow.z - cam.z()});
    float dx = mousePosition.x - bow.x, dy = mousePosition.y - bow.y;
    // The absolute dy keeps the angle within 0 to 180, and the equal-points case is set to 0 by
    // hand. With the pointer above the arrow, straight up is 90 and gives no tilt, and 45 gives
    // (45 - 90) * 0.4 = -18 degrees.
    angle = (dx == 0 && dy == 0) ? 0 : std::atan2(std::fabs(dy), dx) * 180.0f / kPi;
    // The arrow leans towards the finger, damped so it never lies flat.
    bool below = arrow->transform().position().y < mousePosition.y;
    arrow->transform().SetEulerAngles({0, 0, ((below ? angle : -angle) - 90) * 0.4f});
    targetWrapper->transform().SetLocalPosition(mousePosition);
}

// Fires once per accepted press: isUsed is set by OnDown when the bow item is in use, so a release
// without it does nothing. The aim is read once here, and the target's later swaying no longer
// changes where the arrow goes.
void Door036Bow::OnRelease() {
    if (!isUsed || !target || !arrow) return;
    isActive = isUsed = false;
    target->SetActive(false);
    // A quick second shot takes the arrow back from the fade of the miss before it.
    if (auto* s = arrow->GetComponent<SpriteRenderer>(); s && s->alpha() < 1) {
        // Left running, the old fade would end in ReadyArrow, which would hide the new arrow in
        // flight and put it back at the bow.
        TweenManager::Get().Kill(s);
        ReadyArrow(arrow.Get());
    }
    arrow->SetActive(true);
    Play(&GameManager::sndPushToInventory);
    Vec3 aim = target->transform().position();
    Ref<Door036Bow> self(this);
    tween::LocalMove(arrow.Get(), {aim.x, aim.y - 1, aim.z}, 0.5f).OnComplete([self] {
        if (self) self->ArrowLanded();
    });
    tween::Scale(arrow.Get(), Vec3{0.5f, 0.5f, 0}, 0.5f);
}

// Runs when the half-second flight ends. A hit closes the puzzle for good by switching off the
// collider and this script, then opens the door a second later; a miss fades the arrow and makes
// it ready again.
void Door036Bow::ArrowLanded() {
    if (!arrow) return;
    if (IsHit(arrow->transform().localPosition())) {
        Play(&GameManager::sndBlow);
        EnableCollider(gameObject(), false);
        SetSprite(room.Get(), "bg2");
        if (gameManager && gameManager->inventoryController) gameManager->inventoryController->CleanUp();
        arrow->SetActive(false);
        BurstParticles(hitEffect.Get(), 24);
        Invoke("OpenThisDoor", 1.0f);
        SetEnabled(false);
        return;
    }
    Play(&GameManager::sndBeep);
    // The bow was let go for the shot: the guide asks for it again rather than for the mat.
    Tutorial(bowDeselectedStep_);
    Ref<GameObject> shot = arrow;
    tween::Fade(arrow->GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([shot] {
        if (shot) ReadyArrow(shot.Get());
    });
}

// Static, so the fade callback needs the arrow alone and not the script. Putting alpha back to 1
// matters beyond looks: OnRelease takes an alpha below 1 as the sign that a miss is still fading.
void Door036Bow::ReadyArrow(GameObject* shot) {
    shot->SetActive(false);
    if (auto* s = shot->GetComponent<SpriteRenderer>()) s->color = Color{1, 1, 1, 1};
    shot->transform().SetLocalPosition({0, -3, 0});
    shot->transform().SetLocalScale({1, 1, 0});
}

void Door036Bow::OpenThisDoor() {
    if (!DoorClosed()) return;
    SolveRoom(controller.Get(), 36, /*resetTutorial=*/false);
}

void Door036Target::Describe(TypeInfo<Door036Target>& t) { t.Method("MoveTarget", &Door036Target::MoveTarget); }

// One round lasts 3 seconds: y takes 1.5 down to -0.2 and 1.5 up to 0.2, then calls this method
// again. The x legs take 1 second each, so the target stands still sideways for the last second of
// a round.
void Door036Target::MoveTarget() {
    GameObject* o = gameObject();
    tween::LocalMoveX(o, 0.1f, 1).OnComplete([o] { tween::LocalMoveX(o, -0.1f, 1); });
    Ref<Door036Target> self(this);
    tween::LocalMoveY(o, -0.2f, 1.5f).OnComplete([self, o] {
        tween::LocalMoveY(o, 0.2f, 1.5f).OnComplete([self] {
            if (self) self->MoveTarget();
        });
    });
}

// ---- Room 037 ----

void Door037Button::Describe(TypeInfo<Door037Button>& t) {
    t.Inherit<RoomScript>().Field("switcher", &Door037Button::switcher)
        .Field("doorController", &Door037Button::doorController).Method("ChangeSymbol", &Door037Button::ChangeSymbol);
}

void Door037Button::Start() {
    RoomScript::Start();
    SetSprite(gameObject(), std::to_string(switcher));
}

void Door037Button::ChangeSymbol() {
    // Not while the room is still zooming in (the door state is closed only once it is in front).
    if (!DoorClosed()) return;
    Play(&GameManager::sndClick2);
    int s = switcher;
    switcher = s + 1;
    if (s >= 0 && s <= 5) SetSprite(gameObject(), std::to_string(s + 1));
    // The wrap comes after the sprite is chosen. At 5 the press shows "6" and stores 0, and the
    // next press shows "1" and stores 1.
    if (switcher > 5) switcher = 0;
    if (doorController) doorController->CheckSymbol();
}

void Door037Controller::Describe(TypeInfo<Door037Controller>& t) {
    t.Field("symbol", &Door037Controller::symbol).Field("controller", &Door037Controller::controller)
        .Method("CheckSymbol", &Door037Controller::CheckSymbol).Method("OpenThisDoor", &Door037Controller::OpenThisDoor);
}

// The lumi:: prefix is needed: without it the name would find this member and the call would
// recurse without end.
int Door037Controller::SpriteId(const SpriteRenderer* tile) { return lumi::SpriteId(tile); }

// Moves the guide on one tile at a time and stops at the first wrong one, leaving the step on it.
// With ids 1, 5, 2 the third tile fails against 6 and the guide stays at 3. A missing tile counts
// as wrong, so the door cannot open with fewer than six.
void Door037Controller::CheckSymbol() {
    // The ids each tile must show, in tile order; the guide points at the first tile still wrong.
    static constexpr int IDS[] = {1, 5, 6, 7, 3, 2};
    for (size_t i = 0; i < 6; ++i) {
        SetTutorialState(controller.Get(), static_cast<int>(i) + 1);
        if (i >= symbol.size() || SpriteId(symbol[i].Get()) != IDS[i]) return;
    }
    SetTutorialState(controller.Get(), 0);
    OpenThisDoor();
}

// The tiles lose their colliders so that a further tap cannot turn a symbol in a solved room.
void Door037Controller::OpenThisDoor() {
    for (auto& tile : symbol)
        if (tile) EnableCollider(tile->gameObject(), false);
    SolveRoom(controller.Get(), 37, /*resetTutorial=*/false);
    SetEnabled(false);
}

// ---- Room 038 ----

void Door038Ball::Describe(TypeInfo<Door038Ball>& t) {
    t.Inherit<RoomScript>().Field("color", &Door038Ball::color).Field("doorController", &Door038Ball::doorController)
        .Method("OnDownButton", &Door038Ball::OnDownButton);
}

void Door038Ball::Start() {
    RoomScript::Start();
    if (auto* s = GetComponent<SpriteRenderer>()) s->SetAlpha(color);
}

void Door038Ball::OnDownButton() {
    if (!DoorClosed()) return;  // not while the room zooms in
    isBegan = true;
    Play(&GameManager::sndBeep);
}

// Rubbing raises color, which is both the progress and the alpha shown. When isBegan drops to
// false the glow reached so far stays, and a new press goes on from there.
void Door038Ball::Update() {
    if (!isBegan) return;
    isBegan = AddTouchRub(color);
    // Lifts a finished rub to a full 1, since the test below and the controller's check both
    // compare against exactly 1.
    if (RubbedFor(color, 1)) color = std::max(color, 1.0f);
    auto* s = GetComponent<SpriteRenderer>();
    // The sprite must be painted before the controller is called, because CheckBallsCollor reads
    // the renderer's alpha and not this field.
    if (s) s->color = Color{1, 1, 1, color};
    if (color < 1) return;
    if (doorController) doorController->CheckBallsCollor();
    Play(&GameManager::sndMagic);
    EnableCollider(gameObject(), false);
    SetEnabled(false);
}

void Door038Controller::Describe(TypeInfo<Door038Controller>& t) {
    t.Field("ball", &Door038Controller::ball).Field("portal", &Door038Controller::portal)
        .Field("swithLevelRegion", &Door038Controller::swithLevelRegion).Field("controller", &Door038Controller::controller)
        .Method("CheckBallsCollor", &Door038Controller::CheckBallsCollor).Method("OpenThisDoor", &Door038Controller::OpenThisDoor);
}

// Called by a ball once it glows fully. If the second ball is done first, the guide stays at step
// 1; when the first one follows, both tests pass in the same call and the room opens.
void Door038Controller::CheckBallsCollor() {
    auto glows = [this](size_t i) { return i < ball.size() && ball[i] && ball[i]->alpha() >= 1; };
    if (!glows(0)) {
        SetTutorialState(controller.Get(), 1);
        return;
    }
    SetTutorialState(controller.Get(), 2);
    if (!glows(1)) return;
    SetTutorialState(controller.Get(), 0);
    if (portal) tween::Fade(portal.Get(), 1, 1);
    OpenThisDoor();
}

void Door038Controller::OpenDoorway() {
    // A fixed position rather than an offset, so calling this again leaves the region where it is.
    if (swithLevelRegion) swithLevelRegion->transform().SetLocalPosition({0.01f, 0.08f, -2});
}

void Door038Controller::OpenThisDoor() {
    SolveRoom(controller.Get(), 38, /*resetTutorial=*/false);
    SetEnabled(false);
}

// ---- Room 039 ----

void Door039SlideDoor::Describe(TypeInfo<Door039SlideDoor>& t) {
    t.Inherit<FingerFollow>().Field("stick", &Door039SlideDoor::stick);
}

FollowRules Door039SlideDoor::Rules() const {
    FollowRules r;
    r.axis = FollowAxis::Y;
    return r;
}

// A press while the room is still zooming in lets go at once.
void Door039SlideDoor::OnButtonDown() {
    if (!gameManager || gameManager->GetDoorState() != GameManager::STATE_DOOR_CLOSED) ButtonRelease();
}

// Held between its two stops; near the top it waits for the stick.
void Door039SlideDoor::ApplyClamp() {
    Transform& t = transform();
    Vec3 p = t.localPosition();
    float y = std::clamp(p.y, LOWEST, HIGHEST);
    if (y != p.y) t.SetLocalPosition({p.x, y, p.z});
    // HELD_UP is 1.7 and the top stop 2.0, so the finger has 0.3 of slack in which the stick fits.
    // AddedStick tests the same limit.
    if (y >= HELD_UP) SetTutorialState(controller.Get(), 4);
}

// A visible stick means the gate is wedged: it is set at 1.75 and can no longer be grabbed.
// Otherwise it falls back to its lowest stop, out of reach until it has landed.
void Door039SlideDoor::OnButtonRelease() {
    Vec3 p = transform().localPosition();
    auto* wedge = stick ? stick->GetComponent<SpriteRenderer>() : nullptr;
    if (wedge && wedge->enabled()) {
        EnableCollider(gameObject(), false);
        transform().SetLocalPosition({p.x, 1.75f, 12});
        return;
    }
    if (p.y <= LOWEST) return;
    EnableCollider(gameObject(), false);
    Ref<Door039SlideDoor> self(this);
    // The time equals the distance, so the gate falls at one unit per second from any height: from
    // 1.7 down to -0.38 takes 2.08 seconds.
    tween::LocalMoveY(gameObject(), LOWEST, p.y - LOWEST).SetEase(Ease::Linear).OnComplete([self] {
        if (!self) return;
        EnableCollider(self->gameObject(), true);
        SetTutorialState(self->controller.Get(), 3);
    });
}

void Door039Stick::Describe(TypeInfo<Door039Stick>& t) {
    t.Inherit<RoomScript>().Field("door", &Door039Stick::door)
        .Method("AddedStick", &Door039Stick::AddedStick).Method("OpenThisDoor", &Door039Stick::OpenThisDoor);
}

// Needs the gate at 1.7 or higher at the moment of the press; lower, the item is kept and only a
// sound plays. A gate let go at 2.0 falls one unit per second and so leaves about 0.3 seconds to
// place the stick.
void Door039Stick::AddedStick() {
    if (!UsingSelectedItem("StickItem") || !door) return;
    GameObject* gate = door->gameObject();
    if (gate->transform().localPosition().y < Door039SlideDoor::HELD_UP) {
        Play(&GameManager::sndDz);
        Tutorial(0);
        return;
    }
    Play(&GameManager::sndTick);
    // Shown before the room is solved, so that a release of the gate from here on finds the stick
    // visible.
    ShowRenderer(gameObject(), true);
    OpenThisDoor();
    Tutorial(0);
    ConsumeSelectedItem();
    EnableCollider(gameObject(), false);
}

void Door039Stick::OpenDoorway() {
    if (!door) return;
    GameObject* gate = door->gameObject();
    // Letting go comes first because a release can start the fall; the Kill below then stops that
    // tween too, which would otherwise pull the gate down from 1.75.
    door->ButtonRelease();
    Vec3 p = gate->transform().localPosition();
    gate->transform().SetLocalPosition({p.x, 1.75f, 12});
    TweenManager::Get().Kill(gate);
    // Caught mid-fall the gate never gets its collider back: it stays wedged.
    EnableCollider(gate, false);
}

void Door039Stick::OpenThisDoor() {
    SolveRoom(controller.Get(), 39, /*resetTutorial=*/false);
    SetEnabled(false);
}

// ---- Room 040 ----

void Door040AddedStick::Describe(TypeInfo<Door040AddedStick>& t) {
    t.Inherit<RoomScript>().Field("stickItem2", &Door040AddedStick::stickItem2).Field("room", &Door040AddedStick::room)
        .Field("swithLevelRegion", &Door040AddedStick::swithLevelRegion).Field("sparks", &Door040AddedStick::sparks)
        .Field("timer", &Door040AddedStick::timer)
        .Method("AddedStick", &Door040AddedStick::AddedStick).Method("OnDownButton", &Door040AddedStick::OnDownButton)
        .Method("OpenThisDoor", &Door040AddedStick::OpenThisDoor);
}

void Door040AddedStick::AddedStick() {
    if (!UsingSelectedItem("StickItem1")) return;
    ConsumeSelectedItem();
    Tutorial(4);
    ShowRenderer(gameObject(), true);
    // The second stick can be taken only after the first is laid.
    EnableCollider(stickItem2.Get(), true);
}

void Door040AddedStick::OnDownButton() {
    if (!UsingSelectedItem("StickItem2")) return;
    isBegan = true;
    Play(&GameManager::sndBeep);
}

// Adds up rubbing time until it reaches 2 seconds. Nothing here sets timer back, so a rub broken
// off after 1.2 seconds needs about 0.8 more after the next press.
void Door040AddedStick::Update() {
    if (!isBegan) return;
    isBegan = AddTouchRub(timer);
    if (!RubbedFor(timer, 2)) return;
    Play(&GameManager::sndMatches);
    // The stick is used up here and not at the press, so an unfinished rub does not cost the item.
    ConsumeSelectedItem();
    BurstParticles(sparks.Get(), 30);
    EnableCollider(gameObject(), false);
    gameObject()->SetActive(false);
    SetSprite(room.Get(), "bg2");
    OpenThisDoor();
    SetEnabled(false);
}

void Door040AddedStick::OpenDoorway() {
    if (swithLevelRegion) swithLevelRegion->transform().SetLocalPosition({0.31f, 0.41f, 0});
}

void Door040AddedStick::OpenThisDoor() {
    Tutorial(0);
    SolveRoom(controller.Get(), 40, /*resetTutorial=*/false);
    SetEnabled(false);
}

void RegisterRooms036To040(TypeRegistry& r) {
    r.Register<Door036Bow>("Door036Bow");
    r.Register<Door036Target>("Door036Target");
    r.Register<Door037Button>("Door037Button");
    r.Register<Door037Controller>("Door037Controller");
    r.Register<Door038Ball>("Door038Ball");
    r.Register<Door038Controller>("Door038Controller");
    r.Register<Door039SlideDoor>("Door039SlideDoor");
    r.Register<Door039Stick>("Door039Stick");
    r.Register<Door040AddedStick>("Door040AddedStick");
}

}  // namespace lumi
