#include <iostream>

#include "app/FrontEnd.h"
#include "app/HeadlessDriver.h"

// Until the window exists the desktop build runs the scene headless until stopped.
int runDesktop(GameSession& session) {
    std::cerr << "the desktop window is not built yet; running headless\n";
    return HeadlessDriver(session).run();
}
