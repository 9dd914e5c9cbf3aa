/*
 * Fills one TypeRegistry with the script types of rooms 1 to 100 by calling twenty group functions
 * in room order. A new group needs its own call here as well as a declaration in the header.
 */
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
    RegisterRooms041To045(r);
    RegisterRooms046To050(r);
    RegisterRooms051To055(r);
    RegisterRooms056To060(r);
    RegisterRooms061To065(r);
    RegisterRooms066To070(r);
    RegisterRooms071To075(r);
    RegisterRooms076To080(r);
    RegisterRooms081To085(r);
    RegisterRooms086To090(r);
    RegisterRooms091To095(r);
    RegisterRooms096To100(r);
}

}  // namespace lumi
