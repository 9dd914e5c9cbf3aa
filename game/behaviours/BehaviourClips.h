#pragma once
// The behaviours play the game manager's clips; without a game manager (a test scene) they are silent.
#include "game/core/GameManager.h"

namespace lumi {

inline void PlayGameClip(std::string GameManager::*clip) {
    if (GameManager::Instance) PlayOnce(GameManager::Instance->*clip);
}

}  // namespace lumi
