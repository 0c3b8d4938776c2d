// What the window, the message queue and the device share behind the Windows names.
#pragma once

#include <SDL.h>

#include <string>

#include "host/win32/window.h"

struct WindowObject {
  SDL_Window* sdl = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  bool fullScreen = false;
  bool destroyed = false;
  bool paintPending = false;
  bool active = false;  // last activation state reported by WM_ACTIVATEAPP
};

// The game's image: client coordinates are always pixels of it.
constexpr int kImageWidth = 800;
constexpr int kImageHeight = 600;

// Starts SDL's video subsystem once; false when no video driver answers.
bool EnsureSdlVideo();

// The one window, or null before it exists.
WindowObject* TheHostWindow();
SDL_Window* SdlWindowOf(HWND window);

// Where the image lies inside an outer area of the given size: scaled to fit, aspect kept, centred.
SDL_Rect LetterboxRect(int outerWidth, int outerHeight, int imageWidth, int imageHeight);

// Image pixel of a window point (window coordinates as SDL reports them), clamped to the image.
POINT WindowToImage(const WindowObject& window, int x, int y);
// Window point of an image pixel's centre, or (edge) of its top-left corner.
POINT ImageToWindow(const WindowObject& window, int x, int y, bool edge = false);

// Sends a message straight to the window procedure.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void DestroyHostWindow(HWND window);

// Turns the SDL events waiting now into posted messages.
void PumpSdlEvents();

// Virtual-key code and scan code of an SDL key; 0 when the key has no Windows code.
struct KeyCodes {
  int virtualKey;
  int scanCode;
  bool extended;
};
KeyCodes KeyCodesOf(const SDL_Keysym& key);
// Key-state table updated as messages are taken from the queue.
void NoteKeyTransition(int virtualKey, bool down);
WPARAM MouseKeyFlags();
// Brings the cursor's visibility in line with ShowCursor and SetCursor.
void ApplyCursorVisibility();
