/*
 * Runs the puzzles of rooms 82 to 84 and registers the script types of rooms 81 to 85. Touch
 * handlers change the objects of a room and then test the result: in room 82 the pictures shown
 * square by square, in room 83 the selected inventory item, in room 84 the digits typed so far. In
 * rooms 82 and 84 a pointing finger is placed anew from that same state. In room 83 the order of
 * steps is kept by colliders, since one step turns on the collider of the next. A finished puzzle
 * goes to SolveRoom with its room number.
 */
#include "game/rooms/081-085/Rooms081To085.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "game/core/GameManager.h"
#include "game/core/RoomController.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {

namespace {
// Leaves z out, because a carried part in room 82 is lifted to z -4 and would otherwise measure
// far from the parts lying under it.
float DistanceXY(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y); }
// Takes a pointer to the clip's field instead of the clip, so a missing manager is caught before
// the field is read.
void PlayClip(const GameManager* gm, std::string GameManager::*clip) {
    if (gm) PlayOnce((*gm).*clip);
}
}  // namespace

// ---- Room 082 ----

void Door082Cell::Describe(TypeInfo<Door082Cell>& t) { t.Field("part", &Door082Cell::part); }

void Door082ChangeParts::Describe(TypeInfo<Door082ChangeParts>& t) {
    t.Field("parts", &Door082ChangeParts::parts).Field("spritesId", &Door082ChangeParts::spritesId)
        .Field("switches", &Door082ChangeParts::switches)
        .Method("Change", &Door082ChangeParts::Change).Method("ChangePartsSprite", &Door082ChangeParts::ChangePartsSprite);
}

// Toggles between two pictures: with spritesId {9, 4} a part showing 9 turns to 4, and one showing
// 4, or anything else, turns to 9.
void Door082ChangeParts::ChangePartsSprite() {
    auto* shown = GetComponent<SpriteRenderer>();
    if (!shown || spritesId.size() < 2) return;
    int next = SpriteId(shown) == spritesId[0] ? spritesId[1] : spritesId[0];
    // The ids are indexes into the sprite collection; one outside it leaves the picture as it is.
    if (next < 0 || next >= static_cast<int>(shown->collection.size())) return;
    shown->SetSprite(shown->collection[static_cast<size_t>(next)]);
}

void Door082ChangeParts::Change() {
    for (Ref<Door082ChangeParts>& p : parts)
        if (p) p->ChangePartsSprite();
}

void Door082MovePart::Describe(TypeInfo<Door082MovePart>& t) {
    t.Inherit<FingerFollow>().Field("startPos", &Door082MovePart::startPos)
        .Field("partsController", &Door082MovePart::partsController).Field("parts", &Door082MovePart::parts)
        .Field("cell", &Door082MovePart::cell).Field("preCell", &Door082MovePart::preCell)
        .Field("prePart", &Door082MovePart::prePart).Method("CheckPartPos", &Door082MovePart::CheckPartPos);
}

FollowRules Door082MovePart::Rules() const { return FollowRules::Plane({}); }

// The base class starts first; the check then records where the part lies, which the first release
// needs as its way home.
void Door082MovePart::Start() {
    FingerFollow::Start();
    CheckPartPos();
}

// Takes the snapshot a release works from: resting place, square, and the part that square holds.
// It has to run again after positions or links change, or the next release would return to, or
// swap from, an old state.
void Door082MovePart::CheckPartPos() {
    startPos = transform().localPosition();
    preCell = cell;
    prePart = cell ? cell->part : Ref<Door082MovePart>();
    // Tutorial also tests for a finished picture through CheckCell, so taking a snapshot can open
    // the door.
    if (partsController) partsController->Tutorial();
}

void Door082MovePart::OnButtonDown() {
    if (!gameManager || gameManager->GetDoorState() != GameManager::STATE_DOOR_CLOSED) {
        ButtonRelease();
        return;
    }
    Vec3 p = transform().localPosition();
    transform().SetLocalPosition({p.x, p.y, -4});  // above the other parts while it is carried
    PlayClip(gameManager.Get(), &GameManager::sndClick);
}

// Decides between tap, swap and return. After a tap the search for a neighbour still follows, so a
// tapped part also ends on startPos, z included, unless it lies close enough to another part to
// swap.
void Door082MovePart::OnButtonRelease() {
    // A press refused while the door is not shut ends here too: it neither flips nor swaps.
    if (!gameManager || gameManager->GetDoorState() != GameManager::STATE_DOOR_CLOSED) {
        transform().SetLocalPosition(startPos);
        return;
    }
    Vec3 here = transform().localPosition();
    // A part from (1, 1) let go at (1.1, 1.2) has moved about 0.22 and flips; let go at (1.3, 1.3)
    // it has moved about 0.42 and does not.
    if (DistanceXY(here, startPos) < TAP_DISTANCE) {
        if (auto* change = GetComponent<Door082ChangeParts>()) change->Change();
        if (partsController) partsController->Tutorial();
    }
    if (!partsController) {
        transform().SetLocalPosition(startPos);
        return;
    }
    for (Ref<Door082MovePart>& other : partsController->parts) {
        // A part with the same object name as this one is passed over too, so two parts can swap
        // only if their names differ.
        if (!other || other.Get() == this || other->gameObject()->name() == gameObject()->name()) continue;
        // The first close part in list order takes the swap, and the return keeps one drop from
        // swapping twice.
        if (DistanceXY(other->transform().localPosition(), here) < SWAP_DISTANCE) {
            SwapWith(*other);
            return;
        }
    }
    transform().SetLocalPosition(startPos);
}

// Both links (square -> part, part -> square) change together, from the copies taken at the last check.
void Door082MovePart::SwapWith(Door082MovePart& other) {
    transform().SetLocalPosition(other.startPos);
    other.transform().SetLocalPosition(startPos);
    // With this part A on square 0 and the other part B on square 4, square 0 gets B and square 4
    // gets A; then B.cell becomes square 0 and A.cell square 4. The squares are written first
    // because other.cell must still name the old square on the next line.
    if (cell) cell->part = other.prePart;
    if (other.cell) other.cell->part = prePart;
    other.cell = preCell;
    cell = other.preCell;
    // Comes after both positions and all four links are set, since the listed parts copy them now
    // and the picture is tested on the way.
    partsController->CheckAllPos();
    transform().SetLocalPosition(startPos);
}

void Door082PartsController::Describe(TypeInfo<Door082PartsController>& t) {
    t.Field("parts", &Door082PartsController::parts).Field("cellsController", &Door082PartsController::cellsController)
        .Field("touch", &Door082PartsController::touch).Field("switchLevelRegion", &Door082PartsController::switchLevelRegion)
        .Field("controller", &Door082PartsController::controller)
        .Method("Tutorial", &Door082PartsController::Tutorial).Method("CheckCell", &Door082PartsController::CheckCell)
        .Method("OpenThisDoor", &Door082PartsController::OpenThisDoor);
}

void Door082PartsController::CheckAllPos() {
    for (Ref<Door082MovePart>& p : parts)
        if (p) p->CheckPartPos();
}

// First the misplaced parts, one at a time: the finger drags part k to square k.
void Door082PartsController::Tutorial() {
    // Runs first because it can finish the room and disable this controller, which the next line
    // then sees. It also keeps the test working where no finger is linked.
    CheckCell();
    if (!enabled() || !touch) return;
    // Parts and squares are paired by index, so a surplus in the longer list is left out.
    size_t count = std::min(parts.size(), cellsController.size());
    for (size_t k = 0; k < count; ++k) {
        if (!parts[k] || !cellsController[k] || parts[k]->cell == cellsController[k]) continue;
        // The earlier looped move has to end first, or it would go on pulling the finger away from
        // its new start.
        TweenManager::Get().Kill(touch.Get());
        touch->transform().SetLocalPosition(parts[k]->transform().localPosition());
        tween::LocalMove(touch.Get(), cellsController[k]->transform().localPosition(), 1).SetLoops(-1);
        return;
    }
    // Every pair fits, so the drag hint ends, and the second CheckCell places the finger when no
    // tween moves it any more.
    TweenManager::Get().Kill(touch.Get());
    CheckCell();
}

// Then the pictures: the finger rests on the first square showing the wrong one (tap it).
void Door082PartsController::CheckCell() {
    // Disabled means finished. One CheckAllPos round calls this several times, and without the
    // test the calls after the solving one would solve the room again.
    if (!enabled()) return;
    // Judges the picture shown in a square, not which part shows it. Square 0 needs 9, so a part
    // showing 6 there stops the loop and calls the finger to square 0. An empty square counts as
    // wrong.
    for (size_t k = 0; k < cellsController.size() && k < std::size(REQUIRED_SPRITES); ++k) {
        Door082Cell* square = cellsController[k].Get();
        Door082MovePart* part = square ? square->part.Get() : nullptr;
        if (part && SpriteId(part->GetComponent<SpriteRenderer>()) == REQUIRED_SPRITES[k]) continue;
        if (touch && square) touch->transform().SetLocalPosition(square->transform().localPosition());
        return;
    }
    // No square failed. The parts lose their colliders before the door opens, so a later tap
    // cannot flip the finished picture.
    if (touch) touch->SetActive(false);
    for (Ref<Door082MovePart>& p : parts)
        if (p) EnableCollider(p->gameObject(), false);
    OpenThisDoor();
}

void Door082PartsController::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0, -0.8f, -2});
}

void Door082PartsController::OpenThisDoor() {
    SolveRoom(controller.Get(), 82);
    SetEnabled(false);
}

// ---- Room 083 ----

void Door083Flower::Describe(TypeInfo<Door083Flower>& t) {
    t.Inherit<RoomScript>().Field("items", &Door083Flower::items).Field("stone", &Door083Flower::stone)
        .Field("lamp", &Door083Flower::lamp).Field("tool", &Door083Flower::tool)
        .Field("switchLevelRegion", &Door083Flower::switchLevelRegion)
        .Method("AddedCristal", &Door083Flower::AddedCristal).Method("OpenThisDoor", &Door083Flower::OpenThisDoor);
}

// Goes by the selected item alone and keeps no count of crystals. The guide's states interleave
// with the room's other scripts: 4 here, 5 from the stone, 6 here, 7 from the lamp, 8 here, 10
// from the cover, and 0 with the last crystal.
void Door083Flower::AddedCristal() {
    if (!DoorClosed()) return;
    if (UsingSelectedItem("CristalItem1")) {
        SetCristal(1, 4, stone.Get());
    } else if (UsingSelectedItem("CristalItem2")) {
        SetCristal(2, 6, lamp.Get());
    } else if (UsingSelectedItem("CristalItem3")) {
        SetCristal(3, 8, tool.Get());
    } else if (UsingSelectedItem("CristalItem4")) {
        // The last crystal has no next hiding place, so null is passed for it and the door opens
        // instead.
        SetCristal(4, 0, nullptr);
        OpenThisDoor();
    }
}

void Door083Flower::SetCristal(int index, int tutorialState, GameObject* next) {
    ConsumeSelectedItem();
    Play(&GameManager::sndTick);
    Tutorial(tutorialState);
    // The index is used as it is, so the crystals sit at items[1] to items[4] and the list needs
    // five entries. With a shorter list the crystal is not shown, but the next step still opens.
    if (index < static_cast<int>(items.size()) && items[static_cast<size_t>(index)])
        items[static_cast<size_t>(index)]->SetActive(true);
    EnableCollider(next, true);
}

void Door083Flower::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0, 0, 0});
}

void Door083Flower::OpenThisDoor() {
    if (!DoorClosed()) return;
    SolveRoom(controller.Get(), 83);
    SetEnabled(false);
}

void Door083SlideStone::Describe(TypeInfo<Door083SlideStone>& t) {
    t.Inherit<FingerFollow>().Field("cristal", &Door083SlideStone::cristal);
}

// Pushed right from its place by the wall; it cannot go further left than where it lies.
FollowRules Door083SlideStone::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = -1.37f, .clampPosition = {-1.37f, -2.2f, 0},
                               .endAt = -1, .restAt = 0});
}

void Door083SlideStone::OnButtonDown() {
    if (!gameManager || gameManager->GetDoorState() != GameManager::STATE_DOOR_CLOSED) ButtonRelease();
}

// The crystal's collider is turned on here, after the slide, so it becomes reachable once the
// stone is out of the way.
void Door083SlideStone::OnCompleteStart() {
    SetTutorialState(controller.Get(), 5);
    EnableCollider(cristal.Get(), true);
}

void Door083RotateLamp::Describe(TypeInfo<Door083RotateLamp>& t) {
    t.Inherit<FingerFollow>().Field("ctistal", &Door083RotateLamp::ctistal);
}

// Half a degree per pixel of sideways finger movement; the band test below replaces the usual clamp.
FollowRules Door083RotateLamp::Rules() const { return FollowRules::Turn({.finger = FollowFinger::X, .divisor = 2}); }

void Door083RotateLamp::OnButtonDown() {
    if (!gameManager || gameManager->GetDoorState() != GameManager::STATE_DOOR_CLOSED) {
        ButtonRelease();
        return;
    }
    PlayClip(gameManager.Get(), &GameManager::sndBeep);
}

// Clockwise angles are negative and get folded into 0 to 360. A turn of -30 reads 330 and goes on
// following the finger, -55 reads 305 and lies in the band, while -70 reads 290 and +20 reads 20,
// which both spring back to 0.
void Door083RotateLamp::ApplyClamp() {
    float angle = FingerFollow::SignedAngle(transform().localEulerAngles().z);
    if (angle < 0) angle += 360;
    if (angle < UNCOVERED_FROM) {
        transform().SetLocalEulerAngles({0, 0, 0});
        return;
    }
    if (angle > UNCOVERED_TO) return;
    SetTutorialState(controller.Get(), 7);
    // The press ends and the script is disabled without touching the angle, so the lamp stays
    // where it was turned.
    ButtonRelease();
    EnableCollider(gameObject(), false);
    EnableCollider(ctistal.Get(), true);
    SetEnabled(false);
}

void Door083Cover::Describe(TypeInfo<Door083Cover>& t) {
    t.Inherit<RoomScript>().Field("cristal", &Door083Cover::cristal).Field("dust", &Door083Cover::dust)
        .Method("DropCover", &Door083Cover::DropCover);
}

void Door083Cover::DropCover() {
    if (!DoorClosed() || !UsingSelectedItem("Tool")) return;
    ConsumeSelectedItem();
    Tutorial(10);
    Play(&GameManager::sndBlow);
    BurstParticles(dust.Get(), 18);
    // The cover stops taking touches at once, while the crystal waits for the half second of the
    // fade.
    EnableCollider(gameObject(), false);
    // The callback runs after this method has returned, so it keeps Refs and tests the cover
    // before using it.
    Ref<GameObject> cover(gameObject());
    Ref<GameObject> cristalUnder = cristal;
    tween::Fade(GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([cover, cristalUnder] {
        if (cover) cover->SetActive(false);
        EnableCollider(cristalUnder.Get(), true);
    });
}

// ---- Room 084 ----

namespace {
// The depth passed is the camera's distance from the z = 0 plane: a camera at z -10 gives 10.
// Without an item the touch reads as (0, 0).
Vec3 PointerInWorld(const Clickable* item) {
    Vec2 touch = item ? item->touchPosition() : Vec2{};
    const Camera& cam = Engine::Current()->worldCamera();
    return cam.ScreenToWorldPoint({touch.x, touch.y, -cam.z()});
}
}  // namespace

void Door084Button::Describe(TypeInfo<Door084Button>& t) {
    t.Field("value", &Door084Button::value).Field("controller", &Door084Button::controller)
        .Field("tutorialController", &Door084Button::tutorialController)
        .Field("gameController", &Door084Button::gameController).Method("Click", &Door084Button::Click);
}

void Door084Button::Start() {
    gameManager = FindGameManager(this);
    item = uiItem();
}

// Press and lift are compared in world units: 0.07 apart types the digit, 0.2 apart types nothing.
// OnDisable removes both handlers, so a button enabled again does not answer twice.
void Door084Button::OnEnable() {
    Subscribe(&Clickable::OnDown, [this] { mouseDownPos = PointerInWorld(uiItem()); });
    Subscribe(&Clickable::OnUp, [this] {
        if (DistanceXY(mouseDownPos, PointerInWorld(uiItem())) < PRESS_SLOP) Click();
    });
}

void Door084Button::OnDisable() {
    Unsubscribe(&Clickable::OnDown);
    Unsubscribe(&Clickable::OnUp);
}

void Door084Button::Click() {
    PlayClip(gameManager.Get(), &GameManager::sndClick2);
    // The pressed colour goes on before PutValue, because a wrong digit paints the listed buttons
    // raised again; the other way round the wrong key would stay dark.
    if (auto* shown = GetComponent<SpriteRenderer>()) shown->color = Door084Controller::PRESSED;
    if (controller) controller->PutValue(value);
    // Asked after PutValue, which has just moved the tutorial's index on or back to 0.
    if (tutorialController && tutorialController->Shown()) tutorialController->Tutorial();
}

void Door084Controller::Describe(TypeInfo<Door084Controller>& t) {
    t.Field("validValue", &Door084Controller::validValue).Field("controller", &Door084Controller::controller)
        .Field("buttons", &Door084Controller::buttons).Field("tutorialController", &Door084Controller::tutorialController);
}

void Door084Controller::Start() {
    gameManager = FindGameManager(this);
    currentValue.clear();
}

// A wrong digit anywhere starts the whole code over.
void Door084Controller::PutValue(const std::string& digit) {
    // With validValue "471", the entries "4" and "47" are correct beginnings, while "48" clears
    // everything. The wrong digit is not kept as a new first one, so the next try begins with 4
    // again.
    currentValue += digit;
    // Counted before the test; the failing branch sets it back to 0, so afterwards it names the
    // next digit to type.
    if (tutorialController) ++tutorialController->i;
    if (currentValue.size() > validValue.size() || validValue.compare(0, currentValue.size(), currentValue) != 0) {
        PlayClip(gameManager.Get(), &GameManager::sndDz);
        currentValue.clear();
        if (tutorialController) tutorialController->i = 0;
        for (Ref<SpriteRenderer>& b : buttons)
            if (b) b->color = RAISED;
        return;
    }
    if (currentValue != validValue) return;
    // The keys stop taking touches before the room is solved, since a further digit would overrun
    // the code and count as wrong.
    for (Ref<SpriteRenderer>& b : buttons)
        if (b) EnableCollider(b->gameObject(), false);
    SolveRoom(controller.Get(), 84, false);
}

void Door084Keyboard::Describe(TypeInfo<Door084Keyboard>& t) {
    t.Inherit<FingerFollow>().Field("keyboard", &Door084Keyboard::keyboard).Field("prePos", &Door084Keyboard::prePos)
        .Field("tutorialController", &Door084Keyboard::tutorialController).Field("isUsed", &Door084Keyboard::isUsed);
}

// Up and down in its slot; the slot's ends are held in ApplyClamp.
FollowRules Door084Keyboard::Rules() const {
    FollowRules rules;
    rules.axis = FollowAxis::Y;
    return rules;
}

void Door084Keyboard::OnButtonDown() {
    if (!gameManager || gameManager->GetDoorState() != GameManager::STATE_DOOR_CLOSED) {
        ButtonRelease();
        return;
    }
    // Moved() is the linked strip, not the handle under the finger, so the strip's place is the
    // one recorded.
    prePos = Moved()->transform().localPosition();
}

// Holds the strip inside its slot: a y of 0.6 becomes 0.45. Once set, isUsed stays set until the
// release, so dragging a strip away and back still counts as a move.
void Door084Keyboard::ApplyClamp() {
    Transform& t = Moved()->transform();
    Vec3 p = t.localPosition();
    float held = std::clamp(p.y, -TRAVEL, TRAVEL);
    if (held != p.y) t.SetLocalPosition({p.x, held, p.z});
    Vec3 now = t.localPosition();
    if (now.x != prePos.x || now.y != prePos.y || now.z != prePos.z) isUsed = true;
}

// Snaps the strip to an end: y 0.1 goes to 0.45, -0.1 to -0.45, and 0 counts as up. The move is
// judged before the snap, and the tutorial is asked after it because StripOver needs the final
// place.
void Door084Keyboard::OnButtonRelease() {
    Transform& t = Moved()->transform();
    Vec3 p = t.localPosition();
    bool moved = p.x != prePos.x || p.y != prePos.y || p.z != prePos.z || isUsed;
    t.SetLocalPosition({p.x, p.y >= 0 ? TRAVEL : -TRAVEL, p.z});
    if (moved && tutorialController && tutorialController->Shown()) tutorialController->Tutorial();
    isUsed = false;
    prePos = {0, 0, 0};
}

void Door084Tutorial::Describe(TypeInfo<Door084Tutorial>& t) {
    t.Field("keyboard1", &Door084Tutorial::keyboard1).Field("keyboard2", &Door084Tutorial::keyboard2)
        .Field("touch", &Door084Tutorial::touch).Field("rkeyboard1", &Door084Tutorial::rkeyboard1)
        .Field("rkeyboard2", &Door084Tutorial::rkeyboard2).Field("numbers", &Door084Tutorial::numbers)
        .Field("doorController", &Door084Tutorial::doorController).Field("points", &Door084Tutorial::points)
        .Field("i", &Door084Tutorial::i).Method("Tutorial", &Door084Tutorial::Tutorial);
}

void Door084Tutorial::Start() { Tutorial(); }

bool Door084Tutorial::Shown() const {
    // The guide is hidden by position: a local x of 10 or more counts as out of view, and so does
    // a missing controller or animator.
    Animator* guide = doorController ? doorController->tutorialAnimator.Get() : nullptr;
    return guide && guide->gameObject()->transform().localPosition().x < 10;
}

// A strip covers a key when the key's centre lies on the strip.
GameObject* Door084Tutorial::StripOver(const GameObject* button) const {
    // World positions are used because keys and strips may have different parents. For a key at
    // (1, 0.4), a strip at (1.2, 0) is 0.2 and 0.4 away and covers it; at (1.2, 0.9) it is 0.5
    // away in y and does not.
    if (!button) return nullptr;
    Vec3 b = button->transform().position();
    for (const Ref<GameObject>& strip : {keyboard1, keyboard2, rkeyboard1, rkeyboard2}) {
        if (!strip) continue;
        Vec3 s = strip->transform().position();
        if (std::fabs(s.x - b.x) < Door084Keyboard::TRAVEL && std::fabs(s.y - b.y) < Door084Keyboard::TRAVEL)
            return strip.Get();
    }
    return nullptr;
}

void Door084Tutorial::Tutorial() {
    // An index past the last number, as after the final digit, leaves the finger as it is.
    if (!touch || i < 0 || i >= static_cast<int>(numbers.size())) return;
    GameObject* button = numbers[static_cast<size_t>(i)].Get();
    TweenManager::Get().Kill(touch.Get());
    GameObject* strip = StripOver(button);
    if (!strip) {
        if (button) touch->transform().SetPosition(button->transform().position());
        return;
    }
    // Slide the strip off the key: a strip resting up goes down, one resting down goes up.
    Vec3 s = strip->transform().position();
    touch->transform().SetPosition({s.x, s.y, 0});
    float way = strip->transform().localPosition().y >= 0 ? -1.0f : 1.0f;
    // The sweep is one full unit, a little more than the 0.9 a strip travels from end to end.
    tween::LocalMoveY(touch.Get(), touch->transform().localPosition().y + way, 1).SetLoops(-1);
}

// Rooms 81 and 85 appear only here, because their classes add nothing to the shared keypad classes
// they inherit.
void RegisterRooms081To085(TypeRegistry& r) {
    r.Register<Door081KeyboardButton>("Door081KeyboardButton");
    r.Register<Door081KeyboardEventsHandler>("Door081KeyboardEventsHandler");
    r.Register<Door082Cell>("Door082Cell");
    r.Register<Door082ChangeParts>("Door082ChangeParts");
    r.Register<Door082MovePart>("Door082MovePart");
    r.Register<Door082PartsController>("Door082PartsController");
    r.Register<Door083Flower>("Door083Flower");
    r.Register<Door083SlideStone>("Door083SlideStone");
    r.Register<Door083RotateLamp>("Door083RotateLamp");
    r.Register<Door083Cover>("Door083Cover");
    r.Register<Door084Button>("Door084Button");
    r.Register<Door084Controller>("Door084Controller");
    r.Register<Door084Keyboard>("Door084Keyboard");
    r.Register<Door084Tutorial>("Door084Tutorial");
    r.Register<Door085KeyboardButton>("Door085KeyboardButton");
    r.Register<Door085KeyboardEventsHandler>("Door085KeyboardEventsHandler");
}

}  // namespace lumi
