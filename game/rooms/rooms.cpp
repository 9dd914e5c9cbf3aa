#include "game/rooms/rooms.h"

namespace lumi {

void RegisterRoomTypes(TypeRegistry& r) {
    RegisterRooms001To005(r);
    RegisterRooms006To010(r);
    RegisterRooms011To015(r);
    RegisterRooms016To020(r);
    RegisterRooms021To025(r);
    RegisterRooms026To030(r);
    RegisterRooms031To035(r);
    RegisterRooms036To040(r);
    RegisterRooms071To075(r);
}

}  // namespace lumi
