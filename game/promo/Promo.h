#pragma once
// The two bonus levels reached from the menu's bonus panel: the loader that puts a level in place of the
// menu room and takes the player back, the install offer shown when a level is won, the "new" mark of
// a level's menu icon, and the back button inside a level.
#include <memory>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/routines/routine.h"
#include "engine/templates/template.h"
#include "game/behaviours/MotionBehaviours.h"

namespace lumi {

class PromoLoader : public Component {
public:
    static PromoLoader* Instance;  // the latest loader
    std::string sndTap;
    std::shared_ptr<LoadRequest> request;  // the load under way or done; none when nothing is asked for
    Ref<GameObject> currentLocation;       // the level on show

    void PreloadLevel(int id);
    void LoadLevel(int id);
    void BackToMenu();
    void PlaySoundOnClick();
    Routine PreLoadLevelResources(int targetLevelID);
    Routine PlayLevel();
    static std::string LevelPath(int id);

    void Awake() override;
    void OnDestroy() override;
    static void Describe(TypeInfo<PromoLoader>& t);
};

class PromoWindow : public Component {
public:
    std::string androidId;
    std::string iosId;
    Ref<CanvasGroup> canvasGroup;

    void ShowWindow();
    void HideWindow();
    void Install();
    // The store page of the advertised game, credited to this game.
    std::string StoreLink() const;

    void Awake() override;
    static void Describe(TypeInfo<PromoWindow>& t);

private:
    // Interactable and hit by touches, or neither.
    void SetReachable(bool on);
};

class PromoIcon : public Component {
public:
    Ref<Animator> anim;
    std::string buttonID;

    void SetLevelState();
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeInfo<PromoIcon>& t);
};

// A level button of the bonus panel (in the menu room's template): the loader lives on the game scene,
// which the panel's bindings cannot name, so the button asks it.
class PromoLevelButton : public Component {
public:
    int level = 1;
    void Preload();
    void Load();
    static void Describe(TypeInfo<PromoLevelButton>& t);
};

class PromoBackButton : public TapBehaviour {
public:
    void OnTap(Vec2 tapPosition) override;
    static void Describe(TypeInfo<PromoBackButton>& t) { t.Inherit<TapBehaviour>(); }
};

// Plays a clip of a bonus level's template once at the camera.
void PlayPromoClip(const std::string& clip);

void RegisterPromoTypes(TypeRegistry& r);

}  // namespace lumi
