#pragma once
// The engine's component types and systems. main() and the test programs call this once, before the
// first scene: every scene made after it runs the engine's systems, scene files can name the types, and
// rendered frames draw the UI.
namespace engine {
void registerEngineTypes();
}
