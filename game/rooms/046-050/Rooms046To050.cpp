/*
 * Runs the puzzles of five rooms, where things are dragged aside, turned, tapped or struck with a
 * selected item until the way out opens. The drag classes give their limits through Rules and act
 * in the hooks of FingerFollow; the tap classes check what they need, then start tweens. Progress
 * is held largely in colliders: a finished step turns its own off and the next object's on, so the
 * order of the puzzle lies in those calls. Each room ends in SolveRoom with its own number and
 * resetTutorial false, which leaves the guide steps to the code here.
 */
#include "game/rooms/046-050/Rooms046To050.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {

namespace {
// Takes the clip as a pointer to a member of GameManager, so the caller names the sound and the
// manager is checked for being empty in one place. The drag classes below play their sounds
// through it.
void PlayClip(const Ref<GameManager>& gm, std::string GameManager::*clip) {
    if (gm) PlayOnce((*gm).*clip);
}

// These members are only held back on their own axis, wherever the rest of them stands.
struct AxisSlideDef {
    FollowAxis axis = FollowAxis::Y;
    float clampAt = 0;
    float endAt = 0;
    float restAt = 0;
    float restTime = 0.5f;
};
FollowRules AxisSlide(const AxisSlideDef& d) {
    // No clampPosition is worked out here, since the slide is held back along one axis; the flag
    // set next is what goes with that empty position, so the two belong together.
    FollowRules r = FollowRules::Slide(
        {.axis = d.axis, .clampAt = d.clampAt, .clampPosition = {}, .endAt = d.endAt, .restAt = d.restAt, .restTime = d.restTime});
    r.clampAxisOnly = true;
    return r;
}
}  // namespace

// ---- Room 046 ----

void Door046SlideBoxes::Describe(TypeInfo<Door046SlideBoxes>& t) {
    t.Inherit<FingerFollow>().Field("cloth", &Door046SlideBoxes::cloth);
}

// The boxes go left: they are held back at x -1.4, the drag counts as finished at -3.0, and the
// last stretch to -4.15 is a tween of half a second. endAt has to lie between the other two, or
// the finger could not reach it on the way.
FollowRules Door046SlideBoxes::Rules() const {
    return AxisSlide({.axis = FollowAxis::X, .clampAt = -1.4f, .endAt = -3.0f, .restAt = -4.15f, .restTime = 0.5f});
}

// The boxes take no new press while they glide to their resting place.
void Door046SlideBoxes::OnCompleteStart() { EnableCollider(gameObject(), false); }

// The cloth can be taken only from here on, once the boxes have come to rest and no longer lie
// over it.
void Door046SlideBoxes::OnTweenEnd() {
    SetTutorialState(controller.Get(), 2);
    EnableCollider(cloth.Get(), true);
}

void Door046Dog::Describe(TypeInfo<Door046Dog>& t) {
    t.Inherit<RoomScript>().Field("clothDog", &Door046Dog::clothDog).Field("switchLevelRegion", &Door046Dog::switchLevelRegion)
        .Method("HideDog", &Door046Dog::HideDog).Method("OpenThisDoor", &Door046Dog::OpenThisDoor);
}

// The position is absolute, not a shift, so a repeated call leaves the region in the same place.
void Door046Dog::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0.65f, 0, 0});
}

// A tap without the cloth costs nothing: the dog roars and shakes, and the player can try again.
// With the cloth the item is used up, the dog is swapped for clothDog and the room is solved in
// the same call, with no tween to wait for.
void Door046Dog::HideDog() {
    if (!DoorClosed()) return;
    if (!UsingSelectedItem("ClothItem")) {
        Play(&GameManager::sndRoar);
        tween::ShakeScale(gameObject(), 0.3f, 0.08f);
        return;
    }
    Tutorial(0);
    ConsumeSelectedItem();
    gameObject()->SetActive(false);
    if (clothDog) clothDog->SetActive(true);
    OpenThisDoor();
}

void Door046Dog::OpenThisDoor() {
    // HideDog has already set the guide to 0, so the reset in SolveRoom is not asked for.
    SolveRoom(controller.Get(), 46, /*resetTutorial=*/false);
    SetEnabled(false);
}

// ---- Room 047 ----

void Door047SlideStone::Describe(TypeInfo<Door047SlideStone>& t) { t.Inherit<FingerFollow>(); }

// The stone also goes left, though on the positive side: held at x 2.0, finished at 1.3, at rest
// at 0.6.
FollowRules Door047SlideStone::Rules() const {
    return AxisSlide({.axis = FollowAxis::X, .clampAt = 2.0f, .endAt = 1.3f, .restAt = 0.6f, .restTime = 0.5f});
}

// PickedItem sits on the same object as the drag. Turning it on after the tween keeps the press
// that drags the stone apart from the tap that picks it up.
void Door047SlideStone::OnTweenEnd() {
    SetTutorialState(controller.Get(), 2);
    if (auto* item = GetComponent<PickedItem>()) item->SetEnabled(true);
}

void Door047Tailgate::Describe(TypeInfo<Door047Tailgate>& t) {
    t.Inherit<RoomScript>().Field("hummerItem", &Door047Tailgate::hummerItem).Field("glass", &Door047Tailgate::glass)
        .Method("HitTailgate", &Door047Tailgate::HitTailgate);
}

// Any tap without the stone is ignored without a sound. With it, the item is used up, this sprite
// and the hammer both fade in to full alpha, and the hammer's collider goes on at once, before the
// fade is over. The guide moves to step 5 when the hammer is fully visible.
void Door047Tailgate::HitTailgate() {
    if (!DoorClosed() || !UsingSelectedItem("StoneItem")) return;
    Tutorial(0);
    ConsumeSelectedItem();
    Play(&GameManager::sndBlow);
    Puff(glass.Get(), 16);
    tween::Fade(GetComponent<SpriteRenderer>(), 1, 0.5f);
    Ref<Door047Tailgate> self(this);
    if (auto* hammer = hummerItem ? hummerItem->GetComponent<SpriteRenderer>() : nullptr)
        tween::Fade(hammer, 1, 0.5f).OnComplete([self] {
            if (self) self->Tutorial(5);
        });
    EnableCollider(hummerItem.Get(), true);
    // One blow is enough: with the collider off and the script disabled, the fades are not started
    // a second time.
    EnableCollider(gameObject(), false);
    SetEnabled(false);
}

void Door047Hummer::Describe(TypeInfo<Door047Hummer>& t) { t.Method("OnUp", &Door047Hummer::OnUp); }

// The object changes its picture on the release and the script then turns itself off, as the swap
// is needed once.
void Door047Hummer::OnUp() {
    SetSprite(gameObject(), "hamer");
    SetEnabled(false);
}

void Door047Hole::Describe(TypeInfo<Door047Hole>& t) {
    t.Inherit<RoomScript>().Field("switchLevelRegion", &Door047Hole::switchLevelRegion).Field("dust", &Door047Hole::dust)
        .Method("HitHole", &Door047Hole::HitHole).Method("OpenThisDoor", &Door047Hole::OpenThisDoor);
}

// The second use of an item in this room, with the hammer. The collider goes off before the fade
// starts, so a second tap in that half second cannot lead to a second OpenThisDoor. The room is
// solved when the hole is fully visible.
void Door047Hole::HitHole() {
    if (!DoorClosed() || !UsingSelectedItem("HummerItem")) return;
    Tutorial(0);
    ConsumeSelectedItem();
    Play(&GameManager::sndBlow);
    Puff(dust.Get(), 20);
    EnableCollider(gameObject(), false);
    Ref<Door047Hole> self(this);
    tween::Fade(GetComponent<SpriteRenderer>(), 1, 0.5f).OnComplete([self] {
        if (!self) return;
        self->OpenThisDoor();
    });
}

void Door047Hole::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({-1.8f, 0, 0});
    // The wall is broken through: the hole is the doorway, and takes no tap of its own.
    EnableCollider(gameObject(), false);
    // After HitHole the sprite already has alpha 1 and this fade changes nothing to see; if the
    // doorway is opened without that blow, it is what brings the hole into view.
    if (auto* s = GetComponent<SpriteRenderer>()) tween::Fade(s, 1, 0.5f);
}

// HitHole cleared the guide before its fade, so no reset is asked for here.
void Door047Hole::OpenThisDoor() {
    SolveRoom(controller.Get(), 47, /*resetTutorial=*/false);
    SetEnabled(false);
}

// ---- Room 048 ----

void Door048OpenBoxCover::Describe(TypeInfo<Door048OpenBoxCover>& t) {
    t.Inherit<RoomScript>().Field("openedBoxCover", &Door048OpenBoxCover::openedBoxCover)
        .Field("lever", &Door048OpenBoxCover::lever).Field("isRepaired", &Door048OpenBoxCover::isRepaired)
        .Method("OpenBoxCover", &Door048OpenBoxCover::OpenBoxCover).Method("MakeLever", &Door048OpenBoxCover::MakeLever);
}

// One tap handler serves two states, told apart by the cover's own renderer. While it is drawn,
// the tap opens the box; once the fade has ended and ShowRenderer has switched it off, the same
// tap goes to MakeLever.
void Door048OpenBoxCover::OpenBoxCover() {
    auto* cover = GetComponent<SpriteRenderer>();
    // The open box takes the same tap: that is where the tool goes.
    if (!cover || !cover->enabled()) return MakeLever();
    Play(&GameManager::sndTouch);
    Tutorial(0);
    // The collider stays off after the fade as well. Door048SlideLever::Complete turns it on
    // again, so the tool can be used on the box after the lever has been pulled.
    EnableCollider(gameObject(), false);
    if (auto* opened = openedBoxCover ? openedBoxCover->GetComponent<SpriteRenderer>() : nullptr) tween::Fade(opened, 1, 0.5f);
    Ref<Door048OpenBoxCover> self(this);
    tween::Fade(cover, 0, 0.5f).OnComplete([self] {
        if (!self) return;
        // A sprite faded to alpha 0 still counts as enabled. Without this line the next tap would
        // open the cover again and not reach MakeLever.
        ShowRenderer(self->gameObject(), false);
        EnableCollider(self->lever.Get(), true);
        self->Tutorial(2);
    });
}

// The mending shows in isRepaired alone, which Door048Button::PressButton reads to choose between
// the short circuit and the opening doors.
void Door048OpenBoxCover::MakeLever() {
    if (!DoorClosed() || !UsingSelectedItem("Tool")) return;
    Tutorial(5);
    ConsumeSelectedItem();
    Play(&GameManager::sndMagic);
    isRepaired = true;
    SetEnabled(false);
}

void Door048SlideLever::Describe(TypeInfo<Door048SlideLever>& t) {
    t.Inherit<FingerFollow>().Field("button", &Door048SlideLever::button).Field("boxCover", &Door048SlideLever::boxCover)
        .Field("tool", &Door048SlideLever::tool);
}

// The way is short, from y 0.09 to 0.12, as the lever needs a nudge upwards and not a long drag.
// Complete puts it back at the same 0.09, so a change to clampAt has to be made there too.
FollowRules Door048SlideLever::Rules() const {
    return AxisSlide({.axis = FollowAxis::Y, .clampAt = 0.09f, .endAt = 0.12f, .restAt = 0.09f});
}

void Door048SlideLever::OnButtonDown() { PlayClip(gameManager, &GameManager::sndClick); }

// Replaces the usual glide to restAt. The lever is mirrored by taking its y scale to -1, and when
// that is done the button turns green and the tool can be taken. The box takes taps at once. The
// script switches itself off, and Door048Button::Delay turns it on again if the box shorts out.
void Door048SlideLever::Complete() {
    // The lever flips over instead of sliding to a resting place.
    EnableCollider(gameObject(), false);
    SetTutorialState(controller.Get(), 0);
    PlayClip(gameManager, &GameManager::sndPushToInventory);
    Vec3 s = transform().localScale();
    Ref<Door048SlideLever> self(this);
    tween::Scale(gameObject(), Vec3{s.x, -1, s.z}, 0.2f).OnComplete([self] {
        if (!self) return;
        SetTutorialState(self->controller.Get(), 3);
        SetSprite(self->button.Get(), "green_button");
        EnableCollider(self->tool.Get(), true);
    });
    // The drag has left the lever near y 0.12; x and z are kept and y goes back to the start, so a
    // lever that has to be pulled again begins from the same place.
    Vec3 p = transform().localPosition();
    transform().SetLocalPosition({p.x, 0.09f, p.z});
    EnableCollider(boxCover.Get(), true);
    SetEnabled(false);
}

void Door048Tool::Describe(TypeInfo<Door048Tool>& t) { t.Method("OnUp", &Door048Tool::OnUp); }

// Draws the tool on the release, then switches the script off, as this is done once.
void Door048Tool::OnUp() {
    ShowRenderer(gameObject(), true);
    SetEnabled(false);
}

void Door048Button::Describe(TypeInfo<Door048Button>& t) {
    t.Inherit<RoomScript>().Field("lever", &Door048Button::lever).Field("boxCover", &Door048Button::boxCover)
        .Field("leftDoor", &Door048Button::leftDoor).Field("rightDoor", &Door048Button::rightDoor)
        .Field("sparkles", &Door048Button::sparkles)
        .Method("PressButton", &Door048Button::PressButton).Method("Delay", &Door048Button::Delay)
        .Method("OpenThisDoor", &Door048Button::OpenThisDoor);
}

// With all false, index 1 is left as it is, neither shown nor hidden; the other entries follow on.
// Empty entries are skipped, and the shake is added when sparks are shown, not when they are put
// out.
void Door048Button::ShowSparks(bool on, bool all) {
    for (size_t i = 0; i < sparkles.size(); ++i) {
        if (!sparkles[i] || (!all && i == 1)) continue;
        sparkles[i]->SetActive(on);
        if (on) tween::ShakeScale(sparkles[i].Get(), 0.4f, 0.3f);
    }
}

void Door048Button::PressButton() {
    // The picture is the state: the lever sets "green_button" and Delay sets "red_button", so the
    // index of the current sprite tells whether there is power. If the sprite collection is
    // reordered, GREEN_BUTTON_ID must follow.
    if (SpriteId(GetComponent<SpriteRenderer>()) != GREEN_BUTTON_ID) {
        Play(&GameManager::sndDz);
        return;
    }
    // Off for both outcomes below, so one press runs at a time. Delay turns it on again after a
    // short circuit; after a success it stays off.
    EnableCollider(gameObject(), false);
    Play(&GameManager::sndBeep2);
    auto* box = boxCover ? boxCover->GetComponent<Door048OpenBoxCover>() : nullptr;
    // A box that is missing counts as not mended. The sparks stay for a second before Delay undoes
    // the pull of the lever.
    if (!box || !box->isRepaired) {
        ShowSparks(true, true);
        Ref<Door048Button> self(this);
        tween::Delay(this, 1).OnComplete([self] {
            if (self) self->Delay();
        });
        return;
    }
    Tutorial(0);
    ShowSparks(true, false);
    Play(&GameManager::sndPushToInventory);
    // Both wings move for one second, so the end of the right one stands for both, and the room is
    // solved from that callback alone.
    tween::LocalMoveX(leftDoor.Get(), -1.36f, 1);
    Ref<Door048Button> self(this);
    tween::LocalMoveX(rightDoor.Get(), 2.65f, 1).OnComplete([self] {
        if (self) self->OpenThisDoor();
    });
    SetEnabled(false);
}

void Door048Button::Delay() {
    // The unmended box shorts out: the lever drops back and has to be pulled again.
    Play(&GameManager::sndDz);
    ShowSparks(false, true);
    Ref<Door048Button> self(this);
    // Only the sign of y is turned back; x and z keep what the lever has now.
    Vec3 s = lever ? lever->transform().localScale() : Vec3{1, 1, 1};
    tween::Scale(lever.Get(), Vec3{s.x, 1, s.z}, 0.2f).OnComplete([self] {
        if (!self) return;
        SetSprite(self->gameObject(), "red_button");
        // All of this waits for the lever to drop. The button is red again, the lever can be
        // dragged again, and the box takes no tap until the next pull, so the round starts over
        // with the cover already open.
        EnableCollider(self->gameObject(), true);
        if (auto* slide = self->lever ? self->lever->GetComponent<Door048SlideLever>() : nullptr) slide->SetEnabled(true);
        EnableCollider(self->lever.Get(), true);
        EnableCollider(self->boxCover.Get(), false);
    });
}

void Door048Button::OpenThisDoor() { SolveRoom(controller.Get(), 48, /*resetTutorial=*/false); }

// ---- Room 049 ----

void Door049Handler::Describe(TypeInfo<Door049Handler>& t) {
    t.Inherit<RoomScript>().Field("handlerController", &Door049Handler::handlerController)
        .Method("OnDown", &Door049Handler::OnDown).Method("OnRelease", &Door049Handler::OnRelease);
}

// The first speed check comes a full 0.1 seconds after the crank is first turned, as the timer
// runs down only while it is held.
void Door049Handler::Start() {
    RoomScript::Start();
    timer = 0.1f;
}

void Door049Handler::OnDown() {
    isUsed = true;
    Play(&GameManager::sndClick);
}

void Door049Handler::OnRelease() { isUsed = false; }

// Brings the angle into [0, 360). fmod keeps the sign of its input, so -10 stays -10 and becomes
// 350 by the added turn, while 370 becomes 10.
float Door049Handler::LocalZ() const {
    float z = std::fmod(transform().localEulerAngles().z, 360.0f);
    return z < 0 ? z + 360 : z;
}

// Turns the crank to the finger and decides whether it has arrived. It returns true once, at the
// end of the quarter turn; in the other cases the crank is still in play.
bool Door049Handler::FollowFinger() {
    // The left crank's arm points away from the finger's side (it hangs on the other hand).
    if (!PointAtPointer(gameObject(), IsLeft() ? 180 : 0, mousePosition, angle)) return false;
    float z = LocalZ();
    // Each crank turns a quarter one way only: the left counter-clockwise, the right clockwise.
    float done = IsLeft() ? 90 : 270;
    // One test catches both a turn too far and a turn the wrong way. The left crank at 120 has
    // gone too far, and at 358 it was turned backwards; both are above 95. For the right crank the
    // same holds for 240 and for 5. Exactly 0 is its start and is let through.
    bool overshot = IsLeft() ? z > 95 : z > 0 && z < 265;
    // The left crank arrives between 90 and 95, the right one between 265 and 270. At 92 the left
    // one is done and is then set to an even 90.
    bool reached = IsLeft() ? z > 90 : z >= 265 && z < 270;
    if (overshot) {
        Snap(0);
        return false;
    }
    if (!reached) return false;
    isUsed = false;
    // The collider must be off before CheckHandler is called, because that is how the controller
    // sees that this crank is finished.
    EnableCollider(gameObject(), false);
    Snap(done);
    if (handlerController) handlerController->CheckHandler();
    return true;
}

// Checks in windows of 0.1 seconds. In the first half prePos keeps following the crank; in the
// second half it stands still, and at the end the angle is compared with it. More than 10 degrees
// in about 0.05 seconds, roughly 200 degrees a second, sends the crank back to 0.
void Door049Handler::LimitSpeed() {
    timer -= Time::deltaTime;
    if (timer > 0) {
        if (timer >= 0.05f) prePos = LocalZ();
        return;
    }
    timer = 0.1f;
    float z = LocalZ();
    // The sign is chosen so that forward is positive for both: the left from 20 to 35 gives 15,
    // the right from 300 to 285 gives 15 too, and both are too fast. Turning slowly back gives a
    // negative value and passes.
    float turned = IsLeft() ? z - prePos : prePos - z;
    if (turned <= MAX_TURN) return;
    Play(&GameManager::sndDz);
    // The finger loses its hold, so the player has to press again to go on.
    isUsed = false;
    Snap(0);
}

void Door049Handler::Update() {
    if (!isUsed) return;
    // A crank that has just arrived skips the speed check, which could otherwise throw it back to
    // 0 after it was counted.
    if (FollowFinger()) return;
    auto* c = GetComponent<Collider2D>();
    if (c && c->enabled()) LimitSpeed();
}

void Door049Controller::Describe(TypeInfo<Door049Controller>& t) {
    t.Inherit<RoomScript>().Field("leftHandler", &Door049Controller::leftHandler)
        .Field("rightHandler", &Door049Controller::rightHandler).Method("CheckHandler", &Door049Controller::CheckHandler);
}

namespace {
// A missing object or collider reads as off, which CheckHandler takes as a crank that is done.
bool ColliderOn(const Ref<GameObject>& o) {
    auto* c = o ? o->GetComponent<Collider2D>() : nullptr;
    return c && c->enabled();
}
}  // namespace

// Works in either order. If the right crank is finished first, the call ends at the left one; when
// the left follows, both colliders are off and the guide passes through step 2 to 0 in one call.
// Disabling the script keeps the room from being solved twice.
void Door049Controller::CheckHandler() {
    if (!enabled() || ColliderOn(leftHandler)) return;
    Tutorial(2);
    if (ColliderOn(rightHandler)) return;
    Tutorial(0);
    SolveRoom(controller.Get(), 49, /*resetTutorial=*/false);
    SetEnabled(false);
}

// ---- Room 050 ----

void Door050Map::Describe(TypeInfo<Door050Map>& t) {
    t.Inherit<RoomScript>().Field("mark", &Door050Map::mark).Field("screen", &Door050Map::screen)
        .Method("ShowMap", &Door050Map::ShowMap).Method("HideMap", &Door050Map::HideMap);
}

void Door050Map::Start() {
    RoomScript::Start();
    // Taken before any tween moves the map, as HideMap sends it back to exactly these values.
    startScale = transform().localScale();
    startPosition = transform().localPosition();
    RasteriseForCloseUp(gameObject());
}

// isActive is set before the tweens, so a second tap during the half second does not start them
// again. The mark appears with step 2 when the map has reached its full size.
void Door050Map::ShowMap() {
    if (isActive) return;
    isActive = true;
    Tutorial(0);
    ShowRenderer(gameObject(), true);
    Play(&GameManager::sndPushToInventory);
    tween::LocalMove(gameObject(), {0, 0, -1}, 0.5f);
    Ref<Door050Map> self(this);
    tween::Scale(gameObject(), Vec3{1, 1, 0}, 0.5f).OnComplete([self] {
        if (!self) return;
        if (self->mark) self->mark->SetActive(true);
        self->Tutorial(2);
    });
}

// The mark goes at once, the map glides back and is then put away. The screen can be pushed only
// after that, so the drag cannot begin behind a map that is still moving.
void Door050Map::HideMap() {
    if (!isActive) return;
    Play(&GameManager::sndClick2);
    Tutorial(0);
    tween::LocalMove(gameObject(), startPosition, 0.5f);
    Ref<Door050Map> self(this);
    tween::Scale(gameObject(), startScale, 0.5f).OnComplete([self] {
        if (!self) return;
        EnableCollider(self->screen.Get(), true);
        self->Tutorial(3);
        self->gameObject()->SetActive(false);
    });
    if (mark) mark->SetActive(false);
    EnableCollider(gameObject(), false);
    SetEnabled(false);
}

void Door050MoveScreen::Describe(TypeInfo<Door050MoveScreen>& t) { t.Inherit<FingerFollow>(); }

// The screen goes up: held at y 1.35, finished at 2.0, then carried on to 4 in one second.
FollowRules Door050MoveScreen::Rules() const {
    return AxisSlide({.axis = FollowAxis::Y, .clampAt = 1.35f, .endAt = 2.0f, .restAt = 4, .restTime = 1});
}

void Door050MoveScreen::OnButtonDown() { PlayClip(gameManager, &GameManager::sndClick); }

// The room is solved when the screen is out of the way, not when the finger has done its part.
void Door050MoveScreen::OnTweenEnd() {
    gameObject()->SetActive(false);
    SolveRoom(controller.Get(), 50, /*resetTutorial=*/false);
}

// Each class is entered under the same text as its name. A new script for these rooms needs its
// line here as well as its Describe.
void RegisterRooms046To050(TypeRegistry& r) {
    r.Register<Door046SlideBoxes>("Door046SlideBoxes");
    r.Register<Door046Dog>("Door046Dog");
    r.Register<Door047SlideStone>("Door047SlideStone");
    r.Register<Door047Tailgate>("Door047Tailgate");
    r.Register<Door047Hummer>("Door047Hummer");
    r.Register<Door047Hole>("Door047Hole");
    r.Register<Door048OpenBoxCover>("Door048OpenBoxCover");
    r.Register<Door048SlideLever>("Door048SlideLever");
    r.Register<Door048Tool>("Door048Tool");
    r.Register<Door048Button>("Door048Button");
    r.Register<Door049Handler>("Door049Handler");
    r.Register<Door049Controller>("Door049Controller");
    r.Register<Door050Map>("Door050Map");
    r.Register<Door050MoveScreen>("Door050MoveScreen");
}

}  // namespace lumi
