// The game's one window: its class, creation, size and window procedure.
#pragma once

#include "host/win32/window.h"

extern HWND MainWindow;
// Mouse position in client pixels, origin top left.
extern float MouseX;
extern float MouseY;

// Registers the window class "DKClass": nonzero on success.
int RegisterGameWindowClass();
// Creates the topmost window with an 800 x 600 client area; null on failure.
HWND CreateGameWindow();
// Gives MainWindow its 800 x 600 client size again (after a device reset).
void ResizeWindow();

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
