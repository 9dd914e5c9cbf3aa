#pragma once
// One RoomController on the root of every room template, one DoorBaseControl on its door.
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/core/EngineEvent.h"
#include "game/core/GameManager.h"

namespace lumi {

class GameManager;
class DoorBaseControl;

class RoomController : public Component {
public:
    Ref<DoorBaseControl> doorControl;
    std::string nextDoor;  // "Door" + three digits
    int roomID = 0;
    GameManagerRef gameManager;
    Ref<Animator> tutorialAnimator;
    EngineEvent OnRoomShowed;

    void OpenDoor();
    void CloseDoor();
    void CallOnRoomShowed();
    void HideObjects();

    void Start() override;
    static void Describe(TypeInfo<RoomController>& t);
};

class DoorBaseControl : public Component {
public:
    GameManagerRef gameManager;

    void OpenDoor();
    void CloseDoor();

    void Start() override;
    static void Describe(TypeInfo<DoorBaseControl>& t);
};

// What a room's open doorway needs beyond the door fading: the tap region moved over the opening, what
// stands in front of it put away. The door's opening runs it on every component of the room that has
// one, so a solved room and a room opened with the room key leave the same doorway.
class DoorwayStep {
public:
    virtual ~DoorwayStep() = default;
    virtual void OpenDoorway() = 0;
};

// The game manager of the scene, found by its tag (what room scripts do when they first run).
GameManager* FindGameManager(const Component* from);

// The room-solved sequence for room N: tutorial "State" 0 (unless a room leaves it out), OpenDoor,
// LastOpenedRoomID raised, room N+1 unlocked, save. Steps 3-5 alone are progress::UnlockAfter.
void SolveRoom(RoomController* controller, int room, bool resetTutorial = true);
// Sets the guide's step; a room without a guide ignores it.
void SetTutorialState(RoomController* controller, int state);

}  // namespace lumi
