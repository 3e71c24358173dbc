#pragma once
#include "app/GameSession.h"

// The desktop window: runs the frame loop until the window closes; returns the exit status.
int runDesktop(GameSession& session);
