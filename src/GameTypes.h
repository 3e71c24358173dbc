#pragma once
// The game's component types, by the names its scene and template files use. Called once from main()
// and the test programs, after engine::registerEngineTypes().
void registerGameTypes();
