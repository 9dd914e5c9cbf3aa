#pragma once
// Starts loading a scene as soon as it runs (the first scene hands over to the game this way until the
// consent screen takes over that job).
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

namespace lumi {

class SceneStarter : public Component {
public:
    int sceneIndex = 1;
    void Start() override;
    static void Describe(TypeInfo<SceneStarter>& t) { t.Field("sceneIndex", &SceneStarter::sceneIndex); }
};

}  // namespace lumi
