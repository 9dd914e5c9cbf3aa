#pragma once
// Something a room opens over itself (the keypad, a clue card, a store window): the back key closes it
// before it would take the player out of the room.
#include "engine/core/game_object.h"

namespace lumi {

class RoomOverlay {
public:
    virtual ~RoomOverlay() = default;
    virtual bool IsOverlayOpen() const = 0;
    virtual void CloseOverlay() = 0;
};

// The first open overlay on an active object at or below `root`; null when none is open.
RoomOverlay* FindOpenOverlay(GameObject* root);

}  // namespace lumi
