// What runs before the main loop starts and after it ends.
#pragma once

#include "host/d3d8/d3d8.h"

// 1 to go on, 0 to end the program.
int StartupChecks();
// Creates the global objects; the arguments are not used. Returns 1.
int AppStartUp(IDirect3DDevice8* device, const char* commandLine);
// Deletes the global objects; the argument is not used.
void AppShutdown(IDirect3DDevice8* device);
// Confines the cursor to the game's picture, two pixels in from each edge.
void ClipCursorToGame();
