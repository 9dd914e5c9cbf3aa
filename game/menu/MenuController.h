#pragma once
// The menu room: three panels sliding in and out (main menu, level select, promo levels), and the
// buttons on them.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/templates/template.h"
#include "game/behaviours/ItemControl.h"
#include "game/core/GameManager.h"

namespace lumi {

class GameManager;

class MenuController : public Component {
public:
    Ref<GameObject> mainMenuGroup;        // shown at local y -0.8, hidden at y 7
    Ref<GameObject> levelsMenuGroup;      // shown at local x 0, hidden at x 10
    Ref<GameObject> promoLevelsMenuGroup; // shown at local x 0, hidden at x 10

    void ShowMainMenu();
    void HideMainMenu();
    void ShowLevelsMenu();
    void HideLevelsMenu();
    void ShowPromoLevelsMenu();
    void HidePromoLevelsMenu();
    bool IsPromoLevelsMenuShown() const { return promoShown_; }
    static void Describe(TypeInfo<MenuController>& t);

private:
    bool promoShown_ = false;
};

class MenuContinueButton : public ClickButton {
public:
    Ref<MenuController> menuController;
    GameManagerRef gameManager;
    void Start() override;
    void Click() override;
    static void Describe(TypeInfo<MenuContinueButton>& t);
};

class MenuLevelsButton : public ClickButton {
public:
    Ref<MenuController> menuController;
    GameManagerRef gameManager;
    void Start() override;
    void Click() override;
    static void Describe(TypeInfo<MenuLevelsButton>& t);
};

// Builds the 4 × 25 grid of level buttons once.
class MenuLevelsContentController : public Component {
public:
    static constexpr float kPitch = 1.05f;  // world units from one button to the next, across and down
    GameManagerRef gameManager;
    std::shared_ptr<const Template> buttonResource;
    void Start() override;
    static void Describe(TypeInfo<MenuLevelsContentController>& t);
};

class MenuLevelButton : public ClickButton {
public:
    GameManagerRef gameManager;
    std::string levelName;  // three digits
    int levelID = 0;
    Ref<TextLabel> label;   // holds levelName, or "@" when locked; never shown
    Ref<GameObject> background;
    Ref<TextLabel> number;  // the number the player sees (the label object stays hidden)
    Ref<GameObject> lock;   // the padlock drawn over a locked button

    void RefreshLabel();
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void Click() override;
    static void Describe(TypeInfo<MenuLevelButton>& t);
};

// Vertical scrolling for the level grid, as phone lists scroll: a finger that goes down inside
// `viewport` moves `content` (local y within [minY, maxY]); let go moving, the list glides on and slows
// down; the ends give a little under the finger or a glide and spring back; the mouse wheel over the
// viewport scrolls a row a notch. Taps that turned into scrolls, or that stopped a glide, press nothing.
class ScrollView : public Component {
public:
    Ref<GameObject> content;
    Vec2 viewport{5.6f, 7};
    float minY = 0, maxY = 0;
    static bool ScrolledThisTouch();
    float Velocity() const { return velocity_; }  // units a second, while gliding or springing back
    void Update() override;
    void OnDisable() override;
    static void Describe(TypeInfo<ScrollView>& t);

private:
    struct Sample {
        float time, y;
    };
    bool Inside(Vec3 world) const;
    float Banded(float raw) const;    // the content's y for a finger that would put it at `raw`
    float Unbanded(float shown) const;
    void Glide(float dt);
    int finger_ = -1;
    float grabY_ = 0, grabRaw_ = 0;  // the finger's world y and the content's unbanded y at the grab
    float moved_ = 0, lastY_ = 0, clock_ = 0, velocity_ = 0;
    std::vector<Sample> samples_;     // the finger's recent path, for the speed it lets go with
};

// The toolkit's up/down press effect: the button shrinks a little while pressed.
class UpDownButton : public ItemControl {
public:
    float pressedScale = 0.92f;
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeInfo<UpDownButton>& t);

private:
    Vec3 restScale_{1, 1, 1};
    bool down_ = false;
};

}  // namespace lumi
