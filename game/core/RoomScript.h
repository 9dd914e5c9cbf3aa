#pragma once
// What most room scripts share: the room they belong to, the game manager found by its tag when they
// first run, and the test that the door is still closed.
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/core/GameManager.h"
#include "game/core/RoomController.h"

namespace lumi {

// A tap reaches its handler also while the handler's component is disabled. The few handlers whose
// rules run them once, ending with the component disabling itself, ask this first; no other handler
// tests its own component's state. The taps it stops are counted for the check over every room.
inline int tapsStoppedWhileOff = 0;
inline bool TapStoppedWhileOff(const Component& c) {
    if (c.enabled()) return false;
    ++tapsStoppedWhileOff;
    return true;
}

class RoomScript : public Component {
public:
    Ref<RoomController> controller;
    GameManagerRef gameManager;

    void Start() override { gameManager = FindGameManager(this); }
    static void Describe(TypeInfo<RoomScript>& t) { t.Field("controller", &RoomScript::controller); }

protected:
    bool DoorClosed() const {
        return gameManager && gameManager->GetDoorState() == GameManager::STATE_DOOR_CLOSED;
    }
    // Plays one of the game manager's clips, e.g. Play(&GameManager::sndBeep2).
    void Play(std::string GameManager::*clip) const {
        if (gameManager) PlayOnce((*gameManager).*clip);
    }
    void Tutorial(int state) const { SetTutorialState(controller.Get(), state); }
};

}  // namespace lumi
