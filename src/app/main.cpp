// The game: a desktop window, or the headless driver with --headless.
#include <iostream>
#include <variant>

#include "GameTypes.h"
#include "app/FrontEnd.h"
#include "app/GameSession.h"
#include "app/HeadlessDriver.h"
#include "platform/EngineTypes.h"
#include "platform/core/LazyLibraries.h"
#include "platform/core/Ref.h"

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
    // Done before the preload below holds the dynamic loader's lock for one library after another, so
    // the scene's build does not wait for most of the libraries.
    engine::Object::prepareThreadMemory();
    // While the scene loads, a thread opens the libraries the first frames will call: the network's
    // for both front ends, the window's, sound's, drawing's and text's for the desktop.
    engine::LibraryPreload preload(
        options.headless ? std::vector<std::string>{"curl", "ssl", "crypto"}
                         : std::vector<std::string>{"SDL2", "X11", "EGL", "GLESv2", "curl", "ssl", "crypto",
                                                    "SDL2_mixer", "harfbuzz", "fribidi"});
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
