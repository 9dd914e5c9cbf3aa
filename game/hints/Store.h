#pragma once
// The coin balance, the help store (a window with a guide tab and a room-key tab, each paid for by a
// rewarded video), the tutorial button for help bought with coins, and the help character. Windows and
// groups move only through their animators' triggers, and a trigger is set only when the current
// state can take it (a trigger left set would fire later, at the wrong moment).
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/routines/routine.h"
#include "game/behaviours/ItemControl.h"
#include "game/core/GameManager.h"

namespace lumi {

class GameManager;
class RoomController;
class TipsWindowTabController;

// Sets `trigger` only when a transition of some layer can take it from the state that layer is in.
bool TriggerIfAccepted(Animator* animator, const std::string& trigger);

class BalanceController : public Component {
public:
    static BalanceController* Instance;
    GameManagerRef gameManager;
    Ref<TextLabel> label;
    Ref<Animator> storeAnimator;       // states "ShopDefault" and "ShopHide" on layer 0: the store is idle
    Ref<Animator> animator;            // the balance display's own (trigger "Hide")
    Ref<Animator> backgroundAnimator;  // the window background, not driven here
    Ref<GameObject> normalStore, promoStore;

    void UpdateBalanceLabel();
    int GetCurrentBalance() const;
    void SetBalance(int balance);
    void Click();
    void SetStoreState(bool active);
    void ShowStore();

    void Awake() override;
    void Start() override;
    void OnEnable() override { UpdateBalanceLabel(); }
    void OnDestroy() override;
    static void Describe(TypeInfo<BalanceController>& t);
};

class StoreController : public Component {
public:
    static StoreController* Instance;
    Ref<TipsWindowTabController> helpTab, skipTab;
    Ref<Animator> popupBackground;

    void ShowStore();
    void HideStore();
    void HideAllTabs();
    // For the back key: whether the window is up or on its way, and closing it if so.
    bool IsOpen() const;
    void Close();

    void Awake() override;
    void OnDestroy() override;
    static void Describe(TypeInfo<StoreController>& t);
};

class TipsWindowTabController : public Component {
public:
    int type = 0;  // tab kind, unread; templates write it "tabType" ("type" names the component)
    int translationId = 0;
    Ref<GameObject> buyButton, useForAdsBtn, notifyLabel, icon;
    Ref<TextLabel> tipLabel;
    Ref<GameManager> gameManager;

    void RefreshTab();
    Routine CheckInternetConnection(std::function<void(bool)> action);
    void OnEnable() override { RefreshTab(); }
    static void Describe(TypeInfo<TipsWindowTabController>& t);
};

class StoreButton : public ClickButton {
public:
    Ref<Animator> storeAnimator, backgroundAnimator;
    std::vector<Ref<TipsWindowTabController>> tabControllers;
    void Click() override;
    void Start() override;
    static void Describe(TypeInfo<StoreButton>& t);

private:
    GameManagerRef gameManager;
};

class ShowTutorial : public Component {
public:
    GameManagerRef gameManager;
    Ref<Animator> storeAnimator, backgroundAnimator;
    std::vector<Ref<TipsWindowTabController>> tabControllers;
    Ref<GameObject> tabToActivate;
    std::vector<Ref<GameObject>> tabsToClose;
    void DoShowTutorial();
    void Start() override;
    static void Describe(TypeInfo<ShowTutorial>& t);
};

class TipsWindowTabButton : public Component {
public:
    Ref<GameObject> tabToActivate;
    std::vector<Ref<GameObject>> tabsToClose;
    void SwitchTab();
    static void Describe(TypeInfo<TipsWindowTabButton>& t);
};

// The tab buttons: a video for the reward, and a coin purchase that this store does not sell.
class StoreBuyTipButton : public Component {
public:
    GameManagerRef gameManager;
    Ref<BalanceController> balanceContoller;
    Ref<TipsWindowTabController> tipsTabController;
    Ref<Animator> shopAnimator;
    void BuyTip() {}
    static void Describe(TypeInfo<StoreBuyTipButton>& t);
};

class StoreBuyHelpButton : public Component {
public:
    GameManagerRef gameManager;
    Ref<BalanceController> balanceContoller;
    Ref<TipsWindowTabController> tipsTabController;
    Ref<Animator> shopAnimator;
    std::vector<Ref<Animator>> animators;
    void BuyTip() {}
    void UseForAds();
    void Start() override;
    static void Describe(TypeInfo<StoreBuyHelpButton>& t);
};

class StoreBuySkipButton : public Component {
public:
    GameManagerRef gameManager;
    Ref<BalanceController> balanceContoller;
    std::vector<Ref<Animator>> animators;
    Ref<Animator> shopAnimator;
    void BuyTip() {}
    void UseForAds();
    void Start() override;
    static void Describe(TypeInfo<StoreBuySkipButton>& t);
};

class StoreItemController : public Component {
public:
    int packIndex = 0;
    std::string productName;
    void Click() {}
    static void Describe(TypeInfo<StoreItemController>& t);
};

class TutorialFreeButton : public Component {
public:
    std::vector<Ref<Animator>> animators;
    void ShowTutorial();
    void HideStore();
    void Start() override;
    static void Describe(TypeInfo<TutorialFreeButton>& t);

private:
    GameManagerRef gameManager;
};

class TutorialHelpGirlActivator : public Component {
public:
    Ref<Animator> helpAnimator;
    void ShowHelpGirl();
    void HideHelpGirl();
    void HideTutorial();
    void Start() override;
    static void Describe(TypeInfo<TutorialHelpGirlActivator>& t);

private:
    GameManagerRef gameManager;
};

class Beggar : public Component {
public:
    Ref<Animator> beggar;
    void HideBeggar();
    static void Describe(TypeInfo<Beggar>& t);
};

// The rewards of the two video buttons, for the room on show.
void GuideReward(GameManager* gm);
void SkipReward(GameManager* gm);

void RegisterStoreTypes(TypeRegistry& r);

}  // namespace lumi
