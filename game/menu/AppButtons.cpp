#include "game/menu/AppButtons.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/engine.h"
#include "game/core/GameManager.h"
#include "game/core/RoomController.h"
#include "game/hints/Tips.h"
#include "game/text/Translations.h"

namespace lumi {

void BackToMenuButtonControl::Describe(TypeInfo<BackToMenuButtonControl>& t) {
    t.Method("Click", &BackToMenuButtonControl::Click);
}

void BackToMenuButtonControl::Start() { gameManager = GameManager::Instance; }

void BackToMenuButtonControl::Click() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    // A tap on the button while it is hidden (in the menu, on its way out) would leave a hide trigger
    // waiting, and the button would vanish again as soon as the next room shows it; a tap during a
    // switch would hide it in the room arriving. Act only as the back key does: while the button
    // shows and nothing moves.
    if (gm->GetGameState() != GameManager::STATE_READY) return;
    if (Animator* a = gm->inventoryAnimator.Get(); a && !a->IsInState(1, "MenuButtonShow")) return;
    gm->ShowMenu();
    if (Animator* a = gm->inventoryAnimator.Get()) {
        a->SetTriggerIfTaken("MenuButtonHide");
        a->SetTriggerIfTaken("RoomIDHide");
    }
}

void SwitchLevelController::Describe(TypeInfo<SwitchLevelController>& t) {
    t.Field("arrow", &SwitchLevelController::arrow).Field("roomController", &SwitchLevelController::roomController)
        .Method("Click", &SwitchLevelController::Click);
}

void SwitchLevelController::Start() { gameManager = GameManager::Instance; }

void SwitchLevelController::Update() {
    GameManager* gm = GameManager::Instance;
    if (!arrow || !gm || walkedOn_) return;
    // Over an open door that leads somewhere: the last room shipped has nowhere to go yet.
    bool show = gm->GetActiveRoom() == (roomController ? roomController->gameObject() : nullptr) &&
                gm->GetDoorState() == GameManager::STATE_DOOR_OPENED && gm->backRoom != gm->activeRoom;
    if (arrow->activeSelf() != show) arrow->SetActive(show);
}

void SwitchLevelController::Click() {
    GameManager* gm = GameManager::Instance;
    if (!gm || gm->GetDoorState() != GameManager::STATE_DOOR_OPENED || gm->GetGameState() != GameManager::STATE_READY) return;
    if (gm->GetActiveRoom() != (roomController ? roomController->gameObject() : nullptr)) return;
    // The last room shipped leads nowhere yet: it stays as it is and says so (until all rooms ship).
    if (!gm->CanGoToNextRoom()) {
        if (gm->backRoom == gm->activeRoom && gm->MAX_ROOM < Tips::ROOM_COUNT) gm->ShowNotice(Translations::MoreRoomsComing());
        return;
    }
    gm->GoToNextRoom();
    if (roomController) roomController->HideObjects();
    if (arrow) arrow->SetActive(false);
    walkedOn_ = true;
}

void ClosePopupButton::Describe(TypeInfo<ClosePopupButton>& t) { t.Field("animators", &ClosePopupButton::animators); }

void ClosePopupButton::Click() {
    for (auto& a : animators)
        if (a) a->SetTriggerIfTaken("Hide");
}

void CloseButton::Describe(TypeInfo<CloseButton>& t) { t.Method("CloseApplication", &CloseButton::CloseApplication); }

void CloseButton::CloseApplication() {
    if (Engine* e = Engine::Current()) e->Quit();
}

void Sound::Describe(TypeInfo<Sound>& t) {
    t.Field("backgroundAudio", &Sound::backgroundAudio).Field("caseSwitch", &Sound::caseSwitch).Field("icon", &Sound::icon)
        .Method("CheckSound", &Sound::CheckSound);
}

void Sound::Start() {
    // The menu room is a template of its own; the music's source lives in the game scene.
    if (!backgroundAudio) backgroundAudio = gameObject()->scene()->FindObjectOfType<AudioSource>();
}

void Sound::CheckSound() {
    auto* iconSprite = icon ? icon->GetComponent<SpriteRenderer>() : nullptr;
    if (caseSwitch == 2) {
        if (backgroundAudio) backgroundAudio->SetEnabled(true);
        if (iconSprite) iconSprite->SetSprite("music");
        caseSwitch = 1;
    } else if (caseSwitch == 1) {
        if (backgroundAudio) backgroundAudio->SetEnabled(false);
        if (iconSprite) iconSprite->SetSprite("musicOff");
        caseSwitch = 2;
    }
}

void Rate::Describe(TypeInfo<Rate>& t) { t.Method("RateApplication", &Rate::RateApplication); }

std::string Rate::StoreLink() {
    return std::string("market://details?id=") + LUMI_PACKAGE_ID + "&referrer=utm_source%3DRateApplicationButton";
}

void Rate::RateApplication() {
    Engine* e = Engine::Current();
    // Nothing here opens the store, not even its web page: say so rather than do nothing.
    if (e && !e->OpenURL(StoreLink()) && GameManager::Instance) GameManager::Instance->ShowNotice(Translations::RateOnPhoneOnly());
}

void SceneLoader::Describe(TypeInfo<SceneLoader>& t) {
    t.Field("slider", &SceneLoader::slider).Method("LoadScene", &SceneLoader::LoadScene);
}

void SceneLoader::LoadScene(int sceneIndex) { StartRoutine(this, LoadAsynchronously(sceneIndex)); }

Routine SceneLoader::LoadAsynchronously(int sceneIndex) {
    Engine* engine = Engine::Current();
    if (!engine) co_return;
    std::shared_ptr<SceneLoad> load = engine->LoadSceneAsync(sceneIndex);
    while (!load->done) {
        if (slider) slider->value = std::clamp(load->progress / 0.9f, 0.0f, 1.0f);
        co_await NextFrame{};
    }
    if (slider) slider->value = 1;
}

void DontDestroyObject::Start() {
    if (Engine* e = Engine::Current()) e->DontDestroyOnLoad(gameObject());
}

}  // namespace lumi
