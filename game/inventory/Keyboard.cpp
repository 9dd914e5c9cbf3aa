#include "game/inventory/Keyboard.h"

namespace lumi {
void RegisterKeyboardTypes(TypeRegistry&) {}
}  // namespace lumi
