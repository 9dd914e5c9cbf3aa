/*
 * Drives the menu: it slides the main, level and promo panels in and out, fills the level list
 * with room buttons and starts a room from the continue button or the list. The buttons act only
 * while the door is closed, and a panel slides away for a room only once GameManager has accepted
 * it. Saved progress and MAX_ROOM together decide which rooms are open. ScrollView shares a flag
 * about the current touch with the level buttons, so that dragging the list does not open a room,
 * while UpDownButton shrinks a pressed control and restores it on release.
 */
#include "game/menu/MenuController.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/settings/prefs.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/core/GameManager.h"
#include "game/core/Progress.h"
#include "game/hints/AdsManager.h"

namespace lumi {

namespace {
// True also means that Instance is not null, so handlers that return on false use the manager
// afterwards without a check of their own.
bool DoorClosed() { return GameManager::Instance && GameManager::Instance->GetDoorState() == GameManager::STATE_DOOR_CLOSED; }

void SlideOut(GameObject* group, bool onX, float to) {
    if (!group) return;
    // The callback runs when the slide ends, and the group may be gone by then; the Ref lets it
    // find out. The group stays active until that moment so that the slide can be seen.
    Ref<GameObject> g(group);
    Tween& t = onX ? tween::LocalMoveX(group, to, 0.6f) : tween::LocalMoveY(group, to, 0.6f);
    t.SetEase(Ease::Linear).OnComplete([g] {
        if (g) g->SetActive(false);
    });
}

void SlideIn(GameObject* group, bool onX, float to) {
    if (!group) return;
    // A slide-out may still be running, and its OnComplete would deactivate the group just as it
    // comes into view, so it is stopped before the group is activated.
    TweenManager::Get().Kill(group);
    group->SetActive(true);
    Tween& t = onX ? tween::LocalMoveX(group, to, 0.7f) : tween::LocalMoveY(group, to, 0.7f);
    t.SetEase(Ease::Spring);
}
}  // namespace

void MenuController::Describe(TypeInfo<MenuController>& t) {
    t.Field("mainMenuGroup", &MenuController::mainMenuGroup).Field("levelsMenuGroup", &MenuController::levelsMenuGroup)
        .Field("promoLevelsMenuGroup", &MenuController::promoLevelsMenuGroup)
        .Method("ShowMainMenu", &MenuController::ShowMainMenu).Method("ShowLevelsMenu", &MenuController::ShowLevelsMenu)
        .Method("ShowPromoLevelsMenu", &MenuController::ShowPromoLevelsMenu)
        .Method("HidePromoLevelsMenu", &MenuController::HidePromoLevelsMenu);
}

void MenuController::ShowMainMenu() {
    if (AdsManager::Instance) AdsManager::Instance->ShowIterstitial();
    HideLevelsMenu();
    HidePromoLevelsMenu();
    SlideIn(mainMenuGroup.Get(), false, -0.8f);
}

void MenuController::HideMainMenu() { SlideOut(mainMenuGroup.Get(), false, 7); }

void MenuController::ShowLevelsMenu() {
    HideMainMenu();
    SlideIn(levelsMenuGroup.Get(), true, 0);
}

void MenuController::HideLevelsMenu() { SlideOut(levelsMenuGroup.Get(), true, 10); }
void MenuController::ShowPromoLevelsMenu() {
    HideMainMenu();
    SlideIn(promoLevelsMenuGroup.Get(), true, 0);
    promoShown_ = true;
}
void MenuController::HidePromoLevelsMenu() {
    SlideOut(promoLevelsMenuGroup.Get(), true, 10);
    // The flag changes as the slide starts, not when the panel has left the screen.
    promoShown_ = false;
}

// ---- buttons ----

void MenuContinueButton::Describe(TypeInfo<MenuContinueButton>& t) {
    t.Field("menuController", &MenuContinueButton::menuController);
}

void MenuContinueButton::Start() { gameManager = GameManager::Instance; }

void MenuContinueButton::Click() {
    GameManager* gm = GameManager::Instance;
    if (!DoorClosed() || gm->GetGameState() != GameManager::STATE_READY) return;
    // Past the last room shipped there is nothing to continue into yet: the rooms played so far.
    if (Prefs::GetInt(progress::LAST_OPENED_ROOM, 1) > gm->MAX_ROOM) {
        // With MAX_ROOM at 20, a saved value of 21 ends up here, while 20 goes on to ContinueGame.
        // With nothing saved, the value counts as room 1.
        if (menuController) menuController->ShowLevelsMenu();
        if (gm->inventoryAnimator) gm->inventoryAnimator->SetTriggerIfTaken("MenuButtonShow");
        return;
    }
    // The menu slides away only for a room that is on its way.
    if (gm->ContinueGame("") && menuController) menuController->HideMainMenu();
}

void MenuLevelsButton::Describe(TypeInfo<MenuLevelsButton>& t) { t.Field("menuController", &MenuLevelsButton::menuController); }

void MenuLevelsButton::Start() { gameManager = GameManager::Instance; }

void MenuLevelsButton::Click() {
    if (!DoorClosed()) return;
    if (menuController) menuController->ShowLevelsMenu();
    if (GameManager::Instance->inventoryAnimator) GameManager::Instance->inventoryAnimator->SetTriggerIfTaken("MenuButtonShow");
}

void MenuLevelsContentController::Describe(TypeInfo<MenuLevelsContentController>&) {}

void MenuLevelsContentController::Start() {
    gameManager = GameManager::Instance;
    buttonResource = TemplateLibrary::Get().Load("RoomButton");
    if (!buttonResource) return;
    // Builds 100 buttons in rows of four, numbered from left to right and downwards: r = 2, c = 1
    // gives room 10 at x = -0.5, y = -0.55.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 4; ++c) {
            GameObject* b = TemplateLibrary::Get().Instantiate(*buttonResource, *gameObject()->scene(), gameObject());
            b->transform().SetLocalPosition({c * 1.05f - 1.55f, -r * 1.05f + 1.55f, 0});
            auto* button = b->GetComponent<MenuLevelButton>();
            if (!button) continue;
            int n = 4 * r + c + 1;
            button->levelName = progress::RoomDigits(n);
            button->levelID = n;
            // OnEnable skips the label while levelName is empty, so the first refresh is made
            // here, after the name and the number are set.
            button->RefreshLabel();
        }
}

void MenuLevelButton::Describe(TypeInfo<MenuLevelButton>& t) {
    t.Field("label", &MenuLevelButton::label).Field("background", &MenuLevelButton::background)
        .Field("number", &MenuLevelButton::number).Field("lock", &MenuLevelButton::lock)
        .Field("levelName", &MenuLevelButton::levelName)
        .Field("levelID", &MenuLevelButton::levelID);
}

void MenuLevelButton::RefreshLabel() {
    GameManager* gm = GameManager::Instance;
    // Both conditions are needed: progress saved for a room beyond MAX_ROOM leaves it locked.
    // Without a GameManager the room reads as locked too.
    bool open = Prefs::GetInt("Room" + levelName + "State", 0) == 1 && gm && levelID <= gm->MAX_ROOM;
    // The "@" is the mark by which Update recognizes a locked room, so the two places must agree
    // on it.
    if (label) label->SetText(open ? levelName : "@");
    if (number) number->SetText(open ? std::to_string(levelID) : "");
}

void MenuLevelButton::Start() {
    gameManager = GameManager::Instance;
    // The label only carries the open or locked state for Update, which reads its text even while
    // its object is inactive; the room number is shown through number.
    if (label) label->gameObject()->SetActive(false);
}

void MenuLevelButton::OnEnable() {
    // Refreshing on each enable picks up rooms unlocked since the list was last shown. The base
    // call must stay, as this override replaces ClickButton's own.
    if (!levelName.empty()) RefreshLabel();
    ClickButton::OnEnable();
}

void MenuLevelButton::Update() {
    bool locked = label && label->text == "@";
    if (background)
        if (auto* s = background->GetComponent<SpriteRenderer>())
            s->SetSprite(locked ? "MenuLevelButtonDisabledBackground" : "MenuLevelButtonBackground");
    // A locked button gives no press effect.
    if (auto* press = GetComponent<UpDownButton>()) press->SetEnabled(!locked);
    if (lock && lock->activeSelf() != locked) lock->SetActive(locked);
}

void MenuLevelButton::Click() {
    GameManager* gm = GameManager::Instance;
    // A finger that has dragged the list may lift over a button, and that must not start the room.
    if (!DoorClosed() || ScrollView::ScrolledThisTouch()) return;
    // The saved state is read again here, so the decision does not depend on the label, which may
    // be absent or older than the progress.
    if (Prefs::GetInt("Room" + levelName + "State", 0) != 1 || levelID > gm->MAX_ROOM) return;
    if (gm->ContinueGame("Doors/Door" + levelName) && gm->menuController) gm->menuController->HideLevelsMenu();
}

// ---- scrolling ----

namespace {
// One flag serves all ScrollViews. It stays set after the finger lifts, so a click delivered on
// release still sees it, and is cleared when the next touch begins in a viewport or a view is
// disabled.
bool scrolledThisTouch = false;
constexpr float kScrollThreshold = 0.15f;  // world units before a touch counts as a scroll
}  // namespace

bool ScrollView::ScrolledThisTouch() { return scrolledThisTouch; }

void ScrollView::Describe(TypeInfo<ScrollView>& t) {
    t.Field("content", &ScrollView::content).Field("viewport", &ScrollView::viewport).Field("minY", &ScrollView::minY)
        .Field("maxY", &ScrollView::maxY);
}

void ScrollView::OnDisable() {
    finger_ = -1;
    scrolledThisTouch = false;
}

void ScrollView::Update() {
    if (!content) return;
    Engine* engine = Engine::Current();
    const Camera& cam = engine->worldCamera();
    float ppu = cam.PixelsPerUnit(transform().position().z);
    if (ppu <= 0) return;
    Transform& ct = content->transform();
    bool held = false;
    for (const Touch& t : Input::Get().touches()) {
        Vec3 w = cam.ScreenToWorldPoint({t.position.x, t.position.y, transform().position().z - cam.z()});
        Vec3 c = transform().position();
        // The hit area is the full viewport size centred on this object, not on the moving
        // content. While one finger is tracked, a second one cannot take over.
        if (t.phase == TouchPhase::Began && finger_ < 0 && std::fabs(w.x - c.x) <= viewport.x / 2 &&
            std::fabs(w.y - c.y) <= viewport.y / 2) {
            finger_ = t.fingerId;
            lastY_ = w.y;
            moved_ = 0;
            velocity_ = 0;
            scrolledThisTouch = false;
        }
        if (t.fingerId != finger_) continue;
        if (t.phase == TouchPhase::Ended) {
            finger_ = -1;
            continue;
        }
        held = true;
        float dy = w.y - lastY_;
        lastY_ = w.y;
        // Distances add up in both directions: 0.1 up and 0.1 back down make 0.2, which is above
        // the threshold even though the finger is back where it began.
        moved_ += std::fabs(dy);
        if (moved_ > kScrollThreshold) scrolledThisTouch = true;
        // Below the threshold the content stays still and velocity_ stays 0, so a plain tap
        // neither shifts the list nor sets it gliding.
        if (scrolledThisTouch) {
            Vec3 p = ct.localPosition();
            p.y = std::clamp(p.y + dy, minY, maxY);
            ct.SetLocalPosition(p);
            // A frame with no elapsed time would divide by zero, so it counts as standing still.
            velocity_ = Time::deltaTime > 0 ? dy / Time::deltaTime : 0;
        }
    }
    // The speed drops by a tenth per frame, not per second: 5 units per second falls below 0.05
    // after 44 frames, unless a limit stops the list earlier.
    if (!held && std::fabs(velocity_) > 0.05f) {
        // A flick keeps the list gliding for a moment.
        Vec3 p = ct.localPosition();
        p.y = std::clamp(p.y + velocity_ * Time::deltaTime, minY, maxY);
        ct.SetLocalPosition(p);
        velocity_ *= 0.9f;
        // The exact comparison works because clamp returns the limit itself. Without this stop the
        // list would keep pushing against its end.
        if (p.y == minY || p.y == maxY) velocity_ = 0;
    }
}

// ---- press effect ----

void UpDownButton::Describe(TypeInfo<UpDownButton>& t) { t.Field("pressedScale", &UpDownButton::pressedScale); }

void UpDownButton::OnEnable() {
    Subscribe(&Clickable::OnDown, [this] {
        // A second press before the release would store the shrunken scale as the resting one:
        // with pressedScale at 0.9, a button of scale 1 would stay at 0.9.
        if (down_) return;
        down_ = true;
        restScale_ = transform().localScale();
        transform().SetLocalScale(restScale_ * pressedScale);
    });
    Subscribe(&Clickable::OnRelease, [this] {
        if (!down_) return;
        down_ = false;
        transform().SetLocalScale(restScale_);
    });
}

void UpDownButton::OnDisable() {
    Unsubscribe(&Clickable::OnDown);
    Unsubscribe(&Clickable::OnRelease);
    // A control disabled while pressed no longer hears the release, so its scale is restored here.
    if (down_) transform().SetLocalScale(restScale_);
    down_ = false;
}

}  // namespace lumi
