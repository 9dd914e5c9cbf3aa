/*
 * Runs the puzzles of rooms 61 to 65 as chains of small scripts, where finishing one step makes
 * the next one reachable by switching on an object, a collider, a renderer or another script. Item
 * steps check the selected inventory item before they change the scene and move the guide on.
 * Drags go either through FingerFollow subclasses, which supply limits and completion hooks, or
 * through scripts that watch positions in Update. Much of the progress is kept in the scene
 * itself, such as the lamp's sprite and renderer in room 62, so the order of these changes
 * matters. Each room ends in an OpenThisDoor that calls SolveRoom, reached after a tween or a
 * delayed Invoke.
 */
#include "game/rooms/061-065/Rooms061To065.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "game/inventory/InventoryController.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {


// ---- Room 061 ----

void Door061StoolItem::Describe(TypeInfo<Door061StoolItem>& t) { t.Method("OnUp", &Door061StoolItem::OnUp); }

// Picked up, the stool is shown standing.
void Door061StoolItem::OnUp() {
    SetSprite(gameObject(), "taburet_2");
    SetEnabled(false);
}

void Door061Stool::Describe(TypeInfo<Door061Stool>& t) {
    t.Inherit<RoomScript>().Field("scrapItem", &Door061Stool::scrapItem).Method("AddedStool", &Door061Stool::AddedStool);
}

// The stool is already in the scene with its renderer off, so placing it means consuming the item
// and showing this object. The scrap item's collider is switched on only here, which keeps the
// stool a precondition for reaching it. Dropping this object's own collider and script makes the
// step happen once.
void Door061Stool::AddedStool() {
    if (!UsingSelectedItem("StoolItem")) return;
    ConsumeSelectedItem();
    Tutorial(4);
    Play(&GameManager::sndTouch);
    EnableCollider(scrapItem.Get(), true);
    ShowRenderer(gameObject(), true);
    EnableCollider(gameObject(), false);
    SetEnabled(false);
}

void Door061Scrap::Describe(TypeInfo<Door061Scrap>& t) {
    t.Inherit<FingerFollow>().Field("scrap", &Door061Scrap::scrap).Field("chain", &Door061Scrap::chain)
        .Field("ceilingDoor", &Door061Scrap::ceilingDoor).Field("stairItem", &Door061Scrap::stairItem)
        .Method("AddedScrap", &Door061Scrap::AddedScrap);
}

// Half a degree per pixel of vertical finger travel.
FollowRules Door061Scrap::Rules() const {
    // The limits are given as signed angles, 7 down to -5, but ApplyClamp and ReachedEnd below
    // override the clamp and end tests and work on the 0 to 360 reading from Dial. A change to
    // these numbers has to be carried over there too.
    return FollowRules::Turn({.finger = FollowFinger::Y, .divisor = 2, .clampAt = 7, .endAt = -5});
}

// Folds negative angles into the upper part of the circle: 5 degrees up reads 5, while 5 degrees
// down is -5 and reads 355. With that, both directions can be told apart by plain comparisons.
float Door061Scrap::Dial() const {
    float a = SignedAngle(transform().localEulerAngles().z);
    return a < 0 ? a + 360 : a;
}

// Turned up (counter-clockwise) past 7 degrees, or pulled down too far in one go (to 350 or below),
// the bar springs back to 7; only a reading of 355 to 360 springs the lock.
void Door061Scrap::ApplyClamp() {
    float a = Dial();
    // Between 350 and 355 nothing happens: at 352 the bar is neither sent back nor finished, so
    // the drag can carry on to 355. A jump straight to 340 lands in the clamped range and goes
    // back to 7.
    if (a > 7 && a <= 350) transform().SetLocalEulerAngles({0, 0, 7});
}

bool Door061Scrap::ReachedEnd() const { return Dial() >= 355; }

void Door061Scrap::AddedScrap() {
    // The active check comes before the item check, so once the bar is in place another tap leaves
    // the inventory alone. The same active flag later tells OnButtonDown that the bar can be
    // turned.
    if (!scrap || scrap->activeSelf() || !UsingSelectedItem("ScrapItem")) return;
    ConsumeSelectedItem();
    SetTutorialState(controller.Get(), 6);
    if (gameManager) PlayOnce(gameManager->sndTouch);
    scrap->SetActive(true);
}

// Without the bar in the lock there is nothing to turn.
void Door061Scrap::OnButtonDown() {
    if (!scrap || !scrap->activeSelf()) ButtonRelease();
}

// Script and collider go off first, so the bar can't be dragged again during the half-second fade.
// The object itself stays active until HatchOpened, which the chain's fade triggers; the bar's own
// fade has no follow-up.
void Door061Scrap::Complete() {
    SetEnabled(false);
    EnableCollider(gameObject(), false);
    SetTutorialState(controller.Get(), 0);
    if (gameManager) PlayOnce(gameManager->sndTouch2);
    if (scrap) tween::Fade(scrap->GetComponent<SpriteRenderer>(), 0, 0.5f);
    Ref<Door061Scrap> self(this);
    // The callback runs half a second later, so it holds a Ref and tests it instead of relying on
    // the raw this pointer.
    if (chain) tween::Fade(chain->GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([self] {
        if (self) self->HatchOpened();
    });
}

// Swaps the scene over once the chain has faded: the lock object disappears, the ceiling door
// takes its open sprite, and the stair item becomes available for the next drag.
void Door061Scrap::HatchOpened() {
    gameObject()->SetActive(false);
    SetSprite(ceilingDoor.Get(), "door_2");
    if (stairItem) stairItem->SetActive(true);
    SetTutorialState(controller.Get(), 7);
}

void Door061Stair::Describe(TypeInfo<Door061Stair>& t) {
    t.Inherit<FingerFollow>().Field("stair", &Door061Stair::stair).Field("switchLevelRegion", &Door061Stair::switchLevelRegion)
        .Method("OpenThisDoor", &Door061Stair::OpenThisDoor);
}

// It only comes down: held at 1.07, pulled below 0.9 it unfolds.
FollowRules Door061Stair::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::Y, .clampAt = 1.07f, .clampPosition = {0, 1.07f, 0}, .endAt = 0.9f});
}

void Door061Stair::OnButtonDown() {
    if (gameManager) PlayOnce(gameManager->sndClick);
}

// The dragged object is replaced by a separate unfolded stair rather than redrawn. The room is
// solved a second later, through the OpenThisDoor name registered in Describe; the two strings
// have to stay the same.
void Door061Stair::Complete() {
    SetEnabled(false);
    SetTutorialState(controller.Get(), 0);
    gameObject()->SetActive(false);
    if (stair) stair->SetActive(true);
    if (gameManager) PlayOnce(gameManager->sndPushToInventory);
    Invoke("OpenThisDoor", 1);
}

void Door061Stair::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0.08f, 1, -3});
}

void Door061Stair::OpenThisDoor() {
    SolveRoom(controller.Get(), 61);
}

// ---- Room 062 ----

void Door062SlideBox::Describe(TypeInfo<Door062SlideBox>& t) {
    t.Inherit<FingerFollow>().Field("knife", &Door062SlideBox::knife);
}

// It only goes left: held at -2.4, pushed past -2.7 it slides off and shows the knife behind it.
FollowRules Door062SlideBox::Rules() const {
    Vec3 p = transform().localPosition();
    // The clamp takes y and z from where the box stands now, so holding it at the limit changes x
    // alone. For example, a box dragged right to -2.0 is put back at -2.4 on the same height and
    // depth.
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = -2.4f, .clampPosition = {-2.4f, p.y, p.z},
                               .endAt = -2.7f, .restAt = -3.2f});
}

void Door062SlideBox::OnCompleteStart() { EnableCollider(knife.Get(), true); }

// Hiding the box does more than tidy the scene: SwitchOff reads its active flag to choose the
// guide step, and points back to the box for as long as it is still active.
void Door062SlideBox::OnTweenEnd() {
    SetTutorialState(controller.Get(), 2);
    gameObject()->SetActive(false);
}

void Door062Switcher::Describe(TypeInfo<Door062Switcher>& t) {
    t.Inherit<RoomScript>().Field("light", &Door062Switcher::light).Field("sparkle", &Door062Switcher::sparkle)
        .Field("lamp", &Door062Switcher::lamp).Field("red", &Door062Switcher::red).Field("box", &Door062Switcher::box)
        .Field("knife", &Door062Switcher::knife).Field("cable", &Door062Switcher::cable).Field("i", &Door062Switcher::i)
        .Field("isActive", &Door062Switcher::isActive)
        .Method("Switch", &Door062Switcher::Switch).Method("OpenThisDoor", &Door062Switcher::OpenThisDoor);
}

namespace {
SpriteRenderer* Renderer(GameObject* o) { return o ? o->GetComponent<SpriteRenderer>() : nullptr; }
// A null object, an object without a renderer and a disabled renderer all read as off. In this
// room a lamp whose renderer is off is one that has been cut out.
bool RendererOn(GameObject* o) {
    auto* s = Renderer(o);
    return s && s->enabled();
}
// Gives -1 when there is no renderer to ask. SwitchOn uses the id only after RendererOn has
// confirmed that the lamp is showing.
int SpriteIdOf(GameObject* o) {
    auto* s = Renderer(o);
    return s ? s->spriteId() : -1;
}
// Not yet picked up. Read from the item's own state rather than from its scale, which in the bar can
// come out at 1 too for an item about the cell's size.
bool StillInRoom(GameObject* item) {
    auto* picked = item ? item->GetComponent<PickedItem>() : nullptr;
    return picked && picked->currentState == PickedItem::STATE_ON_SCENE;
}
void SetActive(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

// The value 1 means on, and anything else is treated as off. SwitchOn and SwitchOff each set both
// i and isActive, and the two must stay in step, because the lamp and cable scripts read isActive
// while this toggle reads i.
void Door062Switcher::Switch() {
    Play(&GameManager::sndClick2);
    if (i == 1) {
        SwitchOff();
    } else {
        SwitchOn();
    }
}

// Switching off also works out which guide step the player is at, from the state of the scene.
// Lamp cut out gives step 4. Bare wire gives 6 while the cable is still lying in the room,
// otherwise 4. An untouched lamp gives 1 while the box is in place, then 3 until the knife is
// picked up, then 4.
void Door062Switcher::SwitchOff() {
    if (!RendererOn(lamp.Get())) {
        Tutorial(4);
    } else if (SpriteIdOf(lamp.Get()) == BARE_WIRE) {
        SetActive(sparkle.Get(), false);
        Tutorial(StillInRoom(cable.Get()) ? 6 : 4);
    } else {
        SetActive(light.Get(), false);
        bool boxThere = box && box->activeSelf();
        Tutorial(boxThere ? 1 : StillInRoom(knife.Get()) ? 3 : 4);
    }
    isActive = false;
    i = 2;
    SetSprite(gameObject(), "switch_off");
}

// What the power does depends on the lamp object: a bare wire sparks, a connected cable turns the
// indicator green and solves the room a second later, and any other visible sprite lights the
// lamp. With the renderer off, only the switch itself changes.
void Door062Switcher::SwitchOn() {
    int id = SpriteIdOf(lamp.Get());
    if (RendererOn(lamp.Get())) {
        if (id == BARE_WIRE) {
            SetActive(sparkle.Get(), true);
            Puff(sparkle.Get(), 12);
        } else if (id == CONNECTED) {
            SetSprite(red.Get(), "green");
            EnableCollider(gameObject(), false);
            Tutorial(0);
            Invoke("OpenThisDoor", 1);
            SetEnabled(false);
        } else {
            SetActive(light.Get(), true);
        }
    }
    // Repeats the solved test from above, so the step 0 set in that branch is not overwritten by
    // the request to switch off again.
    if (!(RendererOn(lamp.Get()) && id == CONNECTED)) Tutorial(2);
    isActive = true;
    i = 1;
    SetSprite(gameObject(), "switch_on");
}

void Door062Switcher::OpenThisDoor() { SolveRoom(controller.Get(), 62); }

void Door062Lamp::Describe(TypeInfo<Door062Lamp>& t) {
    t.Inherit<RoomScript>().Field("switcher", &Door062Lamp::switcher).Field("cabel", &Door062Lamp::cabel)
        .Field("light", &Door062Lamp::light).Field("cutPuff", &Door062Lamp::cutPuff)
        .Method("ClickLamp", &Door062Lamp::ClickLamp);
}

// The knife is used twice on the same object, and the renderer records how far that has got:
// visible means the first cut is still to come, hidden means the second is due. That is why the
// first cut only deselects the knife and the second consumes it. Both need a switcher that is
// present and off.
void Door062Lamp::ClickLamp() {
    if (!DoorClosed() || !gameManager || !gameManager->inventoryController) return;
    PickedItem* item = gameManager->inventoryController->GetActiveItem();
    if (!item) return;
    // Also once this script is off (the wire bared): a tap reaches it, and anything but a knife on a
    // dark lamp is the error sound.
    bool powerOff = switcher && !switcher->isActive;
    if (item->name() == "Knife" && powerOff && !(light && light->activeSelf()) && RendererOn(gameObject())) {
        // First cut: the lamp comes out.
        item->Deselect();
        Tutorial(4);
        Play(&GameManager::sndTouch);
        BurstParticles(cutPuff.Get(), 10);
        ShowRenderer(gameObject(), false);
    } else if (item->name() == "Knife" && powerOff) {
        // Second cut: the bare wire, ready for the cable.
        ConsumeSelectedItem();
        SetSprite(gameObject(), "provod_1");
        BurstParticles(cutPuff.Get(), 10);
        Tutorial(6);
        Play(&GameManager::sndTouch);
        ShowRenderer(gameObject(), true);
        EnableCollider(cabel.Get(), true);
        // The lamp and cable scripts share this object, and control passes from one to the other
        // here. Door062Cabel::OnDown will not start a drag while the lamp script is enabled, so
        // switching this script off just below is part of the handover.
        if (auto* c = GetComponent<Door062Cabel>()) c->SetEnabled(true);
        SetEnabled(false);
    } else {
        Play(&GameManager::sndDz);
    }
}

void Door062Cabel::Describe(TypeInfo<Door062Cabel>& t) {
    t.Inherit<RoomScript>().Field("wire1", &Door062Cabel::wire1).Field("dot", &Door062Cabel::dot)
        .Field("red", &Door062Cabel::red).Field("switcher", &Door062Cabel::switcher)
        .Method("OnDown", &Door062Cabel::OnDown).Method("OnRelease", &Door062Cabel::OnRelease);
}

void Door062Cabel::OnDown() {
    PickedItem* item = UsingSelectedItem("Cabel");
    // No drag starts without the cable selected or while the power is on. Checking this first
    // leaves the scene untouched in both cases.
    if (!item || (switcher && switcher->isActive)) return;
    ShowRenderer(gameObject(), false);
    Play(&GameManager::sndTouch);
    // The cable is deselected rather than consumed, since a drag let go too early must be
    // repeatable. It leaves the inventory only when Update finds that the wire has reached the
    // socket.
    item->Deselect();
    auto* lamp = GetComponent<Door062Lamp>();
    if (lamp && lamp->enabled()) return;
    Tutorial(7);
    SetActive(wire1.Get(), true);
    isUsed = true;
}

void Door062Cabel::Update() {
    if (!isUsed || !wire1) return;
    PointAtPointer(wire1.Get(), 90, mousePosition, angle);
    Vec3 from = wire1->transform().position();
    // Stretches the wire by the distance from its origin to the pointer: an origin at (0, 0) and a
    // pointer at (3, 4) give a y scale of 5. The sprite therefore has to be one unit long at scale
    // 1 for its end to meet the finger.
    wire1->transform().SetLocalScale({1, std::hypot(mousePosition.x - from.x, mousePosition.y - from.y), 1});
    if (!dot || !red) return;
    Vec3 end = dot->transform().position(), socket = red->transform().position();
    if (std::hypot(end.x - socket.x, end.y - socket.y) >= 0.5f) return;
    // Ending the drag first clears isUsed, so this success block runs once. OnRelease also sets
    // guide step 4, because the connected sprite is not in place yet; the Tutorial(2) call has to
    // come after it to win.
    OnRelease();
    if (gameManager && gameManager->inventoryController) gameManager->inventoryController->CleanUp();
    Tutorial(2);
    EnableCollider(gameObject(), false);
    SetSprite(gameObject(), "cabel_1");
    ShowRenderer(gameObject(), true);
    Play(&GameManager::sndTouch2);
}

// Reached both when the finger lifts and from Update on success. The isUsed guard makes the later
// of the two calls do nothing, so the guide step set on success survives the finger lifting.
void Door062Cabel::OnRelease() {
    if (!isUsed) return;
    SetActive(wire1.Get(), false);
    isUsed = false;
    if (SpriteIdOf(gameObject()) != Door062Switcher::CONNECTED) Tutorial(4);
}

// ---- Room 063 ----

void Door063WaterMachine::Describe(TypeInfo<Door063WaterMachine>& t) {
    t.Inherit<RoomScript>().Field("water", &Door063WaterMachine::water)
        .Method("OnDown", &Door063WaterMachine::OnDown).Method("OnRelease", &Door063WaterMachine::OnRelease);
}

void Door063WaterMachine::OnDown() {
    Play(&GameManager::sndClick);
    // Remembers where the press began. Update measures from this point and not from the previous
    // frame, so a slow drag counts as much as a quick one.
    prePos = PointerInWorld(transform().position().z);
    isUsed = true;
}

void Door063WaterMachine::OnRelease() { isUsed = false; }

// A swipe of more than half a unit across it rocks it; the second rock lets the water out.
void Door063WaterMachine::Update() {
    if (!isUsed) return;
    Vec2 at = PointerInWorld(transform().position().z);
    // The straight-line distance counts, in any direction: a move of 0.4 in both x and y is about
    // 0.57 and rocks the machine, while 0.3 in both is about 0.42 and does not.
    if (std::hypot(at.x - prePos.x, at.y - prePos.y) <= 0.5f) return;
    Tutorial(0);
    Play(&GameManager::sndBeep);
    // One press gives at most one rock. With this flag cleared and the collider off until the tilt
    // and return have finished, a new press is needed for the second.
    isUsed = false;
    ++i;
    EnableCollider(gameObject(), false);
    Ref<Door063WaterMachine> self(this);
    tween::RotateZ(gameObject(), 3, 0.2f).OnComplete([self] {
        if (!self) return;
        self->Play(&GameManager::sndBeep);
        tween::RotateZ(self->gameObject(), 0, 0.2f).OnComplete([self] {
            if (self) self->Rocked();
        });
    });
}

// Runs after the machine is upright again. After the first rock i is 1, so the collider comes back
// for another swipe; after the second it is 2, so the water appears and the machine is retired.
void Door063WaterMachine::Rocked() {
    if (i < 2) {
        EnableCollider(gameObject(), true);
        Tutorial(1);
        return;
    }
    Play(&GameManager::sndTouch);
    if (water) water->SetActive(true);
    Tutorial(2);
    SetEnabled(false);
    EnableCollider(gameObject(), false);
}

void Door063Glass::Describe(TypeInfo<Door063Glass>& t) {
    t.Inherit<RoomScript>().Method("PressGlass", &Door063Glass::PressGlass);
}

void Door063Glass::PressGlass() {
    if (!UsingSelectedItem("Water")) return;
    Play(&GameManager::sndClick2);
    ConsumeSelectedItem();
    SetSprite(gameObject(), "glass_full");
    // The same object serves first as a place to pour the water and then as an item. Its
    // PickedItem script is enabled only after filling, and this script bows out in the same step.
    if (auto* item = GetComponent<PickedItem>()) item->SetEnabled(true);
    SetEnabled(false);
}

void Door063Men::Describe(TypeInfo<Door063Men>& t) {
    t.Inherit<RoomScript>().Field("map", &Door063Men::map).Field("dialog", &Door063Men::dialog)
        .Method("TakeWater", &Door063Men::TakeWater);
}

// Takes the filled glass, changes the man's sprite and swaps his dialog for the map. Switching off
// his collider keeps the exchange from being repeated.
void Door063Men::TakeWater() {
    if (!UsingSelectedItem("Glass")) return;
    Play(&GameManager::sndMenHmm);
    ConsumeSelectedItem();
    SetSprite(gameObject(), "2");
    Tutorial(6);
    if (map) map->SetActive(true);
    if (dialog) dialog->SetActive(false);
    EnableCollider(gameObject(), false);
}

void Door063Map::Describe(TypeInfo<Door063Map>& t) {
    t.Inherit<RoomScript>().Field("mapItem", &Door063Map::mapItem).Method("ShowMap", &Door063Map::ShowMap)
        .Method("HideMap", &Door063Map::HideMap).Method("OpenThisDoor", &Door063Map::OpenThisDoor);
}

void Door063Map::ShowMap() {
    Tutorial(0);
    gameObject()->SetActive(true);
    RasteriseForCloseUp(gameObject());  // it starts at scale 0
    Play(&GameManager::sndPushToInventory);
    tween::LocalMove(gameObject(), {0, 0, -3}, 0.5f);
    Ref<Door063Map> self(this);
    tween::Scale(gameObject(), Vec3{1, 1, 1}, 0.5f).OnComplete([self] {
        if (!self) return;
        // The collider is enabled only when the map has reached full size, and IsUp reads that
        // same collider. While the map is growing or shrinking it therefore counts as not up.
        EnableCollider(self->gameObject(), true);
        self->Tutorial(7);
    });
}

bool Door063Map::IsUp() const {
    auto* c = GetComponent<Collider2D>();
    return c && c->isActiveAndEnabled();
}

void Door063Map::HideMap() {
    Tutorial(0);
    // Goes off before the tween starts, so IsUp turns false at once instead of half a second
    // later.
    EnableCollider(gameObject(), false);
    tween::LocalMove(gameObject(), {1.26f, -0.23f, -3}, 0.5f);
    Ref<Door063Map> self(this);
    // The item gets a Ref of its own in the callback, so it is shown again even if the map script
    // is gone by the time the tween ends.
    Ref<GameObject> item = mapItem;
    tween::Scale(gameObject(), Vec3{0, 0, 0}, 0.5f).OnComplete([self, item] {
        if (item) item->SetActive(true);
        // The map can be looked at again once the door is open; the room is solved only once.
        if (self && self->enabled()) self->OpenThisDoor();
    });
    Play(&GameManager::sndPushToInventory);
    if (mapItem) mapItem->SetActive(false);
}

void Door063Map::OpenThisDoor() {
    SolveRoom(controller.Get(), 63);
    // Being enabled doubles as the mark that the room is still unsolved: HideMap checks it before
    // calling here, so closing the map a second time solves nothing again.
    SetEnabled(false);
}

// ---- Room 064 ----

void Door064Glass::Describe(TypeInfo<Door064Glass>& t) {
    t.Inherit<RoomScript>().Field("axeItem", &Door064Glass::axeItem).Field("shards", &Door064Glass::shards)
        .Method("CrashGlass", &Door064Glass::CrashGlass);
}

void Door064Glass::CrashGlass() {
    if (!UsingSelectedItem("Bit")) return;
    Play(&GameManager::sndGlass);
    ConsumeSelectedItem();
    BurstParticles(shards.Get(), 18);
    gameObject()->SetActive(false);
    // The axe can be taken only from this point on; its collider is what the glass was guarding.
    EnableCollider(axeItem.Get(), true);
    SetEnabled(false);
}

void Door064Box::Describe(TypeInfo<Door064Box>& t) {
    t.Inherit<RoomScript>().Field("boxCover", &Door064Box::boxCover).Field("tools", &Door064Box::tools)
        .Field("splinters", &Door064Box::splinters).Method("OpenBox", &Door064Box::OpenBox);
}

// The axe is spent on the box, which changes to its broken sprite while the separate cover and
// tools objects are switched on. The tools are what RemoveChaines asks for next.
void Door064Box::OpenBox() {
    if (!UsingSelectedItem("AxeItem")) return;
    Play(&GameManager::sndBlow);
    ConsumeSelectedItem();
    BurstParticles(splinters.Get(), 14);
    SetSprite(gameObject(), "box_2");
    SetActive(boxCover.Get(), true);
    SetActive(tools.Get(), true);
    // The guide moves on to the tools now in view.
    Tutorial(6);
    EnableCollider(gameObject(), false);
    SetEnabled(false);
}

void Door064Chains::Describe(TypeInfo<Door064Chains>& t) {
    t.Inherit<RoomScript>().Field("switchLevelRegion", &Door064Chains::switchLevelRegion)
        .Method("RemoveChaines", &Door064Chains::RemoveChaines).Method("OpenThisDoor", &Door064Chains::OpenThisDoor);
}

// Looks at the active item directly because it has three outcomes: nothing selected is ignored
// silently, a wrong item gives the error sound, and only the tools go on to remove the chains.
void Door064Chains::RemoveChaines() {
    if (!DoorClosed() || !gameManager || !gameManager->inventoryController) return;
    PickedItem* item = gameManager->inventoryController->GetActiveItem();
    if (!item) return;
    if (item->name() != "Tools") {
        Play(&GameManager::sndDz);
        return;
    }
    Play(&GameManager::sndTouch);
    ConsumeSelectedItem();
    Tutorial(0);
    // Collider and script go off before the fade, so a tap during that half second can't start a
    // second one. The room is solved only when the chains have faded out.
    EnableCollider(gameObject(), false);
    SetEnabled(false);
    Ref<Door064Chains> self(this);
    tween::Fade(GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([self] {
        if (self) self->OpenThisDoor();
    });
}

void Door064Chains::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0.85f, 0.72f, 0});
    gameObject()->SetActive(false);  // the chains
}

void Door064Chains::OpenThisDoor() {
    SolveRoom(controller.Get(), 64);
}

// ---- Room 065 ----

namespace {
// The mop is out and its head is within `reach` (world x, y) of `o`.
bool MopHeadAt(const Door065Mop* mop, const GameObject* head, const GameObject* o, float reach) {
    // An inactive mop never counts, so a head that happens to lie near the target can't trigger
    // anything before ShowMop. A true result also proves that mop is not null, which the callers
    // rely on when they use it without a further check.
    if (!mop || !head || !o || !mop->gameObject()->activeInHierarchy()) return false;
    Vec3 a = head->transform().position(), b = o->transform().position();
    return std::hypot(a.x - b.x, a.y - b.y) < reach;
}
}  // namespace

void Door065MopCollider::Describe(TypeInfo<Door065MopCollider>& t) {
    t.Inherit<RoomScript>().Field("mop", &Door065MopCollider::mop).Method("ShowMop", &Door065MopCollider::ShowMop);
}

// Trades the inventory item for the draggable mop in the scene and removes this object, whose only
// job was to receive the item.
void Door065MopCollider::ShowMop() {
    if (!UsingSelectedItem("MopItem")) return;
    Play(&GameManager::sndTouch);
    ConsumeSelectedItem();
    SetActive(mop.Get(), true);
    // The guide moves on to the mop in hand: up to the chain.
    Tutorial(4);
    gameObject()->SetActive(false);
}

void Door065Mop::Describe(TypeInfo<Door065Mop>& t) { t.Inherit<FlaggedFingerFollow>(); }

// The mop moves freely inside this rectangle and has no end position of its own. The chain and
// ladder scripts decide when it has done something, by watching where its head is.
FollowRules Door065Mop::Rules() const { return FollowRules::Plane({.min = {-1.8f, -2.5f}, .max = {2.0f, 2.5f}}); }

void Door065Mop::OnButtonDown() {
    if (gameManager) PlayOnce(gameManager->sndClick);
}

void Door065Chain::Describe(TypeInfo<Door065Chain>& t) {
    t.Inherit<RoomScript>().Field("mopPoint", &Door065Chain::mopPoint).Field("mop", &Door065Chain::mop)
        .Field("stair", &Door065Chain::stair).Field("stair1", &Door065Chain::stair1);
}

void Door065Chain::Update() {
    if (isUsed || !MopHeadAt(mop.Get(), mopPoint.Get(), gameObject(), 0.3f)) return;
    // Set before the tweens start: Update goes on running during the fade, and without the flag it
    // would start them again on each frame the mop head stays near.
    isUsed = true;
    mop->isActiveTop = true;
    GameObject* chain = gameObject();
    tween::LocalMoveY(chain, 1.5f, 0.5f);
    tween::Fade(GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([chain] { chain->SetActive(false); });
    Play(&GameManager::sndTouch);
    SetActive(stair.Get(), false);
    SetActive(stair1.Get(), true);
    // The guide moves on to the fallen ladder.
    Tutorial(5);
}

void Door065Stair::Describe(TypeInfo<Door065Stair>& t) {
    t.Inherit<RoomScript>().Field("mopPoint", &Door065Stair::mopPoint).Field("mop", &Door065Stair::mop)
        .Field("stair", &Door065Stair::stair).Field("switchLevelRegion", &Door065Stair::switchLevelRegion)
        .Method("OpenThisDoor", &Door065Stair::OpenThisDoor);
}

// The ladder accepts the mop head from within 0.5, a wider reach than the chain's 0.3. A head off
// by 0.3 in both x and y, about 0.42 away, is near enough here but would miss the chain.
void Door065Stair::Update() {
    if (isUsed || !MopHeadAt(mop.Get(), mopPoint.Get(), gameObject(), 0.5f)) return;
    isUsed = true;
    Play(&GameManager::sndTouch);
    SetSprite(stair.Get(), "stair_3");
    SetActive(stair.Get(), true);
    mop->isActiveBottom = true;
    // The drag is ended before the mop is hidden, so the follower isn't left holding a finger on
    // an inactive object.
    mop->ButtonRelease();
    mop->gameObject()->SetActive(false);
    Invoke("OpenThisDoor", 0.5f);
    gameObject()->SetActive(false);
    SetEnabled(false);
}

void Door065Stair::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({-1.1f, 2.4f, -1});
}

void Door065Stair::OpenThisDoor() {
    SolveRoom(controller.Get(), 65);
}

// Ties each script class described above to the name it is registered under. A new room script
// needs its line here as well as its Describe.
void RegisterRooms061To065(TypeRegistry& r) {
    r.Register<Door061StoolItem>("Door061StoolItem");
    r.Register<Door061Stool>("Door061Stool");
    r.Register<Door061Scrap>("Door061Scrap");
    r.Register<Door061Stair>("Door061Stair");
    r.Register<Door062SlideBox>("Door062SlideBox");
    r.Register<Door062Switcher>("Door062Switcher");
    r.Register<Door062Lamp>("Door062Lamp");
    r.Register<Door062Cabel>("Door062Cabel");
    r.Register<Door063WaterMachine>("Door063WaterMachine");
    r.Register<Door063Glass>("Door063Glass");
    r.Register<Door063Men>("Door063Men");
    r.Register<Door063Map>("Door063Map");
    r.Register<Door064Glass>("Door064Glass");
    r.Register<Door064Box>("Door064Box");
    r.Register<Door064Chains>("Door064Chains");
    r.Register<Door065MopCollider>("Door065MopCollider");
    r.Register<Door065Mop>("Door065Mop");
    r.Register<Door065Chain>("Door065Chain");
    r.Register<Door065Stair>("Door065Stair");
}

}  // namespace lumi
