/*
 * Runs the coin balance, the store window and its tabs, and the moves of a room's guide.
 * StoreButton and ShowTutorial refresh their tabs, which probe the network before they offer a
 * video, and then trigger the store's animators. A video button hands a reward function to
 * AdsManager; when it runs, it looks up the active room, brings the guide into view or opens the
 * door, and hides the store. Balance and promo state live in Prefs, and whether the window is open
 * is read from its animator, so no separate flags need keeping in step.
 */
#include "game/hints/Store.h"

#include "engine/sdk/http_get.h"
#include "engine/sdk/sdk_settings.h"
#include "engine/settings/prefs.h"
#include "engine/time/time.h"
#include "game/core/GameManager.h"
#include "game/core/Progress.h"
#include "game/core/RoomController.h"
#include "game/hints/AdsManager.h"
#include "game/text/Translations.h"

namespace lumi {

BalanceController* BalanceController::Instance = nullptr;
StoreController* StoreController::Instance = nullptr;

namespace {
constexpr int kLoadingText = 14;
constexpr int kNoConnectionText = 13;
// The guide is shown and hidden by moving its x between 0 and 25, not by switching its object off.
constexpr float kGuideInViewX = 0, kGuideOutOfViewX = 25, kGuideZ = -50;

// The room on show, if it is a game room (a reward that arrives after a return to the menu finds none).
RoomController* ActiveGameRoom(GameManager* gm) {
    if (!gm || !gm->GetActiveRoom() || gm->GetActiveRoom() == gm->menuRoom.Get()) return nullptr;
    return gm->GetActiveRoom()->GetComponent<RoomController>();
}

void MoveGuide(Transform& t, float x) { t.SetLocalPosition({x, t.localPosition().y, kGuideZ}); }

// Idle means layer 0 is in ShopDefault or ShopHide. A null animator is not idle, so a missing one
// makes BalanceController::Click refuse and StoreController::IsOpen answer true.
bool StoreIdle(const Animator* a) { return a && (a->IsInState(0, "ShopDefault") || a->IsInState(0, "ShopHide")); }

void TriggerAll(const std::vector<Ref<Animator>>& animators, const std::string& trigger) {
    for (auto& a : animators)
        if (a) TriggerIfAccepted(a.Get(), trigger);
}
}  // namespace

// Sets the trigger just when some layer can use it now, and reports whether it did. Callers can
// therefore ask for "Show" or "Hide" without knowing the current state: a request that no
// transition accepts changes nothing.
bool TriggerIfAccepted(Animator* animator, const std::string& trigger) {
    if (!animator || !animator->def) return false;
    for (size_t l = 0; l < animator->def->layers.size(); ++l) {
        const std::string& state = animator->CurrentStateName(static_cast<int>(l));
        // A transition from the named current state counts even if it leads back to that state; a
        // "*" transition counts only when it leads elsewhere. For example, a "*" transition to
        // ShopHide is refused while that layer is already in ShopHide.
        for (auto& tr : animator->def->layers[l].transitions)
            if (tr.trigger == trigger && (tr.from == state || (tr.from == "*" && tr.to != state))) {
                animator->SetTrigger(trigger);
                return true;
            }
    }
    return false;
}

// ---- balance ----

void BalanceController::Describe(TypeInfo<BalanceController>& t) {
    t.Field("label", &BalanceController::label).Field("storeAnimator", &BalanceController::storeAnimator)
        .Field("animator", &BalanceController::animator).Field("backgroundAnimator", &BalanceController::backgroundAnimator)
        .Field("normalStore", &BalanceController::normalStore).Field("promoStore", &BalanceController::promoStore)
        .Method("Click", &BalanceController::Click).Method("ShowStore", &BalanceController::ShowStore)
        .Method("UpdateBalanceLabel", &BalanceController::UpdateBalanceLabel);
}

void BalanceController::Awake() {
    if (!Instance) Instance = this;
}

void BalanceController::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void BalanceController::Start() {
    gameManager = GameManager::Instance;
    UpdateBalanceLabel();
}

void BalanceController::UpdateBalanceLabel() {
    if (label) label->SetText(std::to_string(GetCurrentBalance()));
}

int BalanceController::GetCurrentBalance() const { return Prefs::GetInt(progress::COINS, 0); }

// Writes the amount first, because the labels below read it back from Prefs. A promo state of 1
// moves on to 2 at the first balance set, whether the amount went up or down, and the normal store
// replaces the promo one; other states stay as they are. One Save at the end covers both values.
void BalanceController::SetBalance(int balance) {
    Prefs::SetInt(progress::COINS, balance);
    if (Prefs::GetInt(progress::PROMO, 0) == 1) {
        Prefs::SetInt(progress::PROMO, 2);
        SetStoreState(false);
    }
    // Refreshes the labels of the controllers the manager lists, not just this one. gameManager is
    // filled in Start, so before that the amount is stored but no label changes.
    if (GameManager* gm = gameManager.Get())
        for (auto& b : gm->balanceControllers)
            if (b) b->UpdateBalanceLabel();
    Prefs::Save();
}

void BalanceController::Click() {
    // While the store is not idle the tap is dropped before the button's own "Hide", so the button
    // stays when no store would open.
    if (!StoreIdle(storeAnimator.Get())) return;
    TriggerIfAccepted(animator.Get(), "Hide");
    ShowStore();
}

void BalanceController::SetStoreState(bool active) {
    if (promoStore) promoStore->SetActive(active);
    if (normalStore) normalStore->SetActive(!active);
}

void BalanceController::ShowStore() {
    SetStoreState(Prefs::GetInt(progress::PROMO, 0) == 1);
    TriggerIfAccepted(storeAnimator.Get(), "Show");
}

// ---- the store window ----

void StoreController::Describe(TypeInfo<StoreController>& t) {
    t.Field("helpTab", &StoreController::helpTab).Field("skipTab", &StoreController::skipTab)
        .Field("popupBackground", &StoreController::popupBackground)
        .Method("ShowStore", &StoreController::ShowStore).Method("HideStore", &StoreController::HideStore)
        .Method("HideAllTabs", &StoreController::HideAllTabs).Method("Close", &StoreController::Close);
}

void StoreController::Awake() {
    if (!Instance) Instance = this;
}

void StoreController::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void StoreController::ShowStore() {
    // The coin button asks the balance first and then the window; while the window is up or on its
    // way, the balance refuses and so does this, so a tap never resets the tab the player is on.
    if (IsOpen()) return;
    // Both tabs go off and then the help tab alone comes on, so the window opens on help even if
    // the skip tab was the last one used.
    HideAllTabs();
    TriggerIfAccepted(popupBackground.Get(), "Show");
    TriggerIfAccepted(GetComponent<Animator>(), "Show");
    if (helpTab) helpTab->gameObject()->SetActive(true);
}

// There is no check for an open window: both triggers are ignored when no transition takes them,
// so the rewards can call this whatever the window's state. The tabs go off in either case.
void StoreController::HideStore() {
    TriggerIfAccepted(popupBackground.Get(), "Hide");
    TriggerIfAccepted(GetComponent<Animator>(), "Hide");
    HideAllTabs();
}

void StoreController::HideAllTabs() {
    if (helpTab) helpTab->gameObject()->SetActive(false);
    if (skipTab) skipTab->gameObject()->SetActive(false);
}

bool StoreController::IsOpen() const { return !StoreIdle(GetComponent<Animator>()); }

void StoreController::Close() {
    if (IsOpen()) HideStore();
}

// ---- tabs ----

void TipsWindowTabController::Describe(TypeInfo<TipsWindowTabController>& t) {
    t.Field("tabType", &TipsWindowTabController::type).Field("translationId", &TipsWindowTabController::translationId)
        .Field("buyButton", &TipsWindowTabController::buyButton).Field("useForAdsBtn", &TipsWindowTabController::useForAdsBtn)
        .Field("notifyLabel", &TipsWindowTabController::notifyLabel).Field("icon", &TipsWindowTabController::icon)
        .Field("tipLabel", &TipsWindowTabController::tipLabel).Field("gameManager", &TipsWindowTabController::gameManager)
        .Method("RefreshTab", &TipsWindowTabController::RefreshTab);
}

void TipsWindowTabController::RefreshTab() {
    // An inactive tab or a missing room leaves the tab untouched. In the menu ActiveGameRoom is
    // null, so the last-room branch is skipped and the connection check runs as usual.
    if (!gameObject()->activeSelf() || !gameManager || !gameManager->GetActiveRoom()) return;
    auto* loader = notifyLabel ? notifyLabel->GetComponent<TranslationLoader>() : nullptr;
    // The last room has no room for its key to open: the tab says so and offers no video.
    if (RoomController* rc = ActiveGameRoom(gameManager.Get());
        rc && !progress::HasNextRoom(rc->roomID) && StoreController::Instance && StoreController::Instance->skipTab.Get() == this) {
        if (useForAdsBtn) useForAdsBtn->SetActive(false);
        if (notifyLabel) notifyLabel->SetActive(true);
        if (icon) icon->SetActive(true);
        if (tipLabel) tipLabel->gameObject()->SetActive(false);
        // Its own text, not one of the loader's: the loader stays off so that it writes nothing over it.
        if (loader) loader->SetEnabled(false);
        TextLabel* text = loader && loader->label ? loader->label.Get() : notifyLabel ? notifyLabel->GetComponent<TextLabel>() : nullptr;
        if (text) text->SetText(Translations::NoNextRoom());
        return;
    }
    if (loader) {
        // The last-room branch may have switched the loader off on an earlier refresh, so it is
        // switched on again before it writes the loading text that stands until the check ends.
        loader->SetEnabled(true);
        loader->id = kLoadingText;
        loader->Refresh();
    }
    // The callback runs when the check ends. Connected, the tab gets its own translationId text
    // and the video button; not connected, it gets text 13 and no button. Both outcomes show the
    // notice and icon and hide the tip label.
    StartRoutine(this, CheckInternetConnection([this, loader](bool connected) {
        if (loader) {
            loader->id = connected ? translationId : kNoConnectionText;
            loader->Refresh();
        }
        if (useForAdsBtn) useForAdsBtn->SetActive(connected);
        if (notifyLabel) notifyLabel->SetActive(true);
        if (icon) icon->SetActive(true);
        if (tipLabel) tipLabel->gameObject()->SetActive(false);
    }));
}

// The callback is a by-value parameter, which the coroutine keeps in its own frame across each
// wait; a reference would be left dangling once the caller's temporary is gone.
Routine TipsWindowTabController::CheckInternetConnection(std::function<void(bool)> action) {
    const SdkSettings s = SdkSettings::Get();  // as they are now, for the whole wait
    auto request = HttpGet::Start({.host = s.probeHost, .port = s.probePort, .path = "/", .timeoutSeconds = s.probeTimeoutSeconds});
    // The worker bounds connecting, sending and reading, but not the host name look-up; this bounds
    // the whole wait, so the tab never stays on "Loading..." for more than a few seconds.
    float waited = 0;
    // Waits a second longer than the worker's own timeout, leaving it time to report a failure
    // itself: with a timeout of 5 the loop gives up once 6 s of frame time have passed.
    while (!request->done() && waited < s.probeTimeoutSeconds + 1) {
        co_await NextFrame{};
        waited += Time::deltaTime;
    }
    // The loop can also end on time with the request unfinished, so done is asked again before ok;
    // unfinished counts as no connection.
    action(request->done() && request->ok());
}

void TipsWindowTabButton::Describe(TypeInfo<TipsWindowTabButton>& t) {
    t.Field("tabToActivate", &TipsWindowTabButton::tabToActivate).Field("tabsToClose", &TipsWindowTabButton::tabsToClose)
        .Method("SwitchTab", &TipsWindowTabButton::SwitchTab);
}

void TipsWindowTabButton::SwitchTab() {
    // Closing comes before opening, so a tabToActivate that also stands in tabsToClose ends up
    // active.
    for (auto& tab : tabsToClose)
        if (tab) tab->SetActive(false);
    if (tabToActivate) tabToActivate->SetActive(true);
}

// ---- openers ----

namespace {
void OpenStore(const std::vector<Ref<TipsWindowTabController>>& tabs, Animator* store, Animator* background) {
    // Refreshing first means the tabs already hold their loading or last-room text when the window
    // starts to show. RefreshTab skips tabs whose object is switched off.
    for (auto& tab : tabs)
        if (tab) tab->RefreshTab();
    TriggerIfAccepted(store, "Show");
    TriggerIfAccepted(background, "Show");
}
}  // namespace

void StoreButton::Describe(TypeInfo<StoreButton>& t) {
    t.Field("storeAnimator", &StoreButton::storeAnimator).Field("backgroundAnimator", &StoreButton::backgroundAnimator)
        .Field("tabControllers", &StoreButton::tabControllers);
}

void StoreButton::Start() { gameManager = GameManager::Instance; }

void StoreButton::Click() { OpenStore(tabControllers, storeAnimator.Get(), backgroundAnimator.Get()); }

void ShowTutorial::Describe(TypeInfo<ShowTutorial>& t) {
    t.Field("storeAnimator", &ShowTutorial::storeAnimator).Field("backgroundAnimator", &ShowTutorial::backgroundAnimator)
        .Field("tabControllers", &ShowTutorial::tabControllers).Field("tabToActivate", &ShowTutorial::tabToActivate)
        .Field("tabsToClose", &ShowTutorial::tabsToClose).Method("DoShowTutorial", &ShowTutorial::DoShowTutorial);
}

void ShowTutorial::Start() { gameManager = GameManager::Instance; }

void ShowTutorial::DoShowTutorial() {
    OpenStore(tabControllers, storeAnimator.Get(), backgroundAnimator.Get());
    for (auto& tab : tabsToClose)
        if (tab) tab->SetActive(false);
    if (tabToActivate) tabToActivate->SetActive(true);
}

// ---- video buttons and their rewards ----

void GuideReward(GameManager* gm) {
    // The room is looked up when the reward runs, not when the video was asked for. With no game
    // room, or no guide in it, nothing moves, but the store is still hidden.
    if (RoomController* rc = ActiveGameRoom(gm); rc && rc->tutorialAnimator) MoveGuide(rc->tutorialAnimator->transform(), kGuideInViewX);
    if (StoreController::Instance) StoreController::Instance->HideStore();
}

void SkipReward(GameManager* gm) {
    // The last room has no door to skip through: it keeps its own ending and stores nothing.
    // The unlock of a solved room, before the door as the store has it.
    if (RoomController* rc = ActiveGameRoom(gm); rc && progress::HasNextRoom(rc->roomID)) {
        progress::UnlockAfter(rc->roomID);
        rc->OpenDoor();
    }
    if (StoreController::Instance) StoreController::Instance->HideStore();
}

namespace {
void AskForVideo(Ref<GameManager> gm, void (*reward)(GameManager*)) {
    // The lambda keeps the Ref and resolves it when the reward runs, which is at least 0.3 s after
    // the video's end. Without an AdsManager the tap does nothing.
    if (AdsManager::Instance) AdsManager::Instance->ShowNonSkippableVideo([gm, reward] { reward(gm.Get()); });
}
}  // namespace

void StoreBuyTipButton::Describe(TypeInfo<StoreBuyTipButton>& t) {
    t.Field("balanceContoller", &StoreBuyTipButton::balanceContoller).Field("tipsTabController", &StoreBuyTipButton::tipsTabController)
        .Field("shopAnimator", &StoreBuyTipButton::shopAnimator).Method("BuyTip", &StoreBuyTipButton::BuyTip);
}

void StoreBuyHelpButton::Describe(TypeInfo<StoreBuyHelpButton>& t) {
    t.Field("balanceContoller", &StoreBuyHelpButton::balanceContoller).Field("tipsTabController", &StoreBuyHelpButton::tipsTabController)
        .Field("shopAnimator", &StoreBuyHelpButton::shopAnimator).Field("animators", &StoreBuyHelpButton::animators)
        .Method("BuyTip", &StoreBuyHelpButton::BuyTip).Method("UseForAds", &StoreBuyHelpButton::UseForAds);
}

void StoreBuyHelpButton::Start() { gameManager = GameManager::Instance; }
void StoreBuyHelpButton::UseForAds() { AskForVideo(gameManager, GuideReward); }

void StoreBuySkipButton::Describe(TypeInfo<StoreBuySkipButton>& t) {
    t.Field("balanceContoller", &StoreBuySkipButton::balanceContoller).Field("animators", &StoreBuySkipButton::animators)
        .Field("shopAnimator", &StoreBuySkipButton::shopAnimator).Method("BuyTip", &StoreBuySkipButton::BuyTip)
        .Method("UseForAds", &StoreBuySkipButton::UseForAds);
}

void StoreBuySkipButton::Start() { gameManager = GameManager::Instance; }
void StoreBuySkipButton::UseForAds() { AskForVideo(gameManager, SkipReward); }

void StoreItemController::Describe(TypeInfo<StoreItemController>& t) {
    t.Field("packIndex", &StoreItemController::packIndex).Field("productName", &StoreItemController::productName)
        .Method("Click", &StoreItemController::Click);
}

// ---- guide bought with coins, and the help character ----

void TutorialFreeButton::Describe(TypeInfo<TutorialFreeButton>& t) {
    t.Field("animators", &TutorialFreeButton::animators).Method("ShowTutorial", &TutorialFreeButton::ShowTutorial)
        .Method("HideStore", &TutorialFreeButton::HideStore);
}

void TutorialFreeButton::Start() { gameManager = GameManager::Instance; }

void TutorialFreeButton::HideStore() { TriggerAll(animators, "Hide"); }

void TutorialFreeButton::ShowTutorial() {
    GameManager* gm = gameManager.Get();
    RoomController* rc = ActiveGameRoom(gm);
    // The guide can be toggled just in a game room whose help mark in Prefs is 1; a mark not yet
    // written reads 0 and ends here.
    if (!rc || Prefs::GetInt(progress::RoomHelpKey(rc->roomID), 0) != 1) return;
    // The store is hidden before the guide is looked for, so it closes also in a room without one.
    HideStore();
    if (!rc->tutorialAnimator) return;
    Transform& t = rc->tutorialAnimator->transform();
    auto* girl = rc->tutorialAnimator->GetComponent<TutorialHelpGirlActivator>();
    // A toggle that reads the guide's position as its state: at 25 it is moved to 0 and the helper
    // shown; at 0 it is moved back to 25 and the helper hidden, with a touch sound.
    if (t.localPosition().x > 0) {
        MoveGuide(t, kGuideInViewX);
        if (girl) girl->ShowHelpGirl();
    } else {
        MoveGuide(t, kGuideOutOfViewX);
        if (girl) girl->HideHelpGirl();
        PlayOnce(gm->sndTouch);
    }
}

void TutorialHelpGirlActivator::Describe(TypeInfo<TutorialHelpGirlActivator>& t) {
    t.Field("helpAnimator", &TutorialHelpGirlActivator::helpAnimator)
        .Method("ShowHelpGirl", &TutorialHelpGirlActivator::ShowHelpGirl)
        .Method("HideHelpGirl", &TutorialHelpGirlActivator::HideHelpGirl)
        .Method("HideTutorial", &TutorialHelpGirlActivator::HideTutorial);
}

void TutorialHelpGirlActivator::Start() { gameManager = GameManager::Instance; }
void TutorialHelpGirlActivator::ShowHelpGirl() { TriggerIfAccepted(helpAnimator.Get(), "Show"); }
void TutorialHelpGirlActivator::HideHelpGirl() { TriggerIfAccepted(helpAnimator.Get(), "Hide"); }

void TutorialHelpGirlActivator::HideTutorial() {
    // With no game room on show the guide is left where it is, and the helper is asked to hide
    // regardless.
    if (RoomController* rc = ActiveGameRoom(gameManager.Get()); rc && rc->tutorialAnimator)
        MoveGuide(rc->tutorialAnimator->transform(), kGuideOutOfViewX);
    HideHelpGirl();
}

void Beggar::Describe(TypeInfo<Beggar>& t) { t.Field("beggar", &Beggar::beggar).Method("HideBeggar", &Beggar::HideBeggar); }
void Beggar::HideBeggar() { TriggerIfAccepted(beggar.Get(), "Hide"); }

void RegisterStoreTypes(TypeRegistry& r) {
    r.Register<BalanceController>("BalanceController");
    r.Register<StoreController>("StoreController");
    r.Register<TipsWindowTabController>("TipsWindowTabController");
    r.Register<StoreButton>("StoreButton");
    r.Register<ShowTutorial>("ShowTutorial");
    r.Register<TipsWindowTabButton>("TipsWindowTabButton");
    r.Register<StoreBuyTipButton>("StoreBuyTipButton");
    r.Register<StoreBuyHelpButton>("StoreBuyHelpButton");
    r.Register<StoreBuySkipButton>("StoreBuySkipButton");
    r.Register<StoreItemController>("StoreItemController");
    r.Register<TutorialFreeButton>("TutorialFreeButton");
    r.Register<TutorialHelpGirlActivator>("TutorialHelpGirlActivator");
    r.Register<Beggar>("Beggar");
}

}  // namespace lumi
