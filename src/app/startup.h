// What runs before the main loop starts and after it ends.
#pragma once

#include "host/d3d8/d3d8.h"
#include "host/win32/handles.h"

// The named mapping that marks this running copy; null when none.
extern HANDLE SingleInstanceMapping;

// Refuses a second running copy and a machine without page file or virtual memory, each with
// its error box. 1 to go on, 0 to end the program.
int StartupChecks();
// Creates the global objects and queues the first events (the start-up movies, the title
// location, a fade in); the arguments are not used. Returns 1.
int AppStartUp(IDirect3DDevice8* device, const char* commandLine);
// Deletes the global objects; the argument is not used.
void AppShutdown(IDirect3DDevice8* device);
// Confines the cursor to the game's picture, two pixels in from each edge.
void ClipCursorToGame();
