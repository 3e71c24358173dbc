// The main of every benchmark program: the engine's, the game's and the driver's registrations first, as
// the game's own main does them.
#include <benchmark/benchmark.h>

#include "GameTypes.h"
#include "app/HeadlessDriver.h"
#include "platform/EngineTypes.h"

int main(int argc, char** argv) {
    engine::registerEngineTypes();
    registerGameTypes();
    registerDriverSteps();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
