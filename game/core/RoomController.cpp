/*
 * Turns a solved puzzle into an open way out. SolveRoom unlocks the next room in the stored
 * progress and asks the room's controller to open the door. The controller checks and moves the
 * door state held by GameManager, runs the doorway steps of the room and of the inventory bar,
 * then hands over to DoorBaseControl, which plays the sound, starts the fades and tells
 * GameManager. The overlay search is independent of this: it walks an object tree for overlays
 * that are open now.
 */
#include "game/core/RoomController.h"

#include "engine/core/scene.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "game/core/GameManager.h"
#include "game/core/Progress.h"
#include "game/core/RoomOverlay.h"
#include "game/inventory/InventoryController.h"

namespace lumi {

// Null when no object carries the tag. The component must already belong to a scene.
GameManager* FindGameManager(const Component* from) {
    GameObject* o = from->gameObject()->scene()->FindWithTag("GameManager");
    return o ? o->GetComponent<GameManager>() : nullptr;
}

namespace {
// Depth first, parent before children. An inactive object ends the walk down its branch, since
// nothing below it can be active either.
void CollectOpenOverlays(GameObject* o, std::vector<RoomOverlay*>& found) {
    if (!o || !o->activeInHierarchy()) return;
    for (auto& c : o->components())
        if (auto* ov = dynamic_cast<RoomOverlay*>(c.get()); ov && c->enabled() && ov->IsOverlayOpen()) found.push_back(ov);
    for (GameObject* child : o->Children()) CollectOpenOverlays(child, found);
}
}  // namespace

std::vector<RoomOverlay*> FindOpenOverlays(GameObject* root) {
    std::vector<RoomOverlay*> found;
    CollectOpenOverlays(root, found);
    return found;
}

// The first in walk order, so an open overlay on a parent wins over one on its child.
RoomOverlay* FindOpenOverlay(GameObject* root) {
    std::vector<RoomOverlay*> open = FindOpenOverlays(root);
    return open.empty() ? nullptr : open.front();
}

namespace {
// Inactive objects too: a solve often puts away the object whose script opened the door.
void OpenDoorways(GameObject* o) {
    for (auto& c : o->components())
        if (auto* step = dynamic_cast<DoorwayStep*>(c.get())) step->OpenDoorway();
    for (GameObject* child : o->Children()) OpenDoorways(child);
}
}  // namespace

void SetTutorialState(RoomController* controller, int state) {
    if (controller && controller->tutorialAnimator) controller->tutorialAnimator->SetInteger("State", state);
}

// The controller must not be null here, though SetTutorialState accepts that. UnlockAfter is
// called even when OpenDoor returns early because the door is already moving or open.
void SolveRoom(RoomController* controller, int room, bool resetTutorial) {
    if (resetTutorial) SetTutorialState(controller, 0);
    controller->OpenDoor();
    progress::UnlockAfter(room);
}

void RoomController::Describe(TypeInfo<RoomController>& t) {
    t.Field("doorControl", &RoomController::doorControl).Field("nextDoor", &RoomController::nextDoor)
        .Field("roomID", &RoomController::roomID).Field("tutorialAnimator", &RoomController::tutorialAnimator)
        .Method("OpenDoor", &RoomController::OpenDoor).Method("HideObjects", &RoomController::HideObjects);
}

void RoomController::Start() { gameManager = GameManager::Instance; }

void RoomController::OpenDoor() {
    GameManager* gm = GameManager::Instance;
    if (!gm || gm->GetDoorState() != GameManager::STATE_DOOR_CLOSED) return;
    // Set before the doorway steps run, so an OpenDoor they cause stops at the check above.
    gm->SetDoorState(GameManager::STATE_DOOR_OPENING);
    if (tutorialAnimator) {
        tutorialAnimator->SetInteger("State", 0);
        tutorialAnimator->gameObject()->SetActive(false);
    }
    OpenDoorways(gameObject());
    // An item taken from the room carries its script into the bar (room 77's map).
    if (InventoryController* bar = gm->GetInventoryController()) OpenDoorways(bar->gameObject());
    if (doorControl) doorControl->OpenDoor();
}

void RoomController::CloseDoor() {
    GameManager* gm = GameManager::Instance;
    if (!gm || gm->GetDoorState() != GameManager::STATE_DOOR_OPENED) return;
    // The same in-between state serves both directions: OpenDoor asks for CLOSED and CloseDoor for
    // OPENED, so neither can start during it.
    gm->SetDoorState(GameManager::STATE_DOOR_OPENING);
    if (doorControl) doorControl->CloseDoor();
}

void RoomController::CallOnRoomShowed() {
    if (OnRoomShowed.GetCount() > 0) OnRoomShowed.Execute();
}

void RoomController::HideObjects() {
    for (GameObject* child : gameObject()->Children()) {
        const std::string& n = child->name();
        // Matched by exact name, so renaming one of these children in a template makes it vanish
        // with the rest.
        if (n == "Tutorial" || n == "SwithLevelRegion" || n == "Room") continue;
        if (auto* sprite = child->GetComponent<SpriteRenderer>())
            tween::Fade(sprite, 0, 0.5f);
        else
            child->SetActive(false);
    }
}

void DoorBaseControl::Describe(TypeInfo<DoorBaseControl>& t) {
    t.Method("OpenDoor", &DoorBaseControl::OpenDoor).Method("CloseDoor", &DoorBaseControl::CloseDoor);
}

void DoorBaseControl::Start() { gameManager = FindGameManager(this); }

namespace {
// Fades an object's sprite (if any) and switches the object on or off at the end of the fade.
void FadeAndSwitch(GameObject* o, float alpha, bool activeAtEnd) {
    Ref<GameObject> ref(o);
    auto* sprite = o->GetComponent<SpriteRenderer>();
    // Without a sprite, a delay as long as the fade keeps the switch in step with the objects that
    // do fade.
    Tween& t = sprite ? tween::Fade(sprite, alpha, 1) : tween::Delay(o, 1);
    t.OnComplete([ref, activeAtEnd] {
        if (ref) ref->SetActive(activeAtEnd);
    });
}
}  // namespace

void DoorBaseControl::OpenDoor() {
    GameManager* gm = GameManager::Instance;
    if (gm) PlayOnce(gm->sndMachineOpen);
    FadeAndSwitch(gameObject(), 0, false);
    for (GameObject* child : gameObject()->Children()) FadeAndSwitch(child, 0, false);
    // Called as soon as the fades are started, so listeners run while the door is still visible.
    if (gm) gm->CallOnDoorOpened();
}

void DoorBaseControl::CloseDoor() {
    GameManager* gm = GameManager::Instance;
    if (gm) PlayOnce(gm->sndMachineOpen);
    for (GameObject* child : gameObject()->Children()) child->SetActive(true);
    FadeAndSwitch(gameObject(), 1, true);
    if (gm) gm->CallOnDoorClosed();
}

}  // namespace lumi
