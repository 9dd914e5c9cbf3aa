#include "game/rooms/rooms.h"

namespace lumi {

void RegisterRooms006To010(TypeRegistry&) {}

}  // namespace lumi
