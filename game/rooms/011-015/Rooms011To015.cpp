#include "game/rooms/rooms.h"

namespace lumi {

void RegisterRooms011To015(TypeRegistry&) {}

}  // namespace lumi
