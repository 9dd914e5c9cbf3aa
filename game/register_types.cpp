// Filled as the game grows: every component type of the game is registered from here.
namespace lumi {
void RegisterGameTypes() {}
}  // namespace lumi
