// The window class, the one window and its default message handling, over SDL.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "host/win32/window_internal.h"

namespace {

// The name is copied because `info` holds just the caller's pointer to it; lookups use the copy.
struct ClassRecord {
  std::string name;
  WNDCLASSA info;
};
std::vector<ClassRecord>& Classes() {
  static std::vector<ClassRecord> classes;
  return classes;
}

// The object outlives the window: destroying sets its `destroyed` flag, and the next successful
// CreateWindowExA frees it. Users of TheHostWindow therefore test that flag as well as null.
WindowObject* g_window = nullptr;

// Non-client sizes. Any consistent values do: the game asks for its window by adding them to
// the 800 x 600 client area, and the window takes them off again.
constexpr int kFrame = 4;
// With these sizes an 800 x 600 client area is asked for as 808 x 627: 4 on each side, and 19 more
// at the top.
constexpr int kCaption = 19;

bool HasNonClientArea(DWORD style) { return (style & WS_POPUP) == 0; }

// The value must be exactly "1"; anything else, or no variable, means full screen.
bool WantsWindowed() {
  const char* value = std::getenv("DK4_WINDOWED");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// The addresses of these two serve as non-null handles; their contents are not used.
char g_iconToken;
char g_moduleToken;

}  // namespace

// May be called repeatedly: once video runs it just returns true, and after a failure the next
// call tries again.
bool EnsureSdlVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  // The game reports nothing itself; the reason is the first thing a player will ask for.
  std::fprintf(stderr, "dk4: no video: %s\n", SDL_GetError());
  return false;
}

WindowObject* TheHostWindow() { return g_window; }

SDL_Window* SdlWindowOf(HWND window) { return window != nullptr ? window->sdl : nullptr; }

// Gives the largest centred rectangle with the image's proportions. For 800 x 600 in 1920 x 1080,
// 1920 * 600 is more than 1080 * 800, so the width becomes 1440 and the bars are 240 wide. In 1000
// x 1000 the height becomes 750, with bars of 125. A size of zero or less gives the outer
// rectangle unchanged.
SDL_Rect LetterboxRect(int outerWidth, int outerHeight, int imageWidth, int imageHeight) {
  SDL_Rect r{0, 0, outerWidth, outerHeight};
  if (outerWidth <= 0 || outerHeight <= 0 || imageWidth <= 0 || imageHeight <= 0) return r;
  // Compare the aspect ratios in integers: the wider side gets bars.
  if (static_cast<long long>(outerWidth) * imageHeight > static_cast<long long>(outerHeight) * imageWidth) {
    r.w = static_cast<int>(static_cast<long long>(outerHeight) * imageWidth / imageHeight);
    r.x = (outerWidth - r.w) / 2;
  } else {
    r.h = static_cast<int>(static_cast<long long>(outerWidth) * imageHeight / imageWidth);
    r.y = (outerHeight - r.h) / 2;
  }
  return r;
}

static SDL_Rect ImageRectInWindow(const WindowObject& window) {
  // These defaults make the mapping one to one when there is no SDL window.
  int w = kImageWidth, h = kImageHeight;
  if (window.sdl != nullptr) SDL_GetWindowSize(window.sdl, &w, &h);
  return LetterboxRect(w, h, kImageWidth, kImageHeight);
}

POINT WindowToImage(const WindowObject& window, int x, int y) {
  SDL_Rect r = ImageRectInWindow(window);
  if (r.w <= 0 || r.h <= 0) return POINT{0, 0};
  // With the image 1440 wide at x = 240, window x 960 gives (960 - 240) * 800 / 1440 = 400.
  long long ix = (static_cast<long long>(x) - r.x) * kImageWidth / r.w;
  long long iy = (static_cast<long long>(y) - r.y) * kImageHeight / r.h;
  // Points on the bars around the image count as its nearest edge.
  ix = std::clamp<long long>(ix, 0, kImageWidth - 1);
  iy = std::clamp<long long>(iy, 0, kImageHeight - 1);
  return POINT{static_cast<LONG>(ix), static_cast<LONG>(iy)};
}

// The reverse of WindowToImage. With `edge` set it gives the pixel's left and top border instead
// of its centre, which suits the sides of a rectangle.
POINT ImageToWindow(const WindowObject& window, int x, int y, bool edge) {
  SDL_Rect r = ImageRectInWindow(window);
  // The centre of the image pixel, so that the way back lands on the same pixel.
  long long halfW = edge ? 0 : r.w / 2, halfH = edge ? 0 : r.h / 2;
  // At a width of 1440 for 800 pixels and an offset of 240, pixel 401 goes to 962 and comes back
  // as 401. Without the half it would go to 961 and come back as 400.
  long long wx = r.x + (static_cast<long long>(x) * r.w + halfW) / kImageWidth;
  long long wy = r.y + (static_cast<long long>(y) * r.h + halfH) / kImageHeight;
  return POINT{static_cast<LONG>(wx), static_cast<LONG>(wy)};
}

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr)
    return 0;
  // Names ignore ASCII case, and a second class of the same name is refused, so the lookup in
  // CreateWindowExA has one match at most.
  for (const ClassRecord& c : Classes())
    if (strcasecmp(c.name.c_str(), windowClass->lpszClassName) == 0) return 0;
  Classes().push_back(ClassRecord{windowClass->lpszClassName, *windowClass});
  // Counted after the class is added, so the first atom is 0xC001 and none is 0, the failure
  // result.
  return static_cast<ATOM>(0xC000 + Classes().size());
}

HWND CreateWindowExA(DWORD /*exStyle*/, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND /*parent*/, HMENU /*menu*/, HINSTANCE /*instance*/,
                     LPVOID /*param*/) {
  if (className == nullptr) return nullptr;
  const ClassRecord* found = nullptr;
  for (const ClassRecord& c : Classes())
    if (strcasecmp(c.name.c_str(), className) == 0) found = &c;
  if (found == nullptr) return nullptr;
  if (g_window != nullptr && !g_window->destroyed) return nullptr;  // one window only
  if (!EnsureSdlVideo()) return nullptr;

  int clientWidth = kImageWidth, clientHeight = kImageHeight;
  // If either size is left to default, both are. Otherwise the size given is the outer one and the
  // non-client parts come off it.
  if (width != CW_USEDEFAULT && height != CW_USEDEFAULT) {
    clientWidth = width;
    clientHeight = height;
    if (HasNonClientArea(style)) {
      clientWidth -= 2 * kFrame;
      clientHeight -= kCaption + 2 * kFrame;
    }
    if (clientWidth <= 0 || clientHeight <= 0) {
      clientWidth = kImageWidth;
      clientHeight = kImageHeight;
    }
  }
  bool fullScreen = !WantsWindowed();
  Uint32 flags = SDL_WINDOW_OPENGL | ((style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
  if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int px = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : x;
  int py = y == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : y;
  // The device may draw straight into the window: its visual gets the back target's depth and
  // stencil bits (chosen when the window is made).
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_Window* sdl = SDL_CreateWindow(windowName != nullptr ? windowName : "", px, py, clientWidth, clientHeight, flags);
  if (sdl == nullptr) {
    std::fprintf(stderr, "dk4: the window could not be created: %s\n", SDL_GetError());
    return nullptr;
  }

  // The old, destroyed object is freed only now, when the new SDL window exists; a failure above
  // leaves it in place.
  delete g_window;
  g_window = new WindowObject;
  g_window->sdl = sdl;
  g_window->proc = found->info.lpfnWndProc;
  g_window->style = style;
  g_window->fullScreen = fullScreen;
  HWND hwnd = g_window;
  // g_window is already set, so the window procedure can use the window while handling WM_CREATE.
  // An answer of -1 refuses the window, and both objects are removed again.
  if (SendToWindow(hwnd, WM_CREATE, 0, 0) == -1) {
    SDL_DestroyWindow(sdl);
    delete g_window;
    g_window = nullptr;
    return nullptr;
  }
  ApplyCursorVisibility();
  if (style & WS_VISIBLE) {
    // The first activation: Windows activates a window as it appears.
    hwnd->paintPending = true;
    // Set here directly, so a focus event that SDL reports afterwards finds no change and adds no
    // second WM_ACTIVATEAPP.
    hwnd->active = true;
    PostMessageA(hwnd, WM_ACTIVATEAPP, TRUE, 0);
  }
  return hwnd;
}

// Calls the window procedure at once, past the queue, and returns its result. After destruction
// WM_DESTROY alone still gets through.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == nullptr || window->proc == nullptr) return 0;
  if (window->destroyed && message != WM_DESTROY) return 0;
  return window->proc(window, message, wParam, lParam);
}

void DestroyHostWindow(HWND window) {
  if (window == nullptr || window->destroyed) return;
  // Sent while the window still counts as alive, so the handler can use it. Once the flag is set,
  // PostMessageA refuses the window and PeekMessageA drops what was queued for it.
  SendToWindow(window, WM_DESTROY, 0, 0);
  window->destroyed = true;
  window->paintPending = false;
  if (window->sdl != nullptr) {
    // Lifts any confinement of the mouse, which would otherwise stay with the hidden window.
    SDL_SetWindowMouseRect(window->sdl, nullptr);
    // The SDL window stays (hidden) for the device's GL context, which may outlive it.
    SDL_HideWindow(window->sdl);
  }
}

// Closing runs in steps: Alt+F4 becomes SC_CLOSE, then WM_CLOSE, then DestroyHostWindow. Each
// message passes through the window procedure again, which can stop the chain by not handing it on
// to here.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSKEYDOWN:
      // Bit 29 is the Alt flag that PostKey sets.
      if (wParam == static_cast<WPARAM>(VK_F4) && (lParam & (1 << 29)) != 0)
        SendToWindow(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      // Windows keeps the low four bits of the command for its own use, so they are masked off
      // before comparing.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendToWindow(window, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          if (SDL_Window* sdl = SdlWindowOf(window)) SDL_MinimizeWindow(sdl);
          break;
        case SC_RESTORE:
          if (SDL_Window* sdl = SdlWindowOf(window)) SDL_RestoreWindow(sdl);
          break;
        default:
          break;
      }
      return 0;
    case WM_CLOSE:
      DestroyHostWindow(window);
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Needed even though nothing is drawn: it clears paintPending, without which PeekMessageA
      // would return WM_PAINT without end.
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Nonzero tells the sender that the background needs no more erasing.
      return 1;
    default:
      return 0;
  }
}

// Reports the image size whatever the real window measures, in keeping with the mouse positions
// that WindowToImage scales to it.
BOOL GetClientRect(HWND window, RECT* rect) {
  if (window == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, kImageWidth, kImageHeight};
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND /*insertAfter*/, int x, int y, int cx, int cy, UINT flags) {
  if (window == nullptr || window->destroyed) return FALSE;
  if (window->fullScreen || window->sdl == nullptr) return TRUE;  // the desktop holds it
  // The flags say what to leave alone, so a clear bit means the change is wanted. The size is the
  // outer one, reduced as in CreateWindowExA; if nothing is left of it, the old size stays.
  if ((flags & SWP_NOSIZE) == 0) {
    int w = cx, h = cy;
    if (HasNonClientArea(window->style)) {
      w -= 2 * kFrame;
      h -= kCaption + 2 * kFrame;
    }
    if (w > 0 && h > 0) SDL_SetWindowSize(window->sdl, w, h);
  }
  if ((flags & SWP_NOMOVE) == 0) SDL_SetWindowPosition(window->sdl, x, y);
  return TRUE;
}

BOOL IsIconic(HWND window) {
  if (window == nullptr || window->sdl == nullptr) return FALSE;
  return (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) != 0 ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      SDL_DisplayMode mode;
      // Without video or a desktop mode the image size is answered, so callers get a usable screen
      // size instead of zero.
      if (!EnsureSdlVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return index == SM_CXSCREEN ? kImageWidth : kImageHeight;
      return index == SM_CXSCREEN ? mode.w : mode.h;
    }
    case SM_CYCAPTION:
      return kCaption;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return kFrame;
    default:
      return 0;
  }
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (moduleName != nullptr) return nullptr;  // only the program itself is known
  // A null name asks for the program itself and gets a token that is merely non-null.
  return reinterpret_cast<HMODULE>(&g_moduleToken);
}

// Every icon name yields the same token, so the result says nothing about whether such an icon
// exists.
HICON LoadIconA(HINSTANCE /*instance*/, LPCSTR /*iconName*/) { return reinterpret_cast<HICON>(&g_iconToken); }
