#pragma once
// The one long-lived controller: the three room slots (menu, active, back), the door and game states
// that every room script consults, the zoom between rooms, the return to the menu, the room label and
// the triggers of the on-screen UI groups. It also holds the sound clips all rooms play.
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/routines/routine.h"
#include "game/core/EngineEvent.h"

namespace lumi {

class MenuController;
class InventoryController;
class RoomController;
class BalanceController;

class GameManager : public Component {
public:
    static constexpr int STATE_DOOR_CLOSED = 0;
    static constexpr int STATE_DOOR_OPENING = 1;
    static constexpr int STATE_DOOR_OPENED = 2;
    static constexpr int STATE_READY = 0;
    static constexpr int STATE_BUSY = 1;
    static constexpr int STATE_ROOM_CLOSED = 0;
    static constexpr int STATE_ROOM_OPENED = 1;
    static constexpr int STATE_ROOM_UNDEFINED = 2;

    Ref<MenuController> menuController;
    int doorState = STATE_DOOR_CLOSED;
    int gameState = STATE_READY;
    const Vec3 backRoomTargetLocalPosition{0, 1, 50};
    const Vec3 backRoomTargetLocalScale{0.8f, 0.8f, 0.8f};
    const Vec3 activeRoomTargetLocalPosition{0, 1, 0};
    const Vec3 activeRoomTargetLocalScale{1, 1, 1};
    const Vec3 openedRoomTargetLocalPosition{0, 1, -20};
    const Vec3 openedRoomTargetLocalScale{2.5f, 2.5f, 2.5f};
    const float timeToSwitchRooms = 1;
    Ref<GameObject> menuRoom;
    Ref<GameObject> activeRoom;
    Ref<GameObject> backRoom;
    Ref<GameObject> doors;
    Ref<GameObject> ui;
    Ref<TextLabel> uiRoomIDLabel;
    Ref<TextLabel> noticeLabel;
    Ref<InventoryController> inventoryController;
    EngineEvent OnDoorOpened, OnDoorClosed, OnRoomSwitched;
    Ref<Animator> storeButtonAnimator;
    Ref<Animator> tutorialButtonAnimator;
    // Clip names, set in the scene.
    std::string sndMachineOpen, sndPushToInventory, sndMagic, sndTick, sndClick, sndClick2, sndCoins, sndHey,
        sndOkay, sndBeep, sndBeep2, sndDz, sndGlass, fireIgnite, sndMatches, sndTouch, sndTouch2, sndCrow,
        sndMetal, sndSnake, sndBlow, sndNogMetal, sndRoar, sndGun, sndGenerator, sndMenHmm, sndHelicopter,
        sndProjector, sndStartEngine, sndTap, sndUnlock, sndWind, sndBreakWood;
    Ref<Animator> inventoryAnimator;
    std::vector<Ref<BalanceController>> balanceControllers;  // element 0 is the one purchases charge
    static std::string LANG;
    // "ru" on a Russian device, else "en". Made at setup too, so the texts the first screens load
    // before the manager runs (the loading line, the store title) are already in the device's language.
    static void ChooseLanguage();
    int MAX_ROOM = 15;
    static GameManager* Instance;

    int GetDoorState() const { return doorState; }
    void SetDoorState(int targetState);
    int GetGameState() const { return gameState; }
    InventoryController* GetInventoryController() const;
    GameObject* GetActiveRoom() const { return activeRoom.Get(); }
    int GetActiveRoomId() const;
    bool isMenuRoomActive() const;
    void CallOnDoorOpened();
    void CallOnDoorClosed();

    void StartGame();
    void InitializeMenu();
    void ContinueGame();
    // Starts the switch into a room (the stored progress when `roomID` is empty); false, with the menu
    // left as it is, when no room will load.
    bool ContinueGame(const std::string& roomID);
    // Whether the doorway of the active room leads anywhere now (the last room shipped leads nowhere).
    bool CanGoToNextRoom() const;
    // A short line over the room, gone after a moment.
    void ShowNotice(const std::string& text);
    void HideMenu();
    void ShowMenu();
    void OnShowMenu();
    void GoToNextRoom();
    void HideInventory();
    void ShowInventory();
    void DefaultOnDoorOpened();
    void DefaultOnDoorClosed();
    void DefaultOnRoomSwitched();
    Routine SwitchRooms(Ref<GameObject> targetActiveRoom, Ref<GameObject> tagetBackRoom);
    Routine SwitchBackToMenu();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Describe(TypeInfo<GameManager>& t);

private:
    void SetActiveRoom(GameObject* room);
    GameObject* CreateBackRoom(const std::string& path);
    Ref<GameObject> switchLeaving_;  // the room the running switch leaves
};

// A component's game manager, looked up the first time it is needed: an operation that a tap reaches
// before its component has first run (room 63's map) has it all the same.
class GameManagerRef {
public:
    GameManagerRef() = default;
    GameManagerRef(GameManager* gm) : ref_(gm) {}
    GameManagerRef(const Ref<GameManager>& gm) : ref_(gm) {}
    GameManager* Get() const {
        if (!ref_) ref_ = GameManager::Instance;
        return ref_.Get();
    }
    // With no game manager at all, the null-reference error of Ref.
    GameManager* operator->() const { return Get(), ref_.operator->(); }
    GameManager& operator*() const { return Get(), *ref_; }
    explicit operator bool() const { return Get() != nullptr; }
    operator Ref<GameManager>() const { return Get(); }

private:
    mutable Ref<GameManager> ref_;
};

// Plays a clip once at the main camera's position.
void PlayOnce(const std::string& clip);

}  // namespace lumi
