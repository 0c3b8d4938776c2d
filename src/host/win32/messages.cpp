// The message queue: posted messages, the paint message, and SDL events turned into the
// messages Windows would have sent for them.
#include <algorithm>
#include <deque>

#include "host/win32/window_internal.h"

namespace {

// Messages wait in posting order. WM_PAINT is not stored by the code here: PeekMessageA makes it
// up from the window's paintPending flag.
std::deque<MSG> g_queue;
// Its address serves as a non-null HDC during painting; nothing is read through it.
char g_paintDcToken;
// Changed while SDL events are translated, so each queued mouse message carries the buttons held
// at its own place in the stream, not those held when it is read.
unsigned g_buttonsDown = 0;  // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON as the queue has seen them

// Two zero bounds mean no filter; otherwise both ends are included.
bool InRange(UINT message, UINT filterMin, UINT filterMax) {
  if (filterMin == 0 && filterMax == 0) return true;
  return message >= filterMin && message <= filterMax;
}

// PeekMessageA calls this for removed messages alone. The key state therefore follows what the
// program has read from the queue, not what SDL has already delivered, and a mere peek leaves it
// as it was.
void NoteTaken(const MSG& m) {
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      NoteKeyTransition(static_cast<int>(m.wParam), true);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      NoteKeyTransition(static_cast<int>(m.wParam), false);
      break;
    case WM_LBUTTONDOWN: NoteKeyTransition(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: NoteKeyTransition(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: NoteKeyTransition(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: NoteKeyTransition(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: NoteKeyTransition(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: NoteKeyTransition(VK_MBUTTON, false); break;
    default: break;
  }
}

// Each coordinate is cut to 16 bits on its own, so a negative x cannot spill into y: -1 becomes
// 0xFFFF in its half.
LPARAM PackPoint(POINT p) {
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x)), static_cast<WORD>(static_cast<SHORT>(p.y)));
}

// Posts on a change of state only, so repeated focus events from SDL give one WM_ACTIVATEAPP.
void SetActive(WindowObject* window, bool active) {
  if (window->active == active) return;
  window->active = active;
  PostMessageA(window, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

void PostKey(WindowObject* window, const SDL_KeyboardEvent& key) {
  KeyCodes codes = KeyCodesOf(key.keysym);
  if (codes.virtualKey == 0) return;
  bool down = key.type == SDL_KEYDOWN;
  // The second test makes Alt itself count as Alt, whatever the modifier bits of its own event
  // say.
  bool alt = (key.keysym.mod & KMOD_ALT) != 0 || codes.virtualKey == VK_MENU;
  bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  // Alt with a key (but not Ctrl+Alt, which types), Alt itself and F10 are system keys.
  bool system = (alt && !ctrl) || codes.virtualKey == VK_F10;
  // Layout of lParam: repeat count 1 in the low word, scan code in bits 16-23, then flags for
  // extended (24), Alt (29), already down (30) and release (31). Scan code 0x1E gives 0x001E0001
  // on the first press and 0xC01E0001 on release.
  DWORD data = 1u | (static_cast<DWORD>(codes.scanCode & 0xFF) << 16);
  if (codes.extended) data |= 1u << 24;
  if (alt && !ctrl) data |= 1u << 29;
  if (!down || key.repeat != 0) data |= 1u << 30;
  if (!down) data |= 1u << 31;
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // Going through LONG extends the sign, so a release has a negative lParam where LPARAM is 64
  // bits wide, too.
  PostMessageA(window, message, static_cast<WPARAM>(codes.virtualKey), static_cast<LPARAM>(static_cast<LONG>(data)));
}

// Takes SDL window coordinates and posts image coordinates, which is what the program works in
// whatever the real window size.
void PostMouse(WindowObject* window, UINT message, int x, int y) {
  POINT p = WindowToImage(*window, x, y);
  // Windows asks the window for its cursor before every mouse message.
  PostMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, message));
  PostMessageA(window, message, MouseKeyFlags() | g_buttonsDown, PackPoint(p));
}

void PostButton(WindowObject* window, const SDL_MouseButtonEvent& button) {
  bool down = button.type == SDL_MOUSEBUTTONDOWN;
  UINT message;
  unsigned flag;
  switch (button.button) {
    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; flag = MK_LBUTTON; break;
    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; flag = MK_RBUTTON; break;
    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; flag = MK_MBUTTON; break;
    default: return;
  }
  // Updated before posting: a button's down message then includes its own MK_ flag and its up
  // message no longer does.
  if (down) g_buttonsDown |= flag; else g_buttonsDown &= ~flag;
  PostMouse(window, message, button.x, button.y);
}

void PostWheel(WindowObject* window, const SDL_MouseWheelEvent& wheel) {
  int notches = wheel.y;
  // SDL reports flipped scrolling with the sign reversed; this turns it back.
  if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  if (notches == 0) return;
  // The delta travels as a signed 16-bit half of wParam. At 120 a notch, 273 notches fit (32760)
  // and 274 would wrap, so they are held at 32767.
  int delta = std::clamp(notches * WHEEL_DELTA, -32768, 32767);
  int mx = 0, my = 0;
  // The position is asked for here, since this code takes none from the wheel event; it is where
  // the mouse is now.
  SDL_GetMouseState(&mx, &my);
  POINT p = WindowToImage(*window, mx, my);
  WPARAM w = MAKEWPARAM(static_cast<WORD>(MouseKeyFlags() | g_buttonsDown), static_cast<WORD>(static_cast<SHORT>(delta)));
  PostMessageA(window, WM_MOUSEWHEEL, w, PackPoint(p));
}

void Translate(WindowObject* window, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      // A close request is posted as a system command, so the window procedure sees it first and
      // may keep the window open; DefWindowProcA carries it on to WM_CLOSE.
      PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetActive(window, true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: SetActive(window, false); break;
        // Setting a flag instead of posting merges any number of exposures into one WM_PAINT.
        case SDL_WINDOWEVENT_EXPOSED: window->paintPending = true; break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      PostKey(window, e.key);
      break;
    case SDL_MOUSEMOTION:
      PostMouse(window, WM_MOUSEMOVE, e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      PostButton(window, e.button);
      break;
    case SDL_MOUSEWHEEL:
      PostWheel(window, e.wheel);
      break;
    default:
      break;
  }
}

}  // namespace

void PumpSdlEvents() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  WindowObject* window = TheHostWindow();
  SDL_Event e;
  // Events are drained even with no live window, and are then dropped instead of reaching a window
  // made later. Translate only queues messages and sets flags, so the window pointer stays valid
  // through the loop.
  while (SDL_PollEvent(&e) != 0) {
    if (window != nullptr && !window->destroyed) Translate(window, e);
  }
}

// A null window is accepted: the message is queued and can be peeked, but dispatching it does
// nothing. The time is that of posting, not of reading.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && window->destroyed) return FALSE;
  MSG m{};
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  g_queue.push_back(m);
  return TRUE;
}

// Fresh SDL events are queued first, then the oldest match is returned. Paint comes last, when no
// queued message fits the filter.
BOOL PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
  PumpSdlEvents();
  for (auto it = g_queue.begin(); it != g_queue.end();) {
    // Erased even when the call only peeks or filters for something else.
    if (it->hwnd != nullptr && it->hwnd->destroyed) {  // nobody left to receive it
      it = g_queue.erase(it);
      continue;
    }
    if ((window == nullptr || it->hwnd == window) && InRange(it->message, filterMin, filterMax)) {
      // Copied first, because erasing makes the iterator invalid.
      MSG m = *it;
      if (removeMessage & PM_REMOVE) {
        g_queue.erase(it);
        NoteTaken(m);
      }
      if (message != nullptr) *message = m;
      return TRUE;
    }
    ++it;
  }
  // The flag is left set even with PM_REMOVE: BeginPaint clears it, so WM_PAINT comes back on each
  // call until the window paints.
  WindowObject* host = TheHostWindow();
  if (host != nullptr && !host->destroyed && host->paintPending && (window == nullptr || window == host) &&
      InRange(WM_PAINT, filterMin, filterMax)) {
    if (message != nullptr) {
      *message = MSG{};
      message->hwnd = host;
      message->message = WM_PAINT;
      message->time = GetTickCount();
    }
    return TRUE;
  }
  return FALSE;
}

// Characters are not generated: the game reads keys as virtual-key codes only.
BOOL TranslateMessage(const MSG* message) {
  if (message == nullptr) return FALSE;
  return (message->message >= WM_KEYDOWN && message->message <= WM_SYSKEYUP) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* message) {
  if (message == nullptr) return 0;
  return SendToWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

// The rectangle is not kept, so the whole client area becomes due; BeginPaint reports it that way.
// A null window means the host window.
BOOL InvalidateRect(HWND window, const RECT* /*rect*/, BOOL /*erase*/) {
  WindowObject* target = window != nullptr ? window : TheHostWindow();
  if (target == nullptr || target->destroyed) return FALSE;
  target->paintPending = true;
  return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (window == nullptr) return nullptr;
  // Cleared before the painting is done, so an InvalidateRect made meanwhile brings another
  // WM_PAINT.
  window->paintPending = false;
  if (paint != nullptr) {
    *paint = PAINTSTRUCT{};
    paint->hdc = reinterpret_cast<HDC>(&g_paintDcToken);
    GetClientRect(window, &paint->rcPaint);
  }
  return reinterpret_cast<HDC>(&g_paintDcToken);
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* /*paint*/) { return window != nullptr ? TRUE : FALSE; }
