#include "game/rooms/rooms.h"

namespace lumi {

void RegisterRoomTypes(TypeRegistry& r) {
    RegisterRooms001To005(r);
}

}  // namespace lumi
