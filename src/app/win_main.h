// The whole program run.
#pragma once

#include "host/win32/window.h"

// Opens the window and the device, starts the game, runs the loop until the window closes or the
// game quits, and shuts down. Returns 0; a run that could not start returns 1, with its reason on
// standard error.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showFlag);
