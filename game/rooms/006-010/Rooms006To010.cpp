/*
 * Moves rooms 6 to 10 forward one step at a time, on taps, drags and finished tweens. An item step
 * first asks for the selected inventory item by name and returns if it is another one; then it
 * shows a sprite, or switches on the object or collider the next step needs. Progress therefore
 * lives mostly in what is visible and touchable, with few counters. Each room ends in an
 * OpenThisDoor that calls SolveRoom with the room's number, reached by a delayed Invoke or from a
 * tween's end. Tween callbacks hold a Ref to their component and test it, since it may be gone by
 * then.
 */
#include "game/rooms/006-010/Rooms006To010.h"

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "game/inventory/PickedItem.h"
#include "game/core/RoomHelpers.h"
#include "game/rooms/rooms.h"

namespace lumi {

// ---- Room 006 ----

void Door006OpenChest::Describe(TypeInfo<Door006OpenChest>& t) {
    t.Inherit<RoomScript>().Field("dynamite", &Door006OpenChest::dynamite)
        .Method("OpenChest", &Door006OpenChest::OpenChest);
}

void Door006OpenChest::OpenChest() {
    if (!UsingSelectedItem("Scrap")) return;
    Play(&GameManager::sndBlow);
    // Takes no name and uses up whatever is selected, so it must stay behind the name check above.
    ConsumeSelectedItem();
    if (auto* s = GetComponent<SpriteRenderer>()) s->SetSprite("ChestOpen");
    if (dynamite) dynamite->SetActive(true);
}

void Door006Dynamite::Describe(TypeInfo<Door006Dynamite>& t) {
    // Invoke asks for "OpenThisDoor" by this string, so the name here and the one in Dynamite must
    // change together.
    t.Inherit<RoomScript>().Field("matchBox", &Door006Dynamite::matchBox)
        .Method("Dynamite", &Door006Dynamite::Dynamite).Method("OpenThisDoor", &Door006Dynamite::OpenThisDoor);
}

// One spot takes both items in turn. No field records the stage: the order holds because the first
// branch is what makes the matchbox touchable.
void Door006Dynamite::Dynamite() {
    if (UsingSelectedItem("DynamiteItem")) {
        Tutorial(5);
        Play(&GameManager::sndTouch);
        ConsumeSelectedItem();
        ShowRenderer(gameObject(), true);
        // The matchbox can only be taken once the dynamite lies here.
        EnableCollider(matchBox.Get(), true);
    } else if (UsingSelectedItem("MatchBox")) {
        Tutorial(0);
        Play(&GameManager::sndMatches);
        ConsumeSelectedItem();
        // Leaves a second between the striking match and the blast that opens the door.
        Invoke("OpenThisDoor", 1.0f);
    }
}

void Door006Dynamite::OpenThisDoor() {
    Play(&GameManager::sndGun);
    // The hint was already set to 0 when the match was struck, so SolveRoom is not asked to reset
    // it.
    SolveRoom(controller.Get(), 6, /*resetTutorial=*/false);
}

// ---- Room 007 ----

void Door007Wheel::Describe(TypeInfo<Door007Wheel>& t) {
    t.Inherit<RoomScript>().Field("wheelItem", &Door007Wheel::wheelItem)
        .Method("AddedWheel", &Door007Wheel::AddedWheel).Method("ChargeSprite", &Door007Wheel::ChargeSprite);
}

void Door007Wheel::AddedWheel() {
    if (!UsingSelectedItem("WheelItem")) return;
    Tutorial(4);
    Play(&GameManager::sndTouch);
    ConsumeSelectedItem();
    ShowRenderer(gameObject(), true);
    // Hands over to the turning component on the same object, whose Update does the rest of the
    // room.
    if (auto* slide = GetComponent<Door007SlideWheel>()) slide->SetEnabled(true);
}

void Door007Wheel::ChargeSprite() {
    if (!wheelItem) return;
    if (auto* s = wheelItem->GetComponent<SpriteRenderer>()) s->SetSprite("Wheel");
}

void Door007SlideWheel::Describe(TypeInfo<Door007SlideWheel>& t) {
    t.Inherit<RoomScript>().Field("rotation", &Door007SlideWheel::rotation).Field("isBegan", &Door007SlideWheel::isBegan)
        .Method("OnDownButton", &Door007SlideWheel::OnDownButton).Method("OpenThisDoor", &Door007SlideWheel::OpenThisDoor);
}

// Starts from the angle the wheel is placed at, so the first turn does not make it jump. That
// angle counts towards the full circle: from 0 it takes 72 steps of 5 degrees, from 90 only 54.
void Door007SlideWheel::Start() {
    RoomScript::Start();
    rotation = transform().localEulerAngles().z;
}

// Only arms the wheel; the turning is done in Update while isBegan holds.
void Door007SlideWheel::OnDownButton() {
    isBegan = true;
    Play(&GameManager::sndBeep);
}

void Door007SlideWheel::Update() {
    if (!isBegan) return;
    // Any finger movement turns the wheel, whatever its direction.
    for (const Touch& touch : Input::Get().touches()) {
        // Five degrees for each moving finger in each frame, so two moving fingers add 10.
        if (touch.phase == TouchPhase::Moved) rotation += 5;
        // Lifting a finger stops the turning but keeps the angle, so the next press carries on
        // from there.
        if (touch.phase == TouchPhase::Ended) isBegan = false;
    }
    transform().SetLocalEulerAngles({0, 0, rotation});
    if (rotation < 360) return;
    // The wheel already stands at the full circle. Collider and component go off together so that
    // it cannot be turned again during the second before the door opens.
    isBegan = false;
    rotation = 0;
    EnableCollider(gameObject(), false);
    Tutorial(0);
    Invoke("OpenThisDoor", 1.0f);
    Play(&GameManager::sndTouch);
    SetEnabled(false);
}

void Door007SlideWheel::OpenThisDoor() { SolveRoom(controller.Get(), 7, /*resetTutorial=*/false); }

// ---- Room 008 ----

void Door008SlideMagazine::Describe(TypeInfo<Door008SlideMagazine>& t) { t.Inherit<FingerFollow>(); }

// The axis is X, so the first number of clampPosition repeats clampAt; change the two together.
// The stops run one way along the axis: 1.6, 1.4, 0.
FollowRules Door008SlideMagazine::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = 1.6f, .clampPosition = {1.6f, -2.7f, -1},
                               .endAt = 1.4f, .restAt = 0, .restTime = 0.6f});
}

// The magazine stays in view where it came to rest; only its collider goes, so it cannot be
// dragged back.
void Door008SlideMagazine::OnTweenEnd() {
    SetTutorialState(controller.Get(), 2);
    EnableCollider(gameObject(), false);
}

void Door008Batary::Describe(TypeInfo<Door008Batary>& t) {
    t.Inherit<RoomScript>().Field("disk", &Door008Batary::disk).Method("MakeBattary", &Door008Batary::MakeBattary);
}

void Door008Batary::MakeBattary() {
    if (!UsingSelectedItem("BataryItem")) return;
    ConsumeSelectedItem();
    Play(&GameManager::sndMagic);
    EnableCollider(gameObject(), false);
    Tutorial(5);
    ShowRenderer(gameObject(), true);
    // The disk's collider comes on only with the battery in, which keeps the two steps in order.
    EnableCollider(disk.Get(), true);
    SetEnabled(false);
}

void Door008Disk::Describe(TypeInfo<Door008Disk>& t) {
    t.Inherit<RoomScript>().Field("teleport", &Door008Disk::teleport).Field("green", &Door008Disk::green)
        .Method("Disk", &Door008Disk::Disk).Method("OpenThisDoor", &Door008Disk::OpenThisDoor);
}

void Door008Disk::Disk() {
    if (!UsingSelectedItem("Disk")) return;
    ConsumeSelectedItem();
    Play(&GameManager::sndBeep2);
    EnableCollider(gameObject(), false);
    Tutorial(0);
    if (green) green->SetActive(true);
    // The door opens from the end of this glow's fade, so teleport must carry a SpriteRenderer for
    // the room to be solved.
    SpriteRenderer* glow = teleport ? teleport->GetComponent<SpriteRenderer>() : nullptr;
    if (glow) {
        Ref<Door008Disk> self(this);
        tween::Fade(glow, 1, 0.5f).OnComplete([self] {
            if (self) self->OpenThisDoor();
        });
    }
    SetEnabled(false);
}

void Door008Disk::OpenThisDoor() { SolveRoom(controller.Get(), 8, /*resetTutorial=*/false); }

// ---- Room 009 ----

void Door009Leaves::Describe(TypeInfo<Door009Leaves>& t) {
    t.Inherit<FingerFollow>().Field("machete", &Door009Leaves::machete);
}

FollowRules Door009Leaves::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = 1.77f, .clampPosition = {1.77f, -1.27f, -4},
                               .endAt = 1.85f, .restAt = 3.15f, .restTime = 0.5f});
}

// Unlike room 8's magazine, the leaves vanish as a whole, and only then does the machete become
// touchable.
void Door009Leaves::OnTweenEnd() {
    SetTutorialState(controller.Get(), 2);
    gameObject()->SetActive(false);
    EnableCollider(machete.Get(), true);
}

void Door009Bush::Describe(TypeInfo<Door009Bush>& t) {
    t.Inherit<RoomScript>().Field("doorController", &Door009Bush::doorController).Field("i", &Door009Bush::i)
        .Field("isUsed", &Door009Bush::isUsed).Method("HackBush", &Door009Bush::HackBush);
}

// Counts chops in i, with isUsed as a lock for the 0.4 seconds a swing takes (0.2 out, 0.2 back).
// A tap during the swing makes its sound but does not count. The machete is not consumed, because
// the other bushes need it too.
void Door009Bush::HackBush() {
    if (!UsingSelectedItem("Machete")) return;
    Play(&GameManager::sndTick);
    if (isUsed) return;
    isUsed = true;
    ++i;
    Ref<Door009Bush> self(this);
    tween::RotateZ(gameObject(), -5, 0.2f).OnComplete([self] {
        if (!self) return;
        tween::RotateZ(self->gameObject(), 0, 0.2f).OnComplete([self] {
            // A bush that is fading stays busy: later taps only tick.
            if (self && self->i < 3) self->isUsed = false;
        });
    });
    if (i < 3) return;
    Play(&GameManager::sndBlow);
    if (auto* s = GetComponent<SpriteRenderer>()) {
        tween::Fade(s, 0, 0.5f).OnComplete([self] {
            if (!self) return;
            // Must come before CheckItems, which tells a cleared bush by its inactive object.
            self->gameObject()->SetActive(false);
            if (self->doorController) self->doorController->CheckItems();
            self->SetEnabled(false);
        });
    }
}

void Door009Controller::Describe(TypeInfo<Door009Controller>& t) {
    t.Inherit<RoomScript>().Field("items", &Door009Controller::items).Field("machete", &Door009Controller::machete)
        .Method("CheckItems", &Door009Controller::CheckItems).Method("OpenThisDoor", &Door009Controller::OpenThisDoor);
}

// Runs after each cleared bush and sets hints in passing until it meets one still standing. With
// bushes 0 and 2 gone and 1 left, it sets 5 and returns; with all gone it passes 5 and 6, ends at
// 0 and opens the door.
void Door009Controller::CheckItems() {
    // An index past the list, an empty reference and an inactive object all count as cleared.
    auto standing = [this](size_t n) { return n < items.size() && items[n] && items[n]->activeSelf(); };
    // The guide points at the first bush still standing, whatever order they were cleared in.
    if (standing(0)) return Tutorial(4);
    Tutorial(5);
    if (standing(1)) return;
    Tutorial(6);
    if (standing(2)) return;
    Tutorial(0);
    // The chops never used the machete up, so it leaves the inventory here, after the last bush.
    if (machete)
        if (auto* item = machete->GetComponent<PickedItem>()) item->DestroyItem();
    Invoke("OpenThisDoor", 0.5f);
}

// Clears the bushes without going through CheckItems, so neither the hint nor the door is touched.
void Door009Controller::OpenDoorway() {
    for (const Ref<GameObject>& bush : items)
        if (bush) bush->SetActive(false);
}

void Door009Controller::OpenThisDoor() { SolveRoom(controller.Get(), 9, /*resetTutorial=*/false); }

// ---- Room 010 ----

void Door010Rag::Describe(TypeInfo<Door010Rag>& t) {
    t.Inherit<RoomScript>().Method("TouchRag", &Door010Rag::TouchRag);
}

void Door010Rag::TouchRag() {
    PickedItem* wood = UsingSelectedItem("Wood");
    if (!wood) return;
    Play(&GameManager::sndMagic);
    // The new name is the one TouchFlame asks for, and TouchFlame's "TorchFire" is the one Tiger
    // asks for; the strings form a chain.
    TransformItem(wood, "Torch", "torch", 4);
    Tutorial(2);
}

void Door010Flame::Describe(TypeInfo<Door010Flame>& t) {
    t.Inherit<RoomScript>().Method("TouchFlame", &Door010Flame::TouchFlame);
}

void Door010Flame::TouchFlame() {
    PickedItem* torch = UsingSelectedItem("Torch");
    if (!torch) return;
    Play(&GameManager::sndMagic);
    TransformItem(torch, "TorchFire", "torch_fire", 5);
    // The same pointer is used after the transform, so TransformItem has to keep the item object
    // alive.
    torch->transform().SetLocalScale({0.6f, 0.6f, 0});
    Tutorial(2);
}

void Door010Tiger::Describe(TypeInfo<Door010Tiger>& t) {
    t.Inherit<RoomScript>().Field("torch", &Door010Tiger::torch).Field("head1", &Door010Tiger::head1)
        .Field("head2", &Door010Tiger::head2).Field("i", &Door010Tiger::i).Field("isUsed", &Door010Tiger::isUsed)
        .Method("Tiger", &Door010Tiger::Tiger).Method("OpenThisDoor", &Door010Tiger::OpenThisDoor);
}

void Door010Tiger::Tiger() {
    if (!UsingSelectedItem("TorchFire")) return;
    if (torch) torch->SetActive(true);
    Play(&GameManager::sndTouch);
    ConsumeSelectedItem();
    Tutorial(6);
}

// Watches the torch being brought up to the tiger and ends the room on the third approach. Local
// positions are compared, so both objects need the same parent space.
void Door010Tiger::Update() {
    if (!torch) return;
    Vec3 a = torch->transform().localPosition(), b = transform().localPosition();
    float dx = a.x - b.x, dy = a.y - b.y;
    // Squared distance against a squared radius of 1 spares the root: offsets 0.5 and 0.5 give
    // 0.5, near; 1 and 0.5 give 1.25, not near.
    bool near = dx * dx + dy * dy <= 1.0f;
    // Counts entries into the circle, not frames inside it: a torch held there adds one, and must
    // leave before it can add another.
    if (near && !isUsed) {
        isUsed = true;
        ++i;
        Play(&GameManager::sndRoar);
    } else if (!near) {
        isUsed = false;
    }
    ShowRenderer(head1.Get(), !near);
    ShowRenderer(head2.Get(), near);
    if (i <= 2) return;
    Tutorial(0);
    torch->SetActive(false);
    Ref<Door010Tiger> self(this);
    if (auto* s = GetComponent<SpriteRenderer>())
        tween::Fade(s, 0, 0.5f).OnComplete([self] {
            if (!self) return;
            self->gameObject()->SetActive(false);
            self->OpenThisDoor();
        });
    for (GameObject* head : {head1.Get(), head2.Get()})
        if (head)
            if (auto* s = head->GetComponent<SpriteRenderer>()) tween::Fade(s, 0, 0.5f);
    // Stops Update, so the ending above runs once although i stays above 2.
    SetEnabled(false);
}

void Door010Tiger::OpenThisDoor() { SolveRoom(controller.Get(), 10, /*resetTutorial=*/false); }

// A component type added to these rooms needs its own line here, under its class name.
void RegisterRooms006To010(TypeRegistry& r) {
    r.Register<Door006OpenChest>("Door006OpenChest");
    r.Register<Door006Dynamite>("Door006Dynamite");
    r.Register<Door007Wheel>("Door007Wheel");
    r.Register<Door007SlideWheel>("Door007SlideWheel");
    r.Register<Door008SlideMagazine>("Door008SlideMagazine");
    r.Register<Door008Batary>("Door008Batary");
    r.Register<Door008Disk>("Door008Disk");
    r.Register<Door009Leaves>("Door009Leaves");
    r.Register<Door009Bush>("Door009Bush");
    r.Register<Door009Controller>("Door009Controller");
    r.Register<Door010Rag>("Door010Rag");
    r.Register<Door010Flame>("Door010Flame");
    r.Register<Door010Tiger>("Door010Tiger");
}

}  // namespace lumi
