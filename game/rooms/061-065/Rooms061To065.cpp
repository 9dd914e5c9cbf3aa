#include "game/rooms/061-065/Rooms061To065.h"

#include "engine/physics/collider.h"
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
    return FollowRules::Turn({.finger = FollowFinger::Y, .divisor = 2, .clampAt = 7, .endAt = -5});
}

float Door061Scrap::Dial() const {
    float a = SignedAngle(transform().localEulerAngles().z);
    return a < 0 ? a + 360 : a;
}

// Turned up (counter-clockwise) past 7 degrees, or pulled down too far in one go (to 350 or below),
// the bar springs back to 7; only a reading of 355 to 360 springs the lock.
void Door061Scrap::ApplyClamp() {
    float a = Dial();
    if (a > 7 && a <= 350) transform().SetLocalEulerAngles({0, 0, 7});
}

bool Door061Scrap::ReachedEnd() const { return Dial() >= 355; }

void Door061Scrap::AddedScrap() {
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

void Door061Scrap::Complete() {
    SetEnabled(false);
    EnableCollider(gameObject(), false);
    SetTutorialState(controller.Get(), 0);
    if (gameManager) PlayOnce(gameManager->sndTouch2);
    if (scrap) tween::Fade(scrap->GetComponent<SpriteRenderer>(), 0, 0.5f);
    Ref<Door061Scrap> self(this);
    if (chain) tween::Fade(chain->GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([self] {
        if (self) self->HatchOpened();
    });
}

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

void Door061Stair::Complete() {
    SetEnabled(false);
    SetTutorialState(controller.Get(), 0);
    gameObject()->SetActive(false);
    if (stair) stair->SetActive(true);
    if (gameManager) PlayOnce(gameManager->sndPushToInventory);
    Invoke("OpenThisDoor", 1);
}

void Door061Stair::OpenThisDoor() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0.08f, 1, -3});
    SolveRoom(controller.Get(), 61);
}

void RegisterRooms061To065(TypeRegistry& r) {
    r.Register<Door061StoolItem>("Door061StoolItem");
    r.Register<Door061Stool>("Door061Stool");
    r.Register<Door061Scrap>("Door061Scrap");
    r.Register<Door061Stair>("Door061Stair");
}

}  // namespace lumi
