#pragma once
// The code keypad (to be written).
namespace lumi {
class TypeRegistry;
void RegisterKeyboardTypes(TypeRegistry& r);
}  // namespace lumi
