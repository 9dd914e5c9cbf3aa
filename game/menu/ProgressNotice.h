#pragma once
// The line at the top of the screen that tells the player their progress is not being saved (another
// game holds the data folder, the folder is full or read-only, the settings file cannot be opened).
// Shown once per trouble, for a few seconds; play goes on underneath.
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite_renderer.h"

namespace lumi {

class ProgressNotice : public Component {
public:
    Ref<GameObject> panel;  // shown while the notice is up
    Ref<TextLabel> label;
    float showSeconds = 5;

    void Update() override;
    static void Describe(TypeInfo<ProgressNotice>& t);

private:
    float left_ = 0;
};

}  // namespace lumi
