#include "game/core/GameManager.h"

#include <cmath>

#include "engine/core/event_log.h"
#include "engine/core/log.h"
#include "engine/core/probes.h"
#include "engine/core/scene.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/platform/platform.h"
#include "engine/render/rect_mask.h"
#include "engine/settings/prefs.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/core/Progress.h"
#include "game/core/RoomController.h"
#include "game/core/RoomOverlay.h"
#include "game/hints/AdsManager.h"
#include "game/hints/Store.h"
#include "game/inventory/InventoryController.h"
#include "game/menu/MenuController.h"
#include "game/promo/Promo.h"

namespace lumi {

std::string GameManager::LANG = "en";
GameManager* GameManager::Instance = nullptr;

namespace {
const char* kDoorStateNames[] = {"closed", "opening", "opened"};

// The rule of every UI group: show it only from its default or hidden state.
void ShowGroup(Animator* a, int layer, const char* defaultState, const char* hideState, const char* trigger) {
    if (a && (a->IsInState(layer, defaultState) || a->IsInState(layer, hideState))) a->SetTriggerIfTaken(trigger);
}

// Any other move of a UI group, only where it is taken: a spare trigger would wait and move the group
// again the moment it next could (a spare hide takes the menu button away as soon as it is shown).
void MoveGroup(Animator* a, const char* trigger) {
    if (a) a->SetTriggerIfTaken(trigger);
}

// Menu-room subscription key for HideMenu, so it can be removed on its own.
const char kHideMenuKey = 0;

// Only the active room takes touches: the next room, parked behind the doorway or on its way in, is
// entered as it was made. A canvas group that lets touches through keeps them from the whole tree.
void SetTouchable(GameObject* room, bool on) {
    if (!room) return;
    auto* group = room->GetComponent<CanvasGroup>();
    if (!group) {
        // Without a group nothing here holds touches back, so switching them on needs no work; the
        // group is added the first time a room has to be blocked.
        if (on) return;
        group = room->AddComponent<CanvasGroup>();
    }
    group->interactable = on;
    group->blocksRaycasts = on;
}

// A room's doorway: the opening its door fills (the hole in its wall), wherever the region that leads
// on is moved when the room is solved.
GameObject* Doorway(GameObject* room, Vec2& centre, Vec2& size) {
    auto* rc = room ? room->GetComponent<RoomController>() : nullptr;
    GameObject* door = rc && rc->doorControl ? rc->doorControl->gameObject() : nullptr;
    auto* sprite = door ? door->GetComponent<SpriteRenderer>() : nullptr;
    if (!sprite) return nullptr;
    centre = {0, 0};
    size = sprite->size;
    return door;
}

// A room behind another is seen only through the front room's doorway, however the two move; with
// no front room it is drawn whole.
// What was opened over a room goes with it: the store and anything open in the UI close as the room
// is left, so the next room (or the menu) arrives clean. The room's own overlays go with the room.
void CloseOverlaysOver(GameObject* ui) {
    if (StoreController::Instance) StoreController::Instance->Close();
    for (RoomOverlay* o : FindOpenOverlays(ui)) o->CloseOverlay();
}

// A room behind another is seen only through the front room's doorway, however the two move; with
// no front room it is drawn whole.
void SeeThroughDoorway(GameObject* room, GameObject* front) {
    if (!room) return;
    auto* mask = room->GetComponent<RectMask>();
    Vec2 centre, size;
    GameObject* frame = front && front != room ? Doorway(front, centre, size) : nullptr;
    if (!frame) {
        // The mask is switched off but kept, so a later call with a front room can use it again.
        if (mask) mask->SetEnabled(false);
        return;
    }
    if (!mask) mask = room->AddComponent<RectMask>();
    mask->frame = frame;
    mask->offset = centre;
    mask->size = size;
    mask->SetEnabled(true);
}
}  // namespace

void PlayOnce(const std::string& clip) { Audio::PlayClipAtPoint(clip, {0, 0, -10}); }

void GameManager::Describe(TypeInfo<GameManager>& t) {
    t.Field("doors", &GameManager::doors).Field("ui", &GameManager::ui).Field("uiRoomIDLabel", &GameManager::uiRoomIDLabel)
        .Field("noticeLabel", &GameManager::noticeLabel)
        .Field("storeButtonAnimator", &GameManager::storeButtonAnimator)
        .Field("tutorialButtonAnimator", &GameManager::tutorialButtonAnimator)
        .Field("inventoryAnimator", &GameManager::inventoryAnimator)
        .Field("balanceControllers", &GameManager::balanceControllers)
        .Field("MAX_ROOM", &GameManager::MAX_ROOM)
        .Field("doorState", &GameManager::doorState).Field("gameState", &GameManager::gameState)
        .Field("sndMachineOpen", &GameManager::sndMachineOpen).Field("sndPushToInventory", &GameManager::sndPushToInventory)
        .Field("sndMagic", &GameManager::sndMagic).Field("sndTick", &GameManager::sndTick).Field("sndClick", &GameManager::sndClick)
        .Field("sndClick2", &GameManager::sndClick2).Field("sndCoins", &GameManager::sndCoins).Field("sndHey", &GameManager::sndHey)
        .Field("sndOkay", &GameManager::sndOkay).Field("sndBeep", &GameManager::sndBeep).Field("sndBeep2", &GameManager::sndBeep2)
        .Field("sndDz", &GameManager::sndDz).Field("sndGlass", &GameManager::sndGlass).Field("fireIgnite", &GameManager::fireIgnite)
        .Field("sndMatches", &GameManager::sndMatches).Field("sndTouch", &GameManager::sndTouch)
        .Field("sndTouch2", &GameManager::sndTouch2).Field("sndCrow", &GameManager::sndCrow).Field("sndMetal", &GameManager::sndMetal)
        .Field("sndSnake", &GameManager::sndSnake).Field("sndBlow", &GameManager::sndBlow).Field("sndNogMetal", &GameManager::sndNogMetal)
        .Field("sndRoar", &GameManager::sndRoar).Field("sndGun", &GameManager::sndGun).Field("sndGenerator", &GameManager::sndGenerator)
        .Field("sndMenHmm", &GameManager::sndMenHmm).Field("sndHelicopter", &GameManager::sndHelicopter)
        .Field("sndProjector", &GameManager::sndProjector).Field("sndStartEngine", &GameManager::sndStartEngine)
        .Field("sndTap", &GameManager::sndTap).Field("sndUnlock", &GameManager::sndUnlock).Field("sndWind", &GameManager::sndWind)
        .Field("sndBreakWood", &GameManager::sndBreakWood)
        .Method("GoToNextRoom", &GameManager::GoToNextRoom).Method("ShowMenu", &GameManager::ShowMenu)
        .Method("ContinueGame", static_cast<void (GameManager::*)()>(&GameManager::ContinueGame));
}

void GameManager::Awake() {
    // The first instance to wake is the one the game uses. OnDestroy clears the pointer only for
    // that instance, so destroying a second one leaves it valid.
    if (!Instance) Instance = this;
}

void GameManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void GameManager::Start() {
    // StartGame creates the rooms under doors and the notice under ui, so both parents are made
    // active first.
    if (doors) doors->SetActive(true);
    if (ui) ui->SetActive(true);
    StartGame();
}

void GameManager::SetDoorState(int targetState) {
    // Only a real change is logged, and only for 0 to 2, the indexes kDoorStateNames has. A state
    // outside that range is still stored below.
    if (doorState != targetState && targetState >= 0 && targetState <= 2)
        EventLog::Get().Record("door", {{"state", kDoorStateNames[targetState]}});
    doorState = targetState;
}

InventoryController* GameManager::GetInventoryController() const { return inventoryController.Get(); }

int GameManager::GetActiveRoomId() const {
    // A room without a controller also gives 0, so 0 does not stand for a numbered room.
    auto* rc = activeRoom ? activeRoom->GetComponent<RoomController>() : nullptr;
    return rc ? rc->roomID : 0;
}

bool GameManager::isMenuRoomActive() const { return menuRoom && menuRoom->activeSelf(); }

void GameManager::CallOnDoorOpened() {
    if (OnDoorOpened.GetCount() > 0) OnDoorOpened.Execute();
}

void GameManager::CallOnDoorClosed() {
    if (OnDoorClosed.GetCount() > 0) OnDoorClosed.Execute();
}

void GameManager::SetActiveRoom(GameObject* room) {
    // Assigned before the log call below, because GetActiveRoomId reads activeRoom and would
    // otherwise report the room just left.
    activeRoom = room;
    SetTouchable(room, true);
    SeeThroughDoorway(room, nullptr);
    EventLog::Get().Record("room", {{"room", room == menuRoom.Get() ? Json("menu") : Json(GetActiveRoomId())}});
}

void GameManager::ChooseLanguage() {
    LANG = "en";
    const Probes::Reader* override = Probes::GetReader("device-language");
    std::string device = override && !(*override)().empty() ? (*override)() : DeviceLanguage();
    if (device == "ru") LANG = "ru";
}

void GameManager::StartGame() {
    DisableScreenSaver();
    ChooseLanguage();
    if (GameObject* bar = gameObject()->scene()->FindWithTag("Inventory")) inventoryController = bar->GetComponent<InventoryController>();
    InitializeMenu();
    gameState = STATE_READY;
    OnDoorOpened.AddAction([this] { DefaultOnDoorOpened(); }, this);
    OnDoorClosed.AddAction([this] { DefaultOnDoorClosed(); }, this);
    OnRoomSwitched.AddAction([this] { DefaultOnRoomSwitched(); }, this);
    progress::RepairAndSeed();
    // Continue is the likeliest first tap: its room compiles while the menu shows.
    if (int last = Prefs::GetInt(progress::LAST_OPENED_ROOM, 1); last >= 1 && last <= MAX_ROOM)
        TemplateLibrary::Get().Prepare(progress::DoorPath(last));
    TemplateLibrary::Get().Instantiate("UI/ProgressNotice", *gameObject()->scene(), ui.Get());
    if (AdsManager::Instance) AdsManager::Instance->ShowBanner();
}

void GameManager::InitializeMenu() {
    GameObject* menu = TemplateLibrary::Get().Instantiate("MenuRoom", *gameObject()->scene(), doors.Get());
    if (!menu) return;  // the loader has said why
    menu->transform().SetLocalPosition({0, 1, 0});
    menuRoom = menu;
    SetActiveRoom(menu);
    OnDoorOpened.AddAction([this] { HideMenu(); }, &kHideMenuKey);
    menuController = menu->GetComponent<MenuController>();
    if (menuController) menuController->ShowMainMenu();
}

GameObject* GameManager::CreateBackRoom(const std::string& path) {
    GameObject* room = TemplateLibrary::Get().Instantiate(path, *gameObject()->scene(), doors.Get());
    // The callers recover from null: ContinueGame goes back to READY and stays in the menu, and
    // DefaultOnRoomSwitched treats the current room as the last one.
    if (!room) return nullptr;
    room->SetActive(true);
    SetTouchable(room, false);
    // The frame is taken from activeRoom, so DefaultOnRoomSwitched has to set the new active room
    // before it creates the one behind it.
    SeeThroughDoorway(room, activeRoom.Get());
    room->transform().SetLocalPosition(backRoomTargetLocalPosition);
    room->transform().SetLocalScale(backRoomTargetLocalScale);
    // The room after it is compiled while this one is played, so walking on only builds objects.
    if (auto* rc = room->GetComponent<RoomController>(); rc && rc->roomID < MAX_ROOM && !rc->nextDoor.empty())
        TemplateLibrary::Get().Prepare("Doors/" + rc->nextDoor);
    return room;
}

void GameManager::ContinueGame() { ContinueGame(""); }

// A non-empty roomID is used as the template path as it stands; an empty one resumes from the
// stored room number. Returns false, with the menu still usable, when the stored number is past
// the last room or the template cannot be created, and also when a switch is running, the door is
// not closed or the menu is not the active room.
bool GameManager::ContinueGame(const std::string& roomID) {
    if (gameState != STATE_READY || GetDoorState() != STATE_DOOR_CLOSED || activeRoom != menuRoom) return false;
    std::string path = roomID;
    if (path.empty()) {
        int last = Prefs::GetInt(progress::LAST_OPENED_ROOM, 1);
        // Stored progress below the first room (a damaged or hand-edited file) starts at room 1;
        // the setting itself is left for the player's next solved room to raise.
        if (last < 1) {
            Log(LogLevel::Warning, "stored " + std::string(progress::LAST_OPENED_ROOM) + " " + std::to_string(last) +
                                       " is below room 1; continuing from room 1");
            last = 1;
        }
        // A number past the last room has nothing to load: with MAX_ROOM 50, a stored 51 ends
        // here, before the state turns BUSY.
        if (last > MAX_ROOM) return false;
        path = progress::DoorPath(last);
    }
    gameState = STATE_BUSY;
    GameObject* room = CreateBackRoom(path);
    if (!room) {
        gameState = STATE_READY;  // a missing template leaves the menu usable
        return false;
    }
    // Set before the door opens, because HideMenu reads backRoom when OnDoorOpened is raised. The
    // state stays BUSY from here until SwitchRooms finishes.
    backRoom = room;
    if (auto* rc = menuRoom ? menuRoom->GetComponent<RoomController>() : nullptr) rc->OpenDoor();
    return true;
}

// In the last room backRoom is set to activeRoom itself, which is how "no next room" is told apart
// from a room waiting behind the door.
bool GameManager::CanGoToNextRoom() const { return gameState == STATE_READY && backRoom && backRoom != activeRoom; }

void GameManager::ShowNotice(const std::string& text) {
    if (!noticeLabel) return;
    noticeLabel->SetText(text);
    // The label's parent, when it has one, is shown and hidden, so whatever surrounds the text
    // comes and goes with it.
    GameObject* notice = noticeLabel->gameObject()->parent() ? noticeLabel->gameObject()->parent() : noticeLabel->gameObject();
    // Drops the timer of an earlier notice. Without this, a second notice shown 2 s after the
    // first would be hidden after 0.5 s by the first one's delay.
    TweenManager::Get().Kill(notice);
    notice->SetActive(true);
    // The delay holds a Ref and tests it, since the notice may be destroyed before the 2.5 s are
    // over.
    Ref<GameObject> n(notice);
    tween::Delay(notice, 2.5f).OnComplete([n] {
        if (n) n->SetActive(false);
    });
}

void GameManager::HideMenu() { StartRoutine(this, SwitchRooms(menuRoom, backRoom)); }

void GameManager::ShowMenu() {
    if (gameState == STATE_READY) OnShowMenu();
}

void GameManager::GoToNextRoom() {
    if (!CanGoToNextRoom()) return;
    StartRoutine(this, SwitchRooms(activeRoom, backRoom));
    gameState = STATE_BUSY;
}

void GameManager::HideInventory() {
    // Tests layer 3 of the animator; the item cells are a separate group, shown through layer 0 in
    // DefaultOnRoomSwitched.
    if (inventoryAnimator && inventoryAnimator->IsInState(3, "FacebookShow")) inventoryAnimator->SetTriggerIfTaken("FacebookHide");
}

void GameManager::ShowInventory() {
    if (inventoryAnimator && inventoryAnimator->IsInState(3, "FacebookHide")) inventoryAnimator->SetTriggerIfTaken("FacebookShow");
}

void GameManager::DefaultOnDoorOpened() { SetDoorState(STATE_DOOR_OPENED); }

void GameManager::DefaultOnDoorClosed() {
    SetDoorState(STATE_DOOR_CLOSED);
    GameObject* back = backRoom.Get();
    GameObject* active = activeRoom.Get();
    // Ends a return to the menu by dropping the rooms that were in play. In the last room back and
    // active are the same object, so the second test keeps it from being destroyed twice. The menu
    // room is spared in both tests because it is used again.
    if (back && back != menuRoom.Get()) Scene::Destroy(back);
    if (active && active != back && active != menuRoom.Get()) Scene::Destroy(active);
    backRoom = nullptr;
    SetActiveRoom(menuRoom.Get());
}

// Called by SwitchRooms once the movement is over. The order matters: the old room is dealt with
// while activeRoom still points to it, then the back room is promoted, and only then is a new back
// room created behind it.
void GameManager::DefaultOnRoomSwitched() {
    if (inventoryController) inventoryController->CleanUp();
    GameObject* left = activeRoom.Get();
    if (left && left == menuRoom.Get()) {
        left->SetActive(false);
        // While HideMenu is subscribed, an opening door starts a switch by itself. That is wanted
        // in the menu alone; in the rooms the switch waits for GoToNextRoom.
        OnDoorOpened.RemoveAction(&kHideMenuKey);
    } else if (left) {
        Scene::Destroy(left);
    }
    SetActiveRoom(backRoom.Get());
    int id = GetActiveRoomId();
    // Rooms 15, 20, 25 and so on ask for an ad; 5 and 10 fall below the limit of 11.
    if (id >= 11 && id % 5 == 0 && AdsManager::Instance) AdsManager::Instance->ShowIterstitial();
    ShowGroup(storeButtonAnimator.Get(), 0, "StoreButtonDefault", "StoreButtonHide", "Show");
    ShowGroup(tutorialButtonAnimator.Get(), 0, "TutorialButtonDefault", "TutorialButtonHide", "Show");
    ShowGroup(inventoryAnimator.Get(), 1, "MenuButtonDefault", "MenuButtonHide", "MenuButtonShow");
    ShowGroup(inventoryAnimator.Get(), 2, "RoomIDDefault", "RoomIDHide", "RoomIDShow");
    ShowGroup(inventoryAnimator.Get(), 0, "DefaultInventoryCells", "HideInventoryCells", "Show");
    // The opened state belonged to the door of the room just left; from here on it describes the
    // new room's door.
    SetDoorState(STATE_DOOR_CLOSED);
    auto* rc = activeRoom ? activeRoom->GetComponent<RoomController>() : nullptr;
    if (rc && rc->roomID < MAX_ROOM) {
        backRoom = CreateBackRoom("Doors/" + rc->nextDoor);
        if (!backRoom) backRoom = activeRoom;  // a missing successor leaves this the last room
    } else {
        backRoom = activeRoom;
    }
}

Routine GameManager::SwitchRooms(Ref<GameObject> leaving, Ref<GameObject> arriving) {
    // Neither room takes a touch while they move; the gate opens when the routine ends or is dropped.
    struct PressGate {
        PressGate() { Input::Get().SetPressesEnabled(false); }
        ~PressGate() { Input::Get().SetPressesEnabled(true); }
    } gate;
    CloseOverlaysOver(ui.Get());
    HideInventory();
    const float T = timeToSwitchRooms;
    float e = 0;
    if (!leaving || !arriving) {
        gameState = STATE_READY;
        co_return;
    }
    SetTouchable(leaving.Get(), false);
    SetTouchable(arriving.Get(), false);
    SeeThroughDoorway(arriving.Get(), leaving.Get());
    Vec3 Pb = arriving->transform().localPosition(), Sb = arriving->transform().localScale();
    Vec3 Pa = leaving->transform().localPosition(), Sa = leaving->transform().localScale();
    auto* arrivingRc = arriving->GetComponent<RoomController>();
    if (uiRoomIDLabel) uiRoomIDLabel->SetText("ROOM " + progress::RoomDigits(arrivingRc ? arrivingRc->roomID : 0));
    if (GameObject* current = activeRoom.Get()) {
        for (GameObject* child : current->Children()) {
            auto* sprite = child->GetComponent<SpriteRenderer>();
            // The wall stays: the next room shows through its doorway alone, and nothing the room
            // keeps behind its wall (room 12's fallen crate) shows through it.
            if (!sprite || child->name() == "Room") continue;
            Ref<GameObject> c(child);
            tween::Fade(sprite, 0, 1).OnComplete([c] {
                if (c) c->SetActive(false);
            });
        }
    }
    while (e <= T) {
        if (!leaving || !arriving) break;  // a room vanished under us; finish the switch anyway
        float t = e / T;
        Transform& b = arriving->transform();
        Transform& a = leaving->transform();
        b.SetLocalPosition(Vec3::Lerp(Pb, activeRoomTargetLocalPosition, t));
        b.SetLocalScale(Vec3::Lerp(Sb, activeRoomTargetLocalScale, std::min(1.0f, 3.3f * t)));
        Vec3 p = Vec3::Lerp(Pa, openedRoomTargetLocalPosition, t);
        p.y += std::sin(4 * kPi * t) / 5 * (1 - t);
        a.SetLocalPosition(p);
        a.SetLocalScale(Vec3::Lerp(Sa, openedRoomTargetLocalScale, t));
        e += Time::unscaledDeltaTime;
        co_await NextFrame{};
    }
    if (OnRoomSwitched.GetCount() > 0) OnRoomSwitched.Execute();
    if (activeRoom) {
        activeRoom->transform().SetLocalPosition(activeRoomTargetLocalPosition);
        activeRoom->transform().SetLocalScale(activeRoomTargetLocalScale);
    }
    gameState = STATE_READY;
    if (auto* rc = activeRoom ? activeRoom->GetComponent<RoomController>() : nullptr) rc->CallOnRoomShowed();
}

void GameManager::OnShowMenu() {
    if (gameState != STATE_READY) return;
    if (activeRoom != menuRoom) {
        gameState = STATE_BUSY;
        // DefaultOnRoomSwitched deactivated the menu room when it was left, so it has to be active
        // again before the routine moves it.
        if (menuRoom) menuRoom->SetActive(true);
        StartRoutine(this, SwitchBackToMenu());
        if (inventoryController) inventoryController->CleanUp();
        // Added again because leaving the menu removed it; without it the next ContinueGame would
        // open the door and no switch would follow.
        OnDoorOpened.AddAction([this] { HideMenu(); }, &kHideMenuKey);
    }
    if (menuController) menuController->ShowMainMenu();
}

Routine GameManager::SwitchBackToMenu() {
    CloseOverlaysOver(ui.Get());
    if (auto* rc = activeRoom ? activeRoom->GetComponent<RoomController>() : nullptr; rc && rc->tutorialAnimator) {
        Transform& tt = rc->tutorialAnimator->transform();
        tt.SetLocalPosition({25, tt.localPosition().y, -50});
    }
    MoveGroup(inventoryAnimator.Get(), "FacebookShow");
    MoveGroup(inventoryAnimator.Get(), "Hide");
    MoveGroup(storeButtonAnimator.Get(), "Hide");
    MoveGroup(tutorialButtonAnimator.Get(), "Hide");
    const float T = timeToSwitchRooms;
    float e = 0;
    if (!menuRoom) co_return;
    Vec3 Pm = menuRoom->transform().localPosition(), Sm = menuRoom->transform().localScale();
    SetDoorState(STATE_DOOR_OPENED);
    if (auto* rc = menuRoom->GetComponent<RoomController>()) rc->CloseDoor();
    if (GameObject* menu = activeRoom.Get()) {
        for (GameObject* child : menu->Children()) {
            child->SetActive(true);
            if (auto* sprite = child->GetComponent<SpriteRenderer>()) tween::Fade(sprite, 1, 0.2f);
        }
    }
    while (e <= T) {
        float t = e / T;
        menuRoom->transform().SetLocalPosition(Vec3::Lerp(Pm, activeRoomTargetLocalPosition, t));
        menuRoom->transform().SetLocalScale(Vec3::Lerp(Sm, activeRoomTargetLocalScale, t));
        e += Time::unscaledDeltaTime;
        co_await NextFrame{};
    }
    menuRoom->transform().SetLocalPosition(activeRoomTargetLocalPosition);
    menuRoom->transform().SetLocalScale(activeRoomTargetLocalScale);
    gameState = STATE_READY;
}

void GameManager::Update() {
    if (!Input::Get().backPressed() || !inventoryAnimator || gameState != STATE_READY) return;
    if (AdsManager::Instance && AdsManager::Instance->IsShowingFullScreen()) return;  // the ad on screen has it
    // One rule, in this one place: whatever is open over the game closes first and the player stays;
    // with nothing open the key goes back one step (a bonus level or the level select to the main
    // menu, a room to the menu). Each press does one of these, so the main menu asks for one ad.
    if (PromoLoader* promo = PromoLoader::Instance; promo && promo->currentLocation) {  // as its back button does
        promo->BackToMenu();
        return;
    }
    if (StoreController::Instance && StoreController::Instance->IsOpen()) {  // the back key closes the store first
        StoreController::Instance->Close();
        return;
    }
    // An overlay open over the room (or over the game, like a store window) closes first.
    GameObject* room = activeRoom != menuRoom ? activeRoom.Get() : nullptr;
    RoomOverlay* overlay = room ? FindOpenOverlay(room) : nullptr;
    if (!overlay) overlay = FindOpenOverlay(ui.Get());
    if (overlay) {
        overlay->CloseOverlay();
        return;
    }
    if (activeRoom == menuRoom && menuController && menuController->IsPromoLevelsMenuShown()) {
        menuController->ShowMainMenu();
        return;
    }
    if (inventoryAnimator->IsInState(1, "MenuButtonShow")) {
        OnShowMenu();
        MoveGroup(inventoryAnimator.Get(), "MenuButtonHide");
        MoveGroup(inventoryAnimator.Get(), "RoomIDHide");
    }
}

}  // namespace lumi
