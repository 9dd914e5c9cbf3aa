/*
 * Fills the type registry with the game's component types, installs the probes that report the
 * running game as short strings, and brings up the first scene. SetupGame does the last two in one
 * go; RegisterGameTypes is a separate entry point that SetupGame does not call. The probe readers
 * keep no pointers to game objects: on each call they look up the engine, the game manager or a
 * service again, and answer with a word such as "none" or "hidden" when a link in that chain is
 * missing. That is why they can be installed before a scene is loaded.
 */
#include "game/game_setup.h"

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/probes.h"
#include "engine/core/type_registry.h"
#include "engine/engine.h"
#include "engine/sdk/push.h"
#include "game/consent/GDPR.h"
#include "game/consent/OpenSignalController.h"
#include "engine/sdk/house_ads.h"
#include "game/core/GameManager.h"
#include "game/core/RoomController.h"
#include "game/hints/AdsManager.h"
#include "game/hints/Help.h"
#include "game/hints/Store.h"
#include "game/inventory/InventoryController.h"
#include "game/inventory/Keyboard.h"
#include "game/inventory/PickedItem.h"
#include "game/menu/AppButtons.h"
#include "game/menu/MenuController.h"
#include "game/menu/ProgressNotice.h"
#include "game/menu/SceneStarter.h"
#include "game/promo/Promo.h"
#include "game/rooms/rooms.h"
#include "game/text/Translations.h"
#include "game/behaviours/DragBehaviours.h"
#include "game/behaviours/GestureBehaviours.h"
#include "game/behaviours/MotionBehaviours.h"
#include "game/behaviours/TutorialGuide.h"

namespace lumi {

void RegisterEngineTypes();

// The engine's own types go in first, then the game's. Each call ties a C++ type to the string it
// is registered under, so renaming a class leaves its registered name alone unless the string is
// changed as well.
void RegisterGameTypes() {
    RegisterEngineTypes();
    auto& r = TypeRegistry::Global();
    r.Register<AudioSource>("AudioSource");
    r.Register<GameManager>("GameManager");
    r.Register<RoomController>("RoomController");
    r.Register<DoorBaseControl>("DoorBaseControl");
    r.Register<AdsManager>("AdsManager");
    r.Register<InventoryController>("InventoryController");
    r.Register<InventoryCell>("InventoryCell");
    r.Register<InventoryCellWrapper>("InventoryCellWrapper");
    r.Register<PickedItem>("PickedItem");
    r.Register<MenuController>("MenuController");
    r.Register<MenuContinueButton>("MenuContinueButton");
    r.Register<MenuLevelsButton>("MenuLevelsButton");
    r.Register<MenuLevelsContentController>("MenuLevelsContentController");
    r.Register<MenuLevelButton>("MenuLevelButton");
    r.Register<ScrollView>("ScrollView");
    r.Register<UpDownButton>("UpDownButton");
    r.Register<BackToMenuButtonControl>("BackToMenuButtonControl");
    r.Register<SwitchLevelController>("SwitchLevelController");
    r.Register<ClosePopupButton>("ClosePopupButton");
    r.Register<CloseButton>("CloseButton");
    r.Register<Sound>("Sound");
    r.Register<Rate>("Rate");
    r.Register<SceneLoader>("SceneLoader");
    r.Register<SceneStarter>("SceneStarter");
    r.Register<GDPR>("GDPR");
    r.Register<TavrinGDPR>("TavrinGDPR");
    r.Register<GDPR_button>("GDPR_button");
    r.Register<OpenSignalController>("OpenSignalController");
    r.Register<DontDestroyObject>("DontDestroyObject");
    r.Register<TranslationLoader>("TranslationLoader");
    r.Register<TutorialGuide>("TutorialGuide");
    r.Register<DragBehaviours>("DragBehaviours");
    r.Register<FreeDragBehaviours>("FreeDragBehaviours");
    r.Register<SlideBehaviours>("SlideBehaviours");
    r.Register<RotateBehaviour>("RotateBehaviour");
    r.Register<ScrubBehaviour>("ScrubBehaviour");
    r.Register<TiltBehaviours>("TiltBehaviours");
    r.Register<ShakePhoneBehaviours>("ShakePhoneBehaviours");
    r.Register<ValueBehaviours>("ValueBehaviours");
    // The thirteen store, balance and guide components are registered beside their definitions, so
    // a new one there is added in RegisterStoreTypes and not in this list.
    RegisterStoreTypes(r);
    r.Register<Help>("Help");
    r.Register<LastRoomHelp>("LastRoomHelp");
    r.Register<ProgressNotice>("ProgressNotice");
    RegisterKeyboardTypes(r);
    RegisterPromoTypes(r);
    RegisterRoomTypes(r);
}

namespace {
void RegisterProbes() {
    Probes::SetReader("push-overlay", [] {
        Engine* e = Engine::Current();
        auto* push = e ? e->scene().FindObjectOfType<OpenSignalController>(true) : nullptr;
        return std::string(push && push->isShowingGUI ? "shown" : "hidden");
    });
    Probes::SetReader("push-tags", [] {
        std::string out;
        // Names alone are listed and the values are left out: tags a and b read "[a, b]", and with
        // no tags the answer is "[]".
        for (auto& [name, value] : PushService::Get().Tags()) out += (out.empty() ? "" : ", ") + name;
        return "[" + out + "]";
    });
    Probes::SetReader("door", [] {
        static const char* names[] = {"closed", "opening", "opened"};
        GameManager* gm = GameManager::Instance;
        // The clamp keeps the index inside the three names whatever number the door state holds: 1
        // gives "opening", and a 3 would read "opened" rather than run past the array.
        return gm ? std::string(names[std::clamp(gm->GetDoorState(), 0, 2)]) : std::string("none");
    });
    Probes::SetReader("room", [] {
        GameManager* gm = GameManager::Instance;
        if (!gm || !gm->GetActiveRoom()) return std::string("none");
        // The menu is an active room too, so it is told apart before the id is read.
        if (gm->GetActiveRoom() == gm->menuRoom.Get()) return std::string("menu");
        return std::to_string(gm->GetActiveRoomId());
    });
    Probes::SetReader("items", [] {
        GameManager* gm = GameManager::Instance;
        std::string out = "[";
        if (gm && gm->GetInventoryController()) {
            auto names = gm->GetInventoryController()->ItemNames();
            for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
        }
        return out + "]";
    });
    Probes::SetReader("selected", [] {
        GameManager* gm = GameManager::Instance;
        PickedItem* item = gm && gm->GetInventoryController() ? gm->GetInventoryController()->GetActiveItem() : nullptr;
        return item ? item->name() : std::string("none");
    });
    // The guide of the room on screen: its step, and the object that step points at.
    auto guideOf = []() -> TutorialGuide* {
        // Follows manager, active room, room controller and tutorial animator in turn and gives
        // null at the first gap. The lambda holds no state, so the two readers below can each keep
        // their own copy of it.
        GameManager* gm = GameManager::Instance;
        auto* rc = gm && gm->GetActiveRoom() ? gm->GetActiveRoom()->GetComponent<RoomController>() : nullptr;
        return rc && rc->tutorialAnimator ? rc->tutorialAnimator->GetComponent<TutorialGuide>() : nullptr;
    };
    Probes::SetReader("guide", [guideOf] {
        TutorialGuide* g = guideOf();
        // The guide was looked up on the object that carries the tutorial animator, so an Animator
        // is there to ask for its step.
        return g ? std::to_string(g->GetComponent<Animator>()->GetInteger("State")) : std::string("none");
    });
    Probes::SetReader("guide-target", [guideOf] {
        TutorialGuide* g = guideOf();
        GameObject* t = g ? g->StepTarget() : nullptr;
        return t ? t->name() : std::string("none");
    });
    // The level grid: "moving" while it glides or springs back, else the row at its top ("row-4").
    Probes::SetReader("levels-scroll", [] {
        Engine* e = Engine::Current();
        ScrollView* view = e ? e->scene().FindObjectOfType<ScrollView>(true) : nullptr;
        if (!view || !view->content) return std::string("none");
        // Speed is tested before position, so no row is named while the grid passes over it.
        if (view->Velocity() != 0) return std::string("moving");
        float scrolled = view->content->transform().localPosition().y - view->minY;
        // Distance from minY in row pitches, rounded to the nearest and counted from 1: at minY
        // the answer is "row-1", and 2.9 pitches further rounds to 3 and gives "row-4".
        return "row-" + std::to_string(static_cast<int>(std::lround(scrolled / MenuLevelsContentController::kPitch)) + 1);
    });
    Probes::SetFinder("active-room", [](const std::string&) -> GameObject* {
        return GameManager::Instance ? GameManager::Instance->GetActiveRoom() : nullptr;
    });
}

// The ads facade and the store: the full-screen ad up now (interstitial, video or none), the rewards
// waiting in the facade's queue (entries, two per request), and whether the store window is up.
void RegisterAdsProbes() {
    Probes::SetReader("ad-on-screen", [] { return HouseAds::OnScreen(); });
    Probes::SetReader("ad-queue", [] {
        return AdsManager::Instance ? std::to_string(AdsManager::Instance->onFinished.GetCount()) : std::string("none");
    });
    Probes::SetReader("store", [] {
        StoreController* s = StoreController::Instance;
        // IsOpen already turns false in the window's ShopHide state, so a store on its way out
        // reads "closed" here.
        return !s ? std::string("none") : s->IsOpen() ? std::string("open") : std::string("closed");
    });
}
}  // namespace

// The order counts: the language is chosen and both scenes are registered before scene 0 is
// loaded, so what that scene builds can already rely on them. Scene 1 is registered but not loaded
// here.
void SetupGame(Engine& engine) {
    RegisterProbes();
    RegisterAdsProbes();
    GameManager::ChooseLanguage();
    engine.RegisterScene(0, "scenes/Start");
    // What the game scene builds on its first frames (the menu and its level buttons, the progress
    // notice, the banner) is compiled while the first screen shows.
    engine.RegisterScene(1, "scenes/Game", {"MenuRoom", "RoomButton", "UI/ProgressNotice", "HouseAds/Banner"});
    engine.LoadScene(0);
}

}  // namespace lumi
