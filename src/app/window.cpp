/*
 * Turns window messages into game input, drawing and loop state. WindowProc hands key presses and
 * left clicks to the pause menu while it is active and otherwise to the interface, and WM_PAINT
 * draws and presents a frame. Activation switches the main loop's updates on and off, and a device
 * found lost while presenting is only flagged here, for FrameUpdate to reset. The class must be
 * registered before the window is created from it.
 */
#include "app/window.h"

#include <cstdint>
#include <cstdio>

#include "app/device.h"
#include "app/main_loop.h"
#include "app/render.h"
#include "app/startup.h"
#include "menus/pause_menu.h"
#include "platform/sound_system.h"
#include "ui/interface.h"
#include "ui/inventory.h"

HWND MainWindow = nullptr;
float MouseX = 400.0f;
float MouseY = 300.0f;

namespace {

constexpr char kClassName[] = "DKClass";
constexpr char kGameTitle[] = "Dekkel 4";
constexpr int kIconResource = 117;
constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;
constexpr int kWheelNotch = 120;

// The vertical frame size serves for the width too, as the window has always been sized.
int WindowWidth() { return kClientWidth + 2 * GetSystemMetrics(SM_CYFRAME); }
// The outer size: the client height plus the caption and the frame at top and bottom.
int WindowHeight() { return kClientHeight + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME); }

// Mouse coordinates are signed 16-bit halves of lParam: a low word of 0xFFFF is -1, not 65535, as
// happens left of or above the client area.
std::int16_t LowSigned(LPARAM v) { return static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(v))); }
std::int16_t HighSigned(LPARAM v) { return static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(v))); }

bool Minimised() { return IsIconic(MainWindow); }

void Paint(HWND window) {
  PAINTSTRUCT paint;
  // BeginPaint marks the window as painted. Without it Windows would keep sending WM_PAINT, and
  // the loop that empties the message queue would not end.
  BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  // Painting can come before the device exists; the message is then answered without drawing.
  if (TheDevice) {
    RenderFrame(TheDevice);
    if (TheDevice->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST) IsDeviceLost = 1;
  }
  EndPaint(window, &paint);
}

void OnActivateApp(WPARAM active) {
  IsAppActive = active != 0;
  if (IsAppActive) {
    ClipCursorToGame();
    if (TheSoundSystem) TheSoundSystem->ApplyVolumes();
    // Starts timing from now, so the time spent inactive does not reach the first update as one
    // large step.
    ResetFrameClock();
  } else {
    // An arriving item lands at once and a dragged one goes back.
    if (TheInventory && TheInventory->activeSlot) TheInventory->FinishTakeOrReturn();
    // Gives the whole screen back to the other programs.
    ClipCursor(nullptr);
  }
}

// The notch count as the window has always read it: the delta's high word taken unsigned,
// divided by a notch, and quotients above 255 folded back into negative counts.
void OnMouseWheel(WPARAM wParam) {
  // One notch up is 120 / 120 = 1. One notch down is -120, read as 65416: 65416 / 120 = 545, and
  // 545 - 546 = -1.
  int notches = HIWORD(wParam) / kWheelNotch;
  if (notches > 255) notches -= 546;
  if (!TheInterface) return;
  // At most one of the two loops runs, as the other's bound is zero or negative.
  for (int i = 0; i < notches; ++i) TheInterface->OnWheelUp();
  for (int i = 0; i < -notches; ++i) TheInterface->OnWheelDown();
}

LRESULT OnSysCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  // Stops Alt or F10 from entering the window menu, whose own message loop would hold up the
  // game's.
  if (wParam == SC_KEYMENU) return 0;
  // No moving or sizing with the mouse, and no system menu from a click.
  if (!Minimised() && (wParam == SC_MOUSEMENU || wParam == SC_MOVE || wParam == SC_SIZE)) return 0;
  return DefWindowProcA(window, WM_SYSCOMMAND, wParam, lParam);
}

}  // namespace

int RegisterGameWindowClass() {
  // Zeroed, so the class has no background brush and Windows does not erase the picture before
  // each paint.
  WNDCLASSA windowClass{};
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hIcon = LoadIconA(windowClass.hInstance, MAKEINTRESOURCEA(kIconResource));
  windowClass.lpszClassName = kClassName;
  return RegisterClassA(&windowClass) != 0;
}

HWND CreateGameWindow() {
  char title[64];
  std::snprintf(title, sizeof title, "%s", kGameTitle);
  // Windows calls WindowProc during this call, while MainWindow is still null, so the handlers
  // must cope with that and with game objects not yet created.
  return CreateWindowExA(WS_EX_TOPMOST, kClassName, title, WS_VISIBLE | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                         WindowWidth(), WindowHeight(), nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

void ResizeWindow() {
  // The flags keep position, stacking order and activation; the two zeros for the position are
  // ignored.
  SetWindowPos(MainWindow, nullptr, 0, 0, WindowWidth(), WindowHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Sampled once before the message is handled, so a handler that opens or closes the menu does
  // not change where this message goes.
  const bool menu = PauseMenuActive();
  const auto keyData = static_cast<std::uint32_t>(lParam);
  const auto point = static_cast<std::uint32_t>(lParam);
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_DESTROY:
      // No quit message is posted; RunMainLoop sees the flag after finishing its current
      // iteration.
      IsRunning = 0;
      return 0;
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_ACTIVATEAPP:
      OnActivateApp(wParam);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_SETCURSOR:
      // The game draws its own cursor; the system's is never shown over the window.
      if (Minimised()) return DefWindowProcA(window, message, wParam, lParam);
      SetCursor(nullptr);
      // Nonzero tells Windows the cursor is dealt with, so it does not set one of its own.
      return 1;
    case WM_GETMINMAXINFO:
      // Leaves the size limits as Windows filled them in.
      return 0;
    case WM_NCHITTEST:
      // Caption and borders count as client area too, so a press there arrives as an ordinary
      // click instead of starting a drag.
      return Minimised() ? 0 : HTCLIENT;
    case WM_KEYDOWN:
      if (menu) {
        ThePauseMenu->OnKeyDown(static_cast<std::uint32_t>(wParam), keyData);
      } else if (TheInterface) {
        TheInterface->OnKeyDown(static_cast<std::uint32_t>(wParam), keyData);
      }
      return 0;
    case WM_KEYUP:
      // Goes to the interface even with the menu up, so a key held while the menu opened still
      // gets its release.
      if (TheInterface) TheInterface->OnKeyUp(static_cast<std::uint32_t>(wParam));
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the window; Alt, F10 and the other system keys do nothing.
      if (wParam == VK_F4) return DefWindowProcA(window, message, wParam, lParam);
      return 0;
    case WM_SYSCOMMAND:
      return OnSysCommand(window, wParam, lParam);
    case WM_MOUSEMOVE:
      MouseX = static_cast<float>(LowSigned(lParam));
      MouseY = static_cast<float>(HighSigned(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      if (menu) {
        // The menu takes the position still packed in one value, the interface as two signed
        // coordinates.
        ThePauseMenu->OnMouseDown(static_cast<std::uint32_t>(wParam), point);
      } else if (TheInterface) {
        TheInterface->OnLeftButtonDown(static_cast<std::uint32_t>(wParam), LowSigned(lParam), HighSigned(lParam));
      }
      return 0;
    case WM_LBUTTONUP:
      if (menu) {
        ThePauseMenu->OnMouseUp(static_cast<std::uint32_t>(wParam), point);
      } else if (TheInterface) {
        TheInterface->OnLeftButtonUp(LowSigned(lParam), HighSigned(lParam));
      }
      return 0;
    case WM_RBUTTONDOWN:
      if (TheInterface) TheInterface->OnRightButtonDown(static_cast<std::uint32_t>(wParam));
      return 0;
    case WM_RBUTTONUP:
      if (TheInterface) TheInterface->OnRightButtonUp();
      return 0;
    case WM_MBUTTONDOWN:
      // In the menu the middle button is Escape.
      if (menu) {
        ThePauseMenu->OnKeyDown(VK_ESCAPE, 0);
      } else if (TheInterface) {
        TheInterface->OnMiddleButtonDown();
      }
      return 0;
    case WM_MBUTTONUP:
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(wParam);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
