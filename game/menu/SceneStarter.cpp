/*
 * Passes sceneIndex to the SceneLoader on its own object, if any.
 */
#include "game/menu/SceneStarter.h"

#include "game/menu/AppButtons.h"

namespace lumi {

void SceneStarter::Start() {
    if (auto* loader = GetComponent<SceneLoader>()) loader->LoadScene(sceneIndex);
}

}  // namespace lumi
