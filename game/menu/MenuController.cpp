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
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 4; ++c) {
            GameObject* b = TemplateLibrary::Get().Instantiate(*buttonResource, *gameObject()->scene(), gameObject());
            b->transform().SetLocalPosition({c * kPitch - 1.55f, -r * kPitch + 1.55f, 0});
            auto* button = b->GetComponent<MenuLevelButton>();
            if (!button) continue;
            int n = 4 * r + c + 1;
            button->levelName = progress::RoomDigits(n);
            button->levelID = n;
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
bool scrolledThisTouch = false;
constexpr float kScrollThreshold = 0.15f;  // world units before a touch counts as a scroll
constexpr float kGlideTime = 0.33f;        // seconds for a glide's speed to fall to about a third
constexpr float kSpring = 14;              // per second: how briskly a stretched end springs back
constexpr float kGive = 0.12f;             // of the viewport's height: the most an end gives
constexpr float kGiveStiffness = 0.55f;    // how much of the finger's pull past an end shows at first
constexpr float kRowsPerNotch = MenuLevelsContentController::kPitch;  // a wheel notch glides one row
constexpr float kMaxSpeed = 40;            // units a second
constexpr float kStopSpeed = 0.05f;        // a glide slower than this has ended
constexpr float kCatchSpeed = 0.5f;        // a finger on a list gliding faster stops it and presses nothing
constexpr float kSpeedWindow = 0.1f;       // seconds of the finger's path its release speed is read over
constexpr float kMaxStep = 1.0f / 120;     // the glide is stepped finely, whatever the frame time
}  // namespace

bool ScrollView::ScrolledThisTouch() { return scrolledThisTouch; }

void ScrollView::Describe(TypeInfo<ScrollView>& t) {
    t.Field("content", &ScrollView::content).Field("viewport", &ScrollView::viewport).Field("minY", &ScrollView::minY)
        .Field("maxY", &ScrollView::maxY);
}

void ScrollView::OnDisable() {
    finger_ = -1;
    scrolledThisTouch = false;
    velocity_ = 0;
    samples_.clear();
    // A panel put away mid-spring comes back at rest, within its ends.
    if (content) {
        Vec3 p = content->transform().localPosition();
        p.y = std::clamp(p.y, minY, maxY);
        content->transform().SetLocalPosition(p);
    }
}

bool ScrollView::Inside(Vec3 w) const {
    Vec3 c = transform().position();
    return std::fabs(w.x - c.x) <= viewport.x / 2 && std::fabs(w.y - c.y) <= viewport.y / 2;
}

float ScrollView::Banded(float raw) const {
    float reach = kGive * viewport.y;
    auto give = [&](float over) { return reach * (1 - 1 / (kGiveStiffness * over / reach + 1)); };
    if (raw > maxY) return maxY + give(raw - maxY);
    if (raw < minY) return minY - give(minY - raw);
    return raw;
}

float ScrollView::Unbanded(float shown) const {
    float reach = kGive * viewport.y;
    auto pull = [&](float given) {
        given = std::min(given, reach * 0.99f);
        return reach / kGiveStiffness * given / (reach - given);
    };
    if (shown > maxY) return maxY + pull(shown - maxY);
    if (shown < minY) return minY - pull(minY - shown);
    return shown;
}

void ScrollView::Glide(float dt) {
    Transform& ct = content->transform();
    Vec3 p = ct.localPosition();
    bool outside = p.y < minY || p.y > maxY;
    if (velocity_ == 0 && !outside) return;
    for (float left = dt; left > 0; left -= kMaxStep) {
        float h = std::min(left, kMaxStep);
        float end = p.y > maxY ? maxY : p.y < minY ? minY : p.y;
        if (end != p.y) {
            // Past an end: a critically damped spring pulls it back without a wobble.
            velocity_ += (-kSpring * kSpring * (p.y - end) - 2 * kSpring * velocity_) * h;
            p.y += velocity_ * h;
            if (std::fabs(p.y - end) < 1e-3f && std::fabs(velocity_) < kStopSpeed) {
                p.y = end;
                velocity_ = 0;
            }
        } else {
            velocity_ *= std::exp(-h / kGlideTime);
            p.y += velocity_ * h;
            if (std::fabs(velocity_) < kStopSpeed && p.y >= minY && p.y <= maxY) velocity_ = 0;
        }
    }
    ct.SetLocalPosition(p);
}

void ScrollView::Update() {
    if (!content) return;
    Engine* engine = Engine::Current();
    const Camera& cam = engine->worldCamera();
    float z = transform().position().z - cam.z();
    Transform& ct = content->transform();
    float dt = Time::deltaTime;
    clock_ += dt;
    bool held = false;
    for (const Touch& t : Input::Get().touches()) {
        Vec3 w = cam.ScreenToWorldPoint({t.position.x, t.position.y, z});
        if (t.phase == TouchPhase::Began && finger_ < 0 && Inside(w)) {
            finger_ = t.fingerId;
            grabY_ = lastY_ = w.y;
            grabRaw_ = Unbanded(ct.localPosition().y);
            moved_ = 0;
            // A finger that stops a gliding list is catching it, not pressing a button.
            scrolledThisTouch = std::fabs(velocity_) > kCatchSpeed;
            velocity_ = 0;
            samples_.clear();
        }
        if (t.fingerId != finger_) continue;
        // The lifting frame's own travel counts too: a quick flick may go down, move and lift between
        // two frames of a slow machine.
        moved_ += std::fabs(w.y - lastY_);
        lastY_ = w.y;
        if (moved_ > kScrollThreshold) scrolledThisTouch = true;
        float raw = grabRaw_ + (scrolledThisTouch ? w.y - grabY_ : 0);
        samples_.push_back({clock_, raw});
        if (samples_.size() > 64) samples_.erase(samples_.begin());
        if (scrolledThisTouch) {
            Vec3 p = ct.localPosition();
            p.y = Banded(raw);
            ct.SetLocalPosition(p);
        }
        if (t.phase != TouchPhase::Ended) {
            held = true;
            continue;
        }
        finger_ = -1;
        // The speed it lets go with: over the last stretch of its path, so a finger that came to rest
        // before lifting leaves the list still.
        if (scrolledThisTouch) {
            const Sample& last = samples_.back();
            const Sample* from = &samples_.front();
            for (const Sample& s : samples_)
                if (last.time - s.time <= kSpeedWindow) {
                    from = &s;
                    break;
                }
            // A path all within one frame: the frame before it is the start.
            if (from == &last && samples_.size() > 1) from = &samples_[samples_.size() - 2];
            float span = last.time - from->time;
            velocity_ = span > 0 ? std::clamp((last.y - from->y) / span, -kMaxSpeed, kMaxSpeed) : 0;
        }
        samples_.clear();
    }
    if (held) return;
    Input& input = Input::Get();
    if (input.wheel() != 0 && finger_ < 0) {
        Vec2 at = input.wheelPosition();
        if (Inside(cam.ScreenToWorldPoint({at.x, at.y, z})))
            // Away from the user scrolls towards the first rows; each notch glides one row further.
            velocity_ = std::clamp(velocity_ - input.wheel() * kRowsPerNotch / kGlideTime, -kMaxSpeed, kMaxSpeed);
    }
    Glide(dt);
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
