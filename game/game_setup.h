#pragma once
// The game's entry points for the app: its component types and its scenes.
namespace lumi {

class Engine;

// Registers every component type of the game (and the engine's) with the type registry.
void RegisterGameTypes();
// Registers the scenes (0 the consent screen, 1 the game), the tools' probes, and loads scene 0.
void SetupGame(Engine& engine);

}  // namespace lumi
