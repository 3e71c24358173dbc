// The main of every test program: the engine's, the game's and the driver's registrations first, as the
// game's own main does them, and the shared test components.
#include <gtest/gtest.h>

#include "GameTypes.h"
#include "UiProbe.h"
#include "app/HeadlessDriver.h"
#include "platform/EngineTypes.h"

int main(int argc, char** argv) {
    engine::registerEngineTypes();
    registerGameTypes();
    registerDriverSteps();
    engine::ComponentRegistry::add<UiProbe>();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
