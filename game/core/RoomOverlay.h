#pragma once
// Something a room opens over itself (the keypad, a clue card, a store window): the back key closes it
// before it would take the player out of the room.
#include <vector>

#include "engine/core/game_object.h"

namespace lumi {

class RoomOverlay {
public:
    virtual ~RoomOverlay() = default;
    virtual bool IsOverlayOpen() const = 0;
    virtual void CloseOverlay() = 0;
};

// The open overlays on active objects at or below `root`, in tree order; the first of them, or null.
std::vector<RoomOverlay*> FindOpenOverlays(GameObject* root);
RoomOverlay* FindOpenOverlay(GameObject* root);

}  // namespace lumi
