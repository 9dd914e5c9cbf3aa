/*
 * Shows a bonus level in place of the menu room and brings the menu back afterwards.
 * PromoLevelButton asks PromoLoader for a level's template, which is placed under the game
 * manager's doors while the inventory and the menu are hidden. PromoBackButton, or PromoWindow
 * once it has faded out, undoes this through BackToMenu. They reach the loader through
 * PromoLoader::Instance and check it for null. `request` holds the load asked for and
 * `currentLocation` the level on show; together they decide what a tap may start.
 */
#include "game/promo/Promo.h"

#include <cstdio>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/settings/prefs.h"
#include "engine/tween/tween.h"
#include "game/core/GameManager.h"
#include "game/promo/PromoLevel01.h"
#include "game/promo/PromoLevel02.h"

namespace lumi {

void PlayPromoClip(const std::string& clip) {
    if (!clip.empty()) PlayOnce(clip);
}

// ---- Loader ----

PromoLoader* PromoLoader::Instance = nullptr;

void PromoLoader::Describe(TypeInfo<PromoLoader>& t) {
    t.Field("sndTap", &PromoLoader::sndTap)
        .Method("PreloadLevel", &PromoLoader::PreloadLevel).Method("LoadLevel", &PromoLoader::LoadLevel)
        .Method("BackToMenu", &PromoLoader::BackToMenu).Method("PlaySoundOnClick", &PromoLoader::PlaySoundOnClick);
}

void PromoLoader::Awake() { Instance = this; }

void PromoLoader::OnDestroy() {
    // A loader that woke later may have taken over Instance, so only the current holder clears it.
    if (Instance == this) Instance = nullptr;
}

std::string PromoLoader::LevelPath(int id) {
    char path[64];
    // Pads to two digits: id 1 gives "PromoLevels/Prefabs/PromoLevel01". The fixed part is 30
    // characters, so any int fits in the buffer.
    std::snprintf(path, sizeof path, "PromoLevels/Prefabs/PromoLevel%02d", id);
    return path;
}

void PromoLoader::PreloadLevel(int id) {
    // Dropped before the new load is asked for, so a waiting PlayLevel cannot pick up the earlier
    // level.
    request = nullptr;
    StartRoutine(this, PreLoadLevelResources(id));
}

// `id` counts only while no request is held; PreloadLevel is the way to switch to another level.
void PromoLoader::LoadLevel(int id) {
    // A level already asked for keeps its place: the button's own load only plays it.
    if (!request) StartRoutine(this, PreLoadLevelResources(id));
    StartRoutine(this, PlayLevel());
}

Routine PromoLoader::PreLoadLevelResources(int targetLevelID) {
    request = TemplateLibrary::Get().LoadAsync(LevelPath(targetLevelID));
    // The await makes this function a coroutine; the load itself is followed through `request`.
    co_await NextFrame{};
}

Routine PromoLoader::PlayLevel() {
    while (!request) co_await NextFrame{};
    // A second tap while one level is already on show starts nothing new.
    if (currentLocation) co_return;
    // A load still under way is not waited for: Load fetches the same path at once.
    std::shared_ptr<const Template> level = request->done ? request->result : TemplateLibrary::Get().Load(request->path);
    GameManager* gm = GameManager::Instance;
    if (!level || !gm) {
        // No such level: the menu stays as it is.
        LogError("bonus level " + request->path + " cannot be shown" + (request->error.empty() ? "" : ": " + request->error));
        // Cleared only after the log line has read it; the next LoadLevel then asks afresh instead
        // of replaying the failure.
        request = nullptr;
        co_return;
    }
    GameObject* shown = TemplateLibrary::Get().Instantiate(*level, *gameObject()->scene(), gm->doors.Get());
    currentLocation = shown;
    if (shown) shown->transform().SetPosition({0, 0, 0});
    gm->HideInventory();
    // Nothing here makes the bonus level the active room, so BackToMenu can find the menu through
    // GetActiveRoom again.
    if (GameObject* menu = gm->GetActiveRoom()) menu->SetActive(false);
    co_await NextFrame{};
}

void PromoLoader::BackToMenu() {
    // Left in place, this would make the next LoadLevel skip its load and replay the level just
    // closed.
    request = nullptr;
    if (GameObject* level = currentLocation.Get()) {
        level->SetActive(false);
        Scene::Destroy(level);
    }
    currentLocation = nullptr;
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    gm->ShowInventory();
    if (GameObject* menu = gm->GetActiveRoom()) menu->SetActive(true);
    gm->ShowMenu();
}

void PromoLoader::PlaySoundOnClick() { PlayPromoClip(sndTap); }

// ---- Install offer ----

void PromoWindow::Describe(TypeInfo<PromoWindow>& t) {
    t.Field("androidId", &PromoWindow::androidId).Field("iosId", &PromoWindow::iosId)
        .Method("ShowWindow", &PromoWindow::ShowWindow).Method("HideWindow", &PromoWindow::HideWindow)
        .Method("Install", &PromoWindow::Install);
}

void PromoWindow::Awake() { canvasGroup = GetComponent<CanvasGroup>(); }

// Callers check canvasGroup for null first.
void PromoWindow::SetReachable(bool on) {
    canvasGroup->interactable = on;
    canvasGroup->blocksRaycasts = on;
}

void PromoWindow::ShowWindow() {
    if (!canvasGroup) return;
    TweenManager::Get().Kill(canvasGroup.Get());
    SetReachable(true);
    tween::Fade(canvasGroup.Get(), 1, 0.5f);
}

void PromoWindow::HideWindow() {
    if (!canvasGroup) return;
    TweenManager::Get().Kill(canvasGroup.Get());
    // Taps are cut off at once, not after the half-second fade; BackToMenu waits for the fade to
    // end.
    SetReachable(false);
    tween::Fade(canvasGroup.Get(), 0, 0.5f).OnComplete([] {
        if (PromoLoader::Instance) PromoLoader::Instance->BackToMenu();
    });
}

std::string PromoWindow::StoreLink() const {
    // %3D is an encoded "=", which keeps utm_source inside the referrer's value.
    return "market://details?id=" + androidId + "&referrer=utm_source%3DPromoLevel_" + LUMI_PACKAGE_ID;
}

void PromoWindow::Install() {
    if (Engine* e = Engine::Current()) e->OpenURL(StoreLink());
}

// ---- Menu icon ----

void PromoIcon::Describe(TypeInfo<PromoIcon>& t) {
    t.Field("anim", &PromoIcon::anim).Field("buttonID", &PromoIcon::buttonID)
        .Method("SetLevelState", &PromoIcon::SetLevelState);
}

void PromoIcon::SetLevelState() { Prefs::SetInt(buttonID, 1); }

void PromoIcon::OnEnable() {
    // Only the key's presence matters, not its value. After SetLevelState the badge stays until
    // the next OnEnable.
    bool fresh = !Prefs::HasKey(buttonID);
    if (!anim) return;
    if (fresh) anim->SetEnabled(true);
    // The "new" badge that the animation pulses shows only while the level was never opened.
    anim->gameObject()->SetActive(fresh);
}

void PromoIcon::OnDisable() {
    if (anim) anim->SetEnabled(false);
}

// ---- Bonus panel button ----

void PromoLevelButton::Describe(TypeInfo<PromoLevelButton>& t) {
    t.Field("level", &PromoLevelButton::level).Method("Preload", &PromoLevelButton::Preload).Method("Load", &PromoLevelButton::Load);
}

void PromoLevelButton::Preload() {
    if (PromoLoader::Instance) PromoLoader::Instance->PreloadLevel(level);
}

void PromoLevelButton::Load() {
    if (!PromoLoader::Instance) return;
    PromoLoader::Instance->PlaySoundOnClick();
    PromoLoader::Instance->LoadLevel(level);
}

// ---- Back button ----

void PromoBackButton::OnTap(Vec2) {
    if (PromoLoader::Instance) PromoLoader::Instance->BackToMenu();
}

void RegisterPromoTypes(TypeRegistry& r) {
    r.Register<PromoLoader>("PromoLoader");
    r.Register<PromoWindow>("PromoWindow");
    r.Register<PromoIcon>("PromoIcon");
    r.Register<PromoLevelButton>("PromoLevelButton");
    r.Register<PromoBackButton>("PromoBackButton");
    RegisterPromoLevel01Types(r);
    RegisterPromoLevel02Types(r);
}

}  // namespace lumi
