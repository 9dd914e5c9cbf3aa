#pragma once
// Buttons and regions present in every room or in the app's frame.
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

// The menu button of the bottom bar.
class BackToMenuButtonControl : public ClickButton {
public:
    GameManagerRef gameManager;
    void Start() override;
    void Click() override;
    static void Describe(TypeInfo<BackToMenuButtonControl>& t);
};

// The tap region over each room's door ("SwithLevelRegion"): leads on once the door is open.
class SwitchLevelController : public ClickButton {
public:
    GameManagerRef gameManager;
    Ref<GameObject> arrow;
    Ref<RoomController> roomController;
    void Start() override;
    void Update() override;  // the arrow appears over an open door
    void Click() override;
    static void Describe(TypeInfo<SwitchLevelController>& t);

private:
    bool walkedOn_ = false;
};

class ClosePopupButton : public ClickButton {
public:
    std::vector<Ref<Animator>> animators;
    void Click() override;
    static void Describe(TypeInfo<ClosePopupButton>& t);
};

class CloseButton : public Component {
public:
    void CloseApplication();
    static void Describe(TypeInfo<CloseButton>& t);
};

class Sound : public Component {
public:
    Ref<Component> backgroundAudio;  // the music's audio source
    int caseSwitch = 1;
    Ref<GameObject> icon;
    void Start() override;
    void CheckSound();
    static void Describe(TypeInfo<Sound>& t);
};

class Rate : public Component {
public:
    void RateApplication();
    static std::string StoreLink();
    static void Describe(TypeInfo<Rate>& t);
};

class SceneLoader : public Component {
public:
    Ref<Slider> slider;
    void LoadScene(int sceneIndex);
    Routine LoadAsynchronously(int sceneIndex);
    static void Describe(TypeInfo<SceneLoader>& t);
};

class DontDestroyObject : public Component {
public:
    void Start() override;
    static void Describe(TypeInfo<DontDestroyObject>&) {}
};

}  // namespace lumi
