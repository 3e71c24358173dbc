#pragma once
// The engine's component types and systems. main() and the test programs call this once, before the
// first scene: every scene made after it runs the engine's systems, and scene files can name the types.
namespace engine {
void registerEngineTypes();
}
