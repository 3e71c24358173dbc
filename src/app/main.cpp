// The game: a desktop window, or the headless driver with --headless.
#include <iostream>
#include <variant>

#include "GameTypes.h"
#include "app/FrontEnd.h"
#include "app/GameSession.h"
#include "app/HeadlessDriver.h"
#include "platform/EngineTypes.h"

int main(int argc, char** argv) {
    auto parsed = parseOptions(argc, argv);
    if (auto* err = std::get_if<std::string>(&parsed)) {
        std::cerr << "error: " << *err << "\n" << usageText();
        return 2;
    }
    Options options = std::get<Options>(parsed);
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    engine::registerEngineTypes();
    registerGameTypes();
    registerDriverSteps();
    GameSession session;
    if (auto err = session.start(options); !err.empty()) {
        std::cerr << "error: " << err << "\n";
        return 1;
    }
    if (options.headless) return HeadlessDriver(session).run();
    return runDesktop(session);
}
