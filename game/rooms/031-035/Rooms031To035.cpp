/*
 * Runs the puzzles of five rooms, where taps, drags and a shake change sprites, items or ring
 * positions until a room's winning state is reached. The steps are bound by name in Describe, and
 * many act only when the right inventory item is selected, which they then use up or turn into the
 * next item. Order is kept by colliders and enabled flags: a finished step switches itself off or
 * opens the collider of the next. Rooms 32, 33 and 35 finish through SolveRoom, while 31 and 34
 * open the door themselves and unlock progress when a fade ends.
 */
#include "game/rooms/031-035/Rooms031To035.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "game/core/Progress.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {

// ---- Room 031 ----

void Door031Button::Describe(TypeInfo<Door031Button>& t) {
    t.Field("lamps", &Door031Button::lamps).Field("controller", &Door031Button::controller)
        .Field("isActive", &Door031Button::isActive).Method("ActivityLamp", &Door031Button::ActivityLamp);
}

// This class is a plain Component, so it has no RoomScript members to lean on and looks the
// manager up itself.
void Door031Button::Start() { gameManager_ = FindGameManager(this); }

// Flips each listed lamp between sprite 0 (lit, as OpenDoor reads it) and 1, then has the
// controller judge the result. The controller call comes last because it reads both the sprites
// and isActive.
void Door031Button::ActivityLamp() {
    if (gameManager_) PlayOnce(gameManager_->sndClick2);
    for (const Ref<GameObject>& lamp : lamps)
        if (auto* s = lamp ? lamp->GetComponent<SpriteRenderer>() : nullptr) s->SetSpriteId(s->spriteId() == 0 ? 1 : 0);
    // Tracks whether this button was tapped an odd number of times, not whether its own lamp is
    // lit: the first tap gives 2 and true, the second 1 and false.
    switches = switches == 1 ? 2 : 1;
    isActive = switches == 2;
    if (controller) controller->Tutorial();
}

void Door031Controller::Describe(TypeInfo<Door031Controller>& t) {
    t.Inherit<RoomScript>().Field("lamps", &Door031Controller::lamps).Field("portal", &Door031Controller::portal)
        .Field("swithLevelRegion", &Door031Controller::swithLevelRegion)
        .Method("Tutorial", &Door031Controller::Tutorial).Method("OpenDoor", &Door031Controller::OpenDoor);
}

// Declaring this overload hides the inherited Tutorial(int), hence the direct calls to
// SetTutorialState in this class.
void Door031Controller::Tutorial() {
    // The guide walks the wire: lamps 0, 1, 3 and 5 tapped, 2 and 4 left alone; it stops at the first
    // lamp that is off that path.
    static constexpr bool PATH[] = {true, true, false, true, false};
    // The state is one more than the number of leading lamps that match PATH. With only 0 and 1
    // tapped, lamps 0, 1 and 2 match and 3 does not, giving state 4; a full match gives 6.
    int state = 1;
    for (size_t i = 0; i < std::size(PATH); ++i) {
        if (i >= lamps.size() || !lamps[i] || lamps[i]->isActive != PATH[i]) break;
        state = static_cast<int>(i) + 2;
    }
    SetTutorialState(controller.Get(), state);
    // The win check runs after every tap and looks at the sprites alone, so a solution off the
    // guide's path also counts. It comes after the guide update so that its state 0 is the one
    // that stays.
    OpenDoor();
}

void Door031Controller::OpenDoorway() {
    if (swithLevelRegion) swithLevelRegion->transform().SetLocalPosition({0, -0.2f, -2});
}

void Door031Controller::OpenDoor() {
    // A null lamp, or one without a sprite renderer, counts as unlit and keeps the door shut.
    bool allLit = std::all_of(lamps.begin(), lamps.end(), [](const Ref<Door031Button>& l) {
        auto* s = l ? l->GetComponent<SpriteRenderer>() : nullptr;
        return s && s->spriteId() == 0;
    });
    if (!allLit || !DoorClosed()) return;
    SetTutorialState(controller.Get(), 0);
    if (auto* rc = GetComponent<RoomController>()) rc->OpenDoor();
    // With the colliders off, no further tap can put a lamp out again after the win.
    for (const Ref<Door031Button>& l : lamps) EnableCollider(l ? l->gameObject() : nullptr, false);
    auto* glow = portal ? portal->GetComponent<SpriteRenderer>() : nullptr;
    if (!glow) return;
    Ref<Door031Controller> self(this);
    // Progress is unlocked from the end of this fade, so it depends on the portal having a sprite.
    // The callback runs later, which is why it tests the Ref first.
    tween::Fade(glow, 1, 0.5f).OnComplete([self] {
        if (!self) return;
        progress::UnlockAfter(31);
    });
}

// ---- Room 032 ----

namespace {
// A part fitted to the tool on the bench: the selected item is used up, the next stage of the tool
// takes this place's spot, and the guide moves on. False when the tap does not fit.
bool FitPart(Component* place, RoomController* controller, const std::string& item, GameObject* next, int step) {
    // A place that is already used fails on its enabled flag before the selection is looked at;
    // SetEnabled(false) below is what marks it used.
    if (!place->enabled() || !UsingSelectedItem(item)) return false;
    ConsumeSelectedItem();
    if (GameManager::Instance) PlayOnce(GameManager::Instance->sndMagic);
    if (next) next->SetActive(true);
    place->gameObject()->SetActive(false);
    SetTutorialState(controller, step);
    place->SetEnabled(false);
    return true;
}
}  // namespace

void Door032ShakePhone::Describe(TypeInfo<Door032ShakePhone>& t) {
    t.Inherit<RoomScript>().Method("DropStick", &Door032ShakePhone::DropStick);
}

void Door032ShakePhone::Update() {
    // The parked room behind the door feels the phone too; only the room on screen drops its stick.
    if (!gameManager || gameManager->GetActiveRoomId() != 32) return;
    // The length ignores direction: (0, -2, 0) drops the stick, while (1, 1, 1), about 1.73 long,
    // does not.
    if (Input::Get().acceleration().Length() >= 2) DropStick();
}

void Door032ShakePhone::DropStick() {
    if (isUse) return;
    Tutorial(0);
    // Set before the fall starts, since Update can ask for another drop on the next frame and the
    // component stays enabled until the stick lands.
    isUse = true;
    Ref<Door032ShakePhone> self(this);
    tween::LocalMoveY(gameObject(), -1.85f, 0.5f).OnComplete([self] {
        if (!self) return;
        self->Play(&GameManager::sndTick);
        // The item component is switched on at landing, not at the start of the fall.
        if (auto* item = self->GetComponent<PickedItem>()) item->SetEnabled(true);
        self->Tutorial(2);
        self->SetEnabled(false);
    });
}

void Door032Metal::Describe(TypeInfo<Door032Metal>& t) {
    t.Inherit<RoomScript>().Field("stickMetalItem", &Door032Metal::stickMetalItem).Field("rope", &Door032Metal::rope)
        .Method("AddedMetalStick", &Door032Metal::AddedMetalStick);
}

void Door032Metal::AddedMetalStick() {
    // The rope's place gets its collider only when the metal part was really fitted, which fixes
    // the order of the two parts.
    if (FitPart(this, controller.Get(), "StickItem", stickMetalItem.Get(), 5)) EnableCollider(rope.Get(), true);
}

void Door032Rope::Describe(TypeInfo<Door032Rope>& t) {
    t.Inherit<RoomScript>().Field("stickFullItem", &Door032Rope::stickFullItem)
        .Method("AddedRope", &Door032Rope::AddedRope);
}

void Door032Rope::AddedRope() { FitPart(this, controller.Get(), "Rope", stickFullItem.Get(), 6); }

void Door032Board::Describe(TypeInfo<Door032Board>& t) {
    t.Inherit<RoomScript>().Field("doorController", &Door032Board::doorController).Field("dust", &Door032Board::dust)
        .Method("DeleteBoard", &Door032Board::DeleteBoard);
}

void Door032Board::DeleteBoard() {
    // The tool stays in the bar for the next board.
    if (!UsingSelectedItem("StickFullItem")) return;
    Tutorial(0);
    Play(&GameManager::sndBlow);
    if (dust) {
        dust->transform().SetPosition(transform().position());
        Puff(dust.Get(), 14);
    }
    Ref<Door032Board> self(this);
    // The board must be inactive before CheckBoard runs, because activeSelf is how the controller
    // tells which boards still stand. The fade below takes 0.4 s, so the board is transparent
    // before this 0.5 s drop hides it.
    tween::LocalMoveY(gameObject(), -1.5f, 0.5f).OnComplete([self] {
        if (!self) return;
        self->gameObject()->SetActive(false);
        if (self->doorController) self->doorController->CheckBoard();
    });
    tween::Fade(GetComponent<SpriteRenderer>(), 0, 0.4f);
    SetEnabled(false);
}

void Door032controller::Describe(TypeInfo<Door032controller>& t) {
    t.Inherit<RoomScript>().Field("board", &Door032controller::board)
        .Method("CheckBoard", &Door032controller::CheckBoard).Method("OpenThisDoor", &Door032controller::OpenThisDoor);
}

// Moves the guide to the first board still standing and opens the door when none is left. Boards
// may fall in any order: with 1 and 2 gone first the guide stays at 7, and the fall of board 0
// then runs through to OpenThisDoor.
void Door032controller::CheckBoard() {
    // A missing or null entry counts as already down.
    auto stillUp = [this](size_t i) { return i < board.size() && board[i] && board[i]->activeSelf(); };
    if (stillUp(0)) return Tutorial(7);
    Tutorial(8);
    if (stillUp(1)) return;
    Tutorial(9);
    if (!stillUp(2)) OpenThisDoor();
}

// Clears the boards at once, with no animation, guide step or call to SolveRoom.
void Door032controller::OpenDoorway() {
    for (const Ref<GameObject>& b : board)
        if (b) b->SetActive(false);
}

void Door032controller::OpenThisDoor() {
    if (!DoorClosed()) return;
    // The selected item is used up here, after the last board, because DeleteBoard needs it for
    // each one.
    ConsumeSelectedItem();
    SolveRoom(controller.Get(), 32);
    SetEnabled(false);
}

// ---- Room 033 ----

void Door033SlideHay::Describe(TypeInfo<Door033SlideHay>& t) {
    t.Inherit<FingerFollow>().Field("door", &Door033SlideHay::door);
}

FollowRules Door033SlideHay::Rules() const {
    // This class supplies just the drag numbers and the two hooks below; FingerFollow does the
    // moving.
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = 0, .clampPosition = {0, -2, -2},
                               .endAt = 1, .restAt = 1.9f, .restTime = 0.5f});
}

// The bale can't be grabbed again during its closing slide. The hatch becomes tappable later, in
// OnTweenEnd, once the bale is at rest.
void Door033SlideHay::OnCompleteStart() { EnableCollider(gameObject(), false); }

void Door033SlideHay::OnTweenEnd() {
    SetTutorialState(controller.Get(), 2);
    EnableCollider(door.Get(), true);
}

void Door033SlideDoor::Describe(TypeInfo<Door033SlideDoor>& t) {
    t.Inherit<RoomScript>().Field("stairs", &Door033SlideDoor::stairs).Field("stairsItem", &Door033SlideDoor::stairsItem)
        .Field("swithLevelRegion", &Door033SlideDoor::swithLevelRegion)
        .Method("OpenHatch", &Door033SlideDoor::OpenHatch);
}

void Door033SlideDoor::OpenDoorway() {
    if (swithLevelRegion) swithLevelRegion->transform().SetLocalPosition({-0.1f, -0.92f, -1});
}

// Serves two taps on the same object, told apart by the lid's renderer: while it is enabled a tap
// opens the hatch, and once it is hidden a tap with the ladder selected solves the room.
void Door033SlideDoor::OpenHatch() {
    auto* lid = GetComponent<SpriteRenderer>();
    if (!lid) return;
    if (lid->enabled()) {
        // The lid takes no second tap while it fades.
        EnableCollider(gameObject(), false);
        Tutorial(0);
        Play(&GameManager::sndMagic);
        // The ladder lies in the hole under the lid: it shows as the lid goes.
        if (auto* ladder = stairsItem ? stairsItem->GetComponent<SpriteRenderer>() : nullptr) tween::Fade(ladder, 1, 0.5f);
        Ref<Door033SlideDoor> self(this);
        tween::Fade(lid, 0, 0.5f).OnComplete([self] {
            if (!self) return;
            // Hiding the renderer is what moves OpenHatch on to its ladder branch. The collider
            // comes back on because this same object must take that second tap.
            ShowRenderer(self->gameObject(), false);
            EnableCollider(self->gameObject(), true);
            EnableCollider(self->stairsItem.Get(), true);
            self->Tutorial(3);
        });
        return;
    }
    if (!UsingSelectedItem("StairsItem")) return;
    Tutorial(0);
    ConsumeSelectedItem();
    Play(&GameManager::sndTouch);
    if (stairs) stairs->SetActive(true);
    SolveRoom(controller.Get(), 33);
    SetEnabled(false);
}

void Door033Stairs::Describe(TypeInfo<Door033Stairs>& t) { t.Method("OnUp", &Door033Stairs::OnUp); }

void Door033Stairs::OnUp() {
    // Its collider opens with the hatch, so the first release is the one that picks it up.
    SetSprite(gameObject(), "stairs_2");
    SetEnabled(false);
}

// ---- Room 034 ----

void Door034TorchItem::Describe(TypeInfo<Door034TorchItem>& t) { t.Method("OnUp", &Door034TorchItem::OnUp); }

void Door034TorchItem::OnUp() {
    auto* s = GetComponent<SpriteRenderer>();
    // A release with another sprite id leaves the component enabled, so later releases are tested
    // again until one matches.
    if (!s || s->spriteId() != 3) return;
    s->SetSprite("torch_simple_inventary");
    SetEnabled(false);
}

void Door034Oil::Describe(TypeInfo<Door034Oil>& t) {
    t.Inherit<RoomScript>().Field("room2", &Door034Oil::room2).Field("swithLevelRegion", &Door034Oil::swithLevelRegion)
        .Field("fire", &Door034Oil::fire).Method("TouchOil", &Door034Oil::TouchOil);
}

void Door034Oil::OpenDoorway() {
    if (swithLevelRegion) swithLevelRegion->transform().SetLocalPosition({-0.4f, -0.8f, -1});
}

// Takes two visits: the first turns TorchItem into TorchOil, TouchLamp turns that into
// TorchFlamed, and the second visit with the flamed torch starts the fire.
void Door034Oil::TouchOil() {
    if (PickedItem* torch = UsingSelectedItem("TorchItem")) {
        TransformItem(torch, "TorchOil", "torch_oil", 4);
        Tutorial(2);
        Play(&GameManager::sndTouch);
        return;
    }
    if (!UsingSelectedItem("TorchFlamed")) return;
    // Using up the torch before the fade means a tap during that half second finds no TorchFlamed
    // and does nothing.
    ConsumeSelectedItem();
    Play(&GameManager::sndMatches);
    Tutorial(0);
    if (fire) fire->SetActive(true);
    Ref<Door034Oil> self(this);
    tween::Fade(room2 ? room2->GetComponent<SpriteRenderer>() : nullptr, 1, 0.5f).OnComplete([self] {
        if (!self) return;
        if (self->controller) self->controller->OpenDoor();
        progress::UnlockAfter(34);
        self->SetEnabled(false);
    });
}

void Door034Lamp::Describe(TypeInfo<Door034Lamp>& t) {
    t.Inherit<RoomScript>().Method("TouchLamp", &Door034Lamp::TouchLamp);
}

void Door034Lamp::TouchLamp() {
    // A torch that has not been dipped is still TorchItem, so it gets no flame here.
    PickedItem* torch = UsingSelectedItem("TorchOil");
    if (!torch) return;
    TransformItem(torch, "TorchFlamed", "torch_flamed", 3);
    Tutorial(2);
    Play(&GameManager::sndTouch);
}

// ---- Room 035 ----

float Door035Ring::AngleOf(int position) {
    static constexpr float ANGLES[] = {0, 45, 90, 135, 180, 225, 270, 320};
    // Clamping keeps the table index valid whatever the position field holds: -1 reads as 0
    // degrees and 9 as 320.
    return ANGLES[std::clamp(position, 0, 7)];
}

void Door035Ring::Describe(TypeInfo<Door035Ring>& t) {
    t.Inherit<RoomScript>().Field("position", &Door035Ring::position).Field("ringController", &Door035Ring::ringController)
        .Method("RotateRing", &Door035Ring::RotateRing);
}

void Door035Ring::RotateRing() {
    // A tap during a turn takes over from it.
    TweenManager::Get().Kill(gameObject());
    // The logical position changes at once, ahead of the visible turn, so quick taps each count as
    // a full step.
    position = position >= 7 ? 0 : position + 1;
    float angle = AngleOf(position);
    // The way back to 0 goes on round (to 360) rather than spinning back the whole turn.
    float towards = position == 0 ? 360 : angle;
    Ref<Door035Ring> self(this);
    // Snaps to the table angle at the end. From position 7 the ring turns from 320 to 360 and is
    // then set to 0, so the next tap turns from 0 to 45 and not back from 360.
    tween::RotateZ(gameObject(), towards, 0.2f).OnComplete([self, angle] {
        if (self) self->transform().SetEulerAngles({0, 0, angle});
    });
    Play(&GameManager::sndClick2);
    if (ringController) ringController->CheckRings();
}

void Door035Controller::Describe(TypeInfo<Door035Controller>& t) {
    t.Inherit<RoomScript>().Field("ring", &Door035Controller::ring)
        .Method("CheckRings", &Door035Controller::CheckRings).Method("Delay", &Door035Controller::Delay);
}

// Compares positions, not visible angles; the solution 4, 4, 2, 6 shows as 180, 180, 90 and 270
// degrees. The guide gets the number of the first wrong ring, so 4, 4, 0, 6 gives 3.
void Door035Controller::CheckRings() {
    static constexpr int RIGHT[] = {4, 4, 2, 6};
    for (size_t i = 0; i < std::size(RIGHT); ++i) {
        if (i >= ring.size() || !ring[i] || ring[i]->position != RIGHT[i]) return Tutorial(static_cast<int>(i) + 1);
    }
    Tutorial(0);
    // Locks the solved rings so that none can be turned away before Delay runs.
    for (const Ref<Door035Ring>& r : ring) EnableCollider(r ? r->gameObject() : nullptr, false);
    // The half second outlasts the 0.2 s turn, so the last ring comes to rest before the door
    // opens. The string has to match the name bound in Describe.
    Invoke("Delay", 0.5f);
}

void Door035Controller::Delay() {
    // The component is disabled after solving, so a repeated call ends here.
    if (!enabled()) return;
    SolveRoom(controller.Get(), 35);
    SetEnabled(false);
}

// The strings follow the class names letter for letter, including the small c in
// Door032controller.
void RegisterRooms031To035(TypeRegistry& r) {
    r.Register<Door031Button>("Door031Button");
    r.Register<Door031Controller>("Door031Controller");
    r.Register<Door032ShakePhone>("Door032ShakePhone");
    r.Register<Door032Metal>("Door032Metal");
    r.Register<Door032Rope>("Door032Rope");
    r.Register<Door032Board>("Door032Board");
    r.Register<Door032controller>("Door032controller");
    r.Register<Door033SlideHay>("Door033SlideHay");
    r.Register<Door033SlideDoor>("Door033SlideDoor");
    r.Register<Door033Stairs>("Door033Stairs");
    r.Register<Door034TorchItem>("Door034TorchItem");
    r.Register<Door034Oil>("Door034Oil");
    r.Register<Door034Lamp>("Door034Lamp");
    r.Register<Door035Ring>("Door035Ring");
    r.Register<Door035Controller>("Door035Controller");
}

}  // namespace lumi
