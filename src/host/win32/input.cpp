// Keyboard codes, key and button state, and the system cursor.
#include <array>

#include "host/win32/window_internal.h"

namespace {

// Indexed by virtual key code. NoteKeyTransition writes it and GetKeyState reads it;
// GetAsyncKeyState asks SDL instead.
std::array<bool, 256> g_keyDown{};
// The cursor may show while this is 0 or more, so one hide from the start is enough to make it
// vanish.
int g_cursorCount = 0;
// Only its address is used, as a cursor handle that is not null and equals no other object's.
char g_arrowToken;
HCURSOR g_cursor = reinterpret_cast<HCURSOR>(&g_arrowToken);  // the arrow until the window sets another

// One key's Windows codes. `extended` tells apart keys that share a scan code: Return and keypad
// Enter are both VK_RETURN with 0x1C, and only the keypad one is extended.
struct Code {
  int vk;
  int scan;
  bool extended;
};

// Windows codes of the keys that are not letters or digits (set-1 scan codes).
Code CodeOfScancode(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_ESCAPE: return {VK_ESCAPE, 0x01, false};
    case SDL_SCANCODE_MINUS: return {VK_OEM_MINUS, 0x0C, false};
    case SDL_SCANCODE_EQUALS: return {VK_OEM_PLUS, 0x0D, false};
    case SDL_SCANCODE_BACKSPACE: return {VK_BACK, 0x0E, false};
    case SDL_SCANCODE_TAB: return {VK_TAB, 0x0F, false};
    case SDL_SCANCODE_LEFTBRACKET: return {VK_OEM_4, 0x1A, false};
    case SDL_SCANCODE_RIGHTBRACKET: return {VK_OEM_6, 0x1B, false};
    case SDL_SCANCODE_RETURN: return {VK_RETURN, 0x1C, false};
    case SDL_SCANCODE_LCTRL: return {VK_CONTROL, 0x1D, false};
    case SDL_SCANCODE_SEMICOLON: return {VK_OEM_1, 0x27, false};
    case SDL_SCANCODE_APOSTROPHE: return {VK_OEM_7, 0x28, false};
    case SDL_SCANCODE_GRAVE: return {VK_OEM_3, 0x29, false};
    case SDL_SCANCODE_LSHIFT: return {VK_SHIFT, 0x2A, false};
    case SDL_SCANCODE_BACKSLASH: return {VK_OEM_5, 0x2B, false};
    case SDL_SCANCODE_COMMA: return {VK_OEM_COMMA, 0x33, false};
    case SDL_SCANCODE_PERIOD: return {VK_OEM_PERIOD, 0x34, false};
    case SDL_SCANCODE_SLASH: return {VK_OEM_2, 0x35, false};
    case SDL_SCANCODE_RSHIFT: return {VK_SHIFT, 0x36, false};
    case SDL_SCANCODE_KP_MULTIPLY: return {VK_MULTIPLY, 0x37, false};
    case SDL_SCANCODE_LALT: return {VK_MENU, 0x38, false};
    case SDL_SCANCODE_SPACE: return {VK_SPACE, 0x39, false};
    case SDL_SCANCODE_CAPSLOCK: return {VK_CAPITAL, 0x3A, false};
    case SDL_SCANCODE_F1: return {VK_F1, 0x3B, false};
    case SDL_SCANCODE_F2: return {VK_F2, 0x3C, false};
    case SDL_SCANCODE_F3: return {VK_F3, 0x3D, false};
    case SDL_SCANCODE_F4: return {VK_F4, 0x3E, false};
    case SDL_SCANCODE_F5: return {VK_F5, 0x3F, false};
    case SDL_SCANCODE_F6: return {VK_F6, 0x40, false};
    case SDL_SCANCODE_F7: return {VK_F7, 0x41, false};
    case SDL_SCANCODE_F8: return {VK_F8, 0x42, false};
    case SDL_SCANCODE_F9: return {VK_F9, 0x43, false};
    case SDL_SCANCODE_F10: return {VK_F10, 0x44, false};
    // Num Lock and Pause share 0x45; here the extended flag belongs to Num Lock.
    case SDL_SCANCODE_NUMLOCKCLEAR: return {VK_NUMLOCK, 0x45, true};
    case SDL_SCANCODE_SCROLLLOCK: return {VK_SCROLL, 0x46, false};
    // The keypad gives its digit codes whatever the Num Lock state. Home has the same scan code,
    // 0x47, but is extended.
    case SDL_SCANCODE_KP_7: return {VK_NUMPAD0 + 7, 0x47, false};
    case SDL_SCANCODE_KP_8: return {VK_NUMPAD0 + 8, 0x48, false};
    case SDL_SCANCODE_KP_9: return {VK_NUMPAD0 + 9, 0x49, false};
    case SDL_SCANCODE_KP_MINUS: return {VK_SUBTRACT, 0x4A, false};
    case SDL_SCANCODE_KP_4: return {VK_NUMPAD0 + 4, 0x4B, false};
    case SDL_SCANCODE_KP_5: return {VK_NUMPAD0 + 5, 0x4C, false};
    case SDL_SCANCODE_KP_6: return {VK_NUMPAD0 + 6, 0x4D, false};
    case SDL_SCANCODE_KP_PLUS: return {VK_ADD, 0x4E, false};
    case SDL_SCANCODE_KP_1: return {VK_NUMPAD0 + 1, 0x4F, false};
    case SDL_SCANCODE_KP_2: return {VK_NUMPAD0 + 2, 0x50, false};
    case SDL_SCANCODE_KP_3: return {VK_NUMPAD0 + 3, 0x51, false};
    case SDL_SCANCODE_KP_0: return {VK_NUMPAD0, 0x52, false};
    case SDL_SCANCODE_KP_PERIOD: return {VK_DECIMAL, 0x53, false};
    case SDL_SCANCODE_F11: return {VK_F11, 0x57, false};
    case SDL_SCANCODE_F12: return {VK_F12, 0x58, false};
    case SDL_SCANCODE_KP_ENTER: return {VK_RETURN, 0x1C, true};
    case SDL_SCANCODE_RCTRL: return {VK_CONTROL, 0x1D, true};
    case SDL_SCANCODE_KP_DIVIDE: return {VK_DIVIDE, 0x35, true};
    case SDL_SCANCODE_PRINTSCREEN: return {VK_SNAPSHOT, 0x37, true};
    case SDL_SCANCODE_RALT: return {VK_MENU, 0x38, true};
    case SDL_SCANCODE_PAUSE: return {VK_PAUSE, 0x45, false};
    case SDL_SCANCODE_HOME: return {VK_HOME, 0x47, true};
    case SDL_SCANCODE_UP: return {VK_UP, 0x48, true};
    case SDL_SCANCODE_PAGEUP: return {VK_PRIOR, 0x49, true};
    case SDL_SCANCODE_LEFT: return {VK_LEFT, 0x4B, true};
    case SDL_SCANCODE_RIGHT: return {VK_RIGHT, 0x4D, true};
    case SDL_SCANCODE_END: return {VK_END, 0x4F, true};
    case SDL_SCANCODE_DOWN: return {VK_DOWN, 0x50, true};
    case SDL_SCANCODE_PAGEDOWN: return {VK_NEXT, 0x51, true};
    case SDL_SCANCODE_INSERT: return {VK_INSERT, 0x52, true};
    case SDL_SCANCODE_DELETE: return {VK_DELETE, 0x53, true};
    case SDL_SCANCODE_LGUI: return {VK_LWIN, 0x5B, true};
    case SDL_SCANCODE_RGUI: return {VK_RWIN, 0x5C, true};
    case SDL_SCANCODE_APPLICATION: return {VK_APPS, 0x5D, true};
    // Virtual key 0 stands for a key without a Windows code; NoteKeyTransition drops it and the
    // key queries never match it.
    default: return {0, 0, false};
  }
}

// Set-1 scan codes of the letter keys A to Z, by position on the keyboard.
constexpr int kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The top bit of the SHORT means down, so a held key reads as negative. The low bit, which Windows
// uses for toggles, stays 0.
SHORT DownBit(bool down) { return down ? static_cast<SHORT>(0x8000) : 0; }

}  // namespace

KeyCodes KeyCodesOf(const SDL_Keysym& key) {
  // Letters and digits follow the layout (the key's symbol), as Windows' codes do.
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
    // The scan code goes by position while the virtual key goes by symbol. On a French layout the
    // key at the Q position types a: it gives 'A' with kLetterScan[16], 0x10. A letter typed from
    // a position outside A to Z keeps scan code 0.
    int scan = 0;
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
      scan = kLetterScan[key.scancode - SDL_SCANCODE_A];
    return KeyCodes{'A' + (key.sym - SDLK_a), scan, false};
  }
  if (key.sym >= SDLK_0 && key.sym <= SDLK_9) {
    // The digit row runs from 1 to 9 and then 0, so 0 needs its own case: 1 is 0x02, 7 is 0x02 + 6
    // = 0x08, 9 is 0x0A and 0 is 0x0B.
    int scan = key.sym == SDLK_0 ? 0x0B : 0x02 + (key.sym - SDLK_1);
    return KeyCodes{'0' + (key.sym - SDLK_0), scan, false};
  }
  // All other keys go by position alone, whatever symbol the layout puts on them.
  Code c = CodeOfScancode(key.scancode);
  return KeyCodes{c.vk, c.scan, c.extended};
}

void NoteKeyTransition(int virtualKey, bool down) {
  // The bounds keep the array index valid and skip 0, the code of an unmapped key.
  if (virtualKey > 0 && virtualKey < 256) g_keyDown[virtualKey] = down;
}

// Gives the Shift and Control bits only; mouse buttons are not among them. Without SDL video there
// is no keyboard state to ask, so the answer is 0.
WPARAM MouseKeyFlags() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;
  SDL_Keymod mod = SDL_GetModState();
  WPARAM flags = 0;
  if (mod & KMOD_SHIFT) flags |= MK_SHIFT;
  if (mod & KMOD_CTRL) flags |= MK_CONTROL;
  return flags;
}

// Answers from the transitions noted so far, so it moves only when NoteKeyTransition is called,
// not when SDL's own state changes.
SHORT GetKeyState(int virtualKey) {
  if (virtualKey <= 0 || virtualKey >= 256) return 0;
  switch (virtualKey) {
    // KeyCodesOf gives both Shift keys the code VK_SHIFT, and Control and Alt likewise, so the
    // sides are not told apart here: holding right Shift also reports VK_LSHIFT as down.
    case VK_LSHIFT:
    case VK_RSHIFT: return DownBit(g_keyDown[VK_SHIFT]);
    case VK_LCONTROL:
    case VK_RCONTROL: return DownBit(g_keyDown[VK_CONTROL]);
    case VK_LMENU:
    case VK_RMENU: return DownBit(g_keyDown[VK_MENU]);
    default: return DownBit(g_keyDown[virtualKey]);
  }
}

// Answers from SDL's current state, not from g_keyDown. Modifiers come from the modifier mask,
// which does know left from right, and mouse buttons from the button mask; other codes need the
// search below.
SHORT GetAsyncKeyState(int virtualKey) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || virtualKey <= 0 || virtualKey >= 256) return 0;
  Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  SDL_Keymod mod = SDL_GetModState();
  switch (virtualKey) {
    case VK_LBUTTON: return DownBit(buttons & SDL_BUTTON(SDL_BUTTON_LEFT));
    case VK_RBUTTON: return DownBit(buttons & SDL_BUTTON(SDL_BUTTON_RIGHT));
    case VK_MBUTTON: return DownBit(buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE));
    case VK_SHIFT: return DownBit(mod & KMOD_SHIFT);
    case VK_CONTROL: return DownBit(mod & KMOD_CTRL);
    case VK_MENU: return DownBit(mod & KMOD_ALT);
    case VK_LSHIFT: return DownBit(mod & KMOD_LSHIFT);
    case VK_RSHIFT: return DownBit(mod & KMOD_RSHIFT);
    case VK_LCONTROL: return DownBit(mod & KMOD_LCTRL);
    case VK_RCONTROL: return DownBit(mod & KMOD_RCTRL);
    case VK_LMENU: return DownBit(mod & KMOD_LALT);
    case VK_RMENU: return DownBit(mod & KMOD_RALT);
    default: break;
  }
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  // The search runs from held keys to codes because the layout decides which key gives a letter,
  // and because two keys can share one code: either Return or keypad Enter answers for VK_RETURN.
  for (int s = 0; s < count; ++s) {
    if (keys[s] == 0) continue;
    SDL_Keysym sym{};
    sym.scancode = static_cast<SDL_Scancode>(s);
    // KeyCodesOf recognises letters and digits by symbol, so the symbol must be filled in along
    // with the scan code.
    sym.sym = SDL_GetKeyFromScancode(sym.scancode);
    if (KeyCodesOf(sym).virtualKey == virtualKey) return DownBit(true);
  }
  return 0;
}

// Showing needs both a count of 0 or more and a cursor that is not null. Before SDL video starts
// nothing is applied, but the count and cursor are kept, so a later call puts them into effect.
void ApplyCursorVisibility() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_ShowCursor(g_cursorCount >= 0 && g_cursor != nullptr ? SDL_ENABLE : SDL_DISABLE);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = g_cursor;
  // A null cursor hides the pointer without touching the show count.
  g_cursor = cursor;
  ApplyCursorVisibility();
  return previous;
}

int ShowCursor(BOOL show) {
  // Calls add up: two hides from 0 give -2, and two shows are then needed before the cursor
  // appears.
  g_cursorCount += show ? 1 : -1;
  ApplyCursorVisibility();
  return g_cursorCount;
}

BOOL ClipCursor(const RECT* rect) {
  WindowObject* window = TheHostWindow();
  // With no window there is nothing to confine, and the call still counts as done; SetCursorPos
  // reports FALSE in the same case.
  if (window == nullptr || window->destroyed || window->sdl == nullptr) return TRUE;
  if (rect == nullptr) {
    SDL_SetWindowMouseRect(window->sdl, nullptr);
    return TRUE;
  }
  // Both corners are converted and the size is taken from the results, so it follows the window's
  // scale: converted corners (10, 20) and (110, 70) give 100 by 50.
  POINT a = ImageToWindow(*window, rect->left, rect->top, true);
  POINT b = ImageToWindow(*window, rect->right, rect->bottom, true);
  SDL_Rect r{a.x, a.y, b.x - a.x, b.y - a.y};
  // An empty or inverted rectangle is refused before SDL sees it, so the earlier confinement
  // stays.
  if (r.w <= 0 || r.h <= 0) return FALSE;
  return SDL_SetWindowMouseRect(window->sdl, &r) == 0 ? TRUE : FALSE;
}

BOOL SetCursorPos(int x, int y) {
  WindowObject* window = TheHostWindow();
  if (window == nullptr || window->destroyed || window->sdl == nullptr) return FALSE;
  // The caller's position is in image coordinates, while SDL warps in window coordinates.
  POINT p = ImageToWindow(*window, x, y);
  SDL_WarpMouseInWindow(window->sdl, p.x, p.y);
  return TRUE;
}
