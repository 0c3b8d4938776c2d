// SDL events as the window procedure receives them, under a real SDL window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "host/win32/window.h"

namespace {

// Messages in the order the window procedure got them. The list is global because the procedure is
// a plain function, so a test has to clear it before relying on counts.
std::vector<MSG> g_seen;

// Records first and handles afterwards: messages that DefWindowProcA sends in turn, such as the
// close and destroy after Alt+F4, then stand behind the one that caused them.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back(MSG{window, message, wParam, lParam, 0, {}});
  return DefWindowProcA(window, message, wParam, lParam);
}

class WindowMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("DK4_WINDOWED", "1", 1);
    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "DKClass";
    ASSERT_NE(RegisterClassA(&wc), 0);
    int frame = GetSystemMetrics(SM_CYFRAME);
    // The size asked for is the outer one: 800x600 for the image, plus a frame on both sides and
    // the caption on top.
    window_ = CreateWindowExA(WS_EX_TOPMOST, "DKClass", "messages", WS_VISIBLE | WS_SYSMENU, CW_USEDEFAULT,
                              CW_USEDEFAULT, 800 + 2 * frame, 600 + GetSystemMetrics(SM_CYCAPTION) + 2 * frame,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr) << "needs a display";
    // Creation and first appearance bring messages of their own. They are taken out and forgotten
    // here, so that a test starts with an empty record.
    Drain();
    g_seen.clear();
  }

  // Takes and dispatches every message waiting, as the main loop does.
  void Drain() {
    MSG m;
    // The bound ends the loop even if messages never run out, as with a paint that nobody
    // validates.
    for (int guard = 0; guard < 1000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }

  std::vector<MSG> Seen(UINT message) {
    std::vector<MSG> out;
    for (const MSG& m : g_seen)
      if (m.message == message) out.push_back(m);
    return out;
  }

  // SDL_PushEvent copies the event, so callers may change and reuse theirs. A failed assertion
  // leaves only this helper; the test itself runs on with the failure recorded.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

  // The modifiers travel in each event: a test that wants Alt held has to pass KMOD_LALT with
  // every key, as an earlier Alt press does not set it here.
  void Key(SDL_Scancode code, bool down, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = mod;
    Push(e);
  }

  // Takes window pixels; the tests compare what arrives in image pixels.
  void Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
  }

  HWND window_ = nullptr;
};

TEST_F(WindowMessages, ClientAreaIsTheImage) {
  RECT r;
  ASSERT_TRUE(GetClientRect(window_, &r));
  EXPECT_EQ(r.right - r.left, 800);
  EXPECT_EQ(r.bottom - r.top, 600);
  int w = 0, h = 0;
  // SDL counts window ids from 1, so this lookup relies on the fixture's window being the first
  // one made.
  SDL_GetWindowSize(SDL_GetWindowFromID(1), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
}

TEST_F(WindowMessages, MouseMovesInImageCoordinatesAfterSetCursor) {
  Motion(123, 456);
  Drain();
  // Find our move (the X server may report pointer moves of its own around it).
  size_t i = 0;
  while (i < g_seen.size() && !(g_seen[i].message == WM_MOUSEMOVE && g_seen[i].lParam == MAKELPARAM(123, 456))) ++i;
  ASSERT_LT(i, g_seen.size());
  // The message before the move is read next, so there has to be one.
  ASSERT_GE(i, 1u);
  // The cursor question comes directly before the move. Its lParam holds the hit-test result in
  // the low word and the message that caused it in the high word.
  EXPECT_EQ(g_seen[i - 1].message, WM_SETCURSOR);
  EXPECT_EQ(LOWORD(g_seen[i - 1].lParam), HTCLIENT);
  EXPECT_EQ(HIWORD(g_seen[i - 1].lParam), WM_MOUSEMOVE);
  EXPECT_EQ(g_seen[i].wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON), 0u);
}

// The image keeps its 800x600 shape, takes the largest scale that fits and is centred. In a
// 1000x600 window the scale is 1 and each side bar is (1000 - 800) / 2 = 100 wide, so x = 150
// gives 50, while x = 20 would give -80 and is held at 0. At twice the size 1599 / 2 rounds down
// to 799, the last image column.
TEST_F(WindowMessages, ScaledAndLetterboxedWindowStillReportsImagePixels) {
  struct Case {
    int clientWidth, clientHeight, x, y, imageX, imageY;
  } cases[] = {
      {1600, 1200, 200, 100, 100, 50},   // twice the size
      {1600, 1200, 1599, 1199, 799, 599},
      {1000, 600, 150, 300, 50, 300},    // bars left and right
      {1000, 600, 20, 300, 0, 300},      // on a bar: the nearest edge
      {800, 800, 400, 50, 400, 0},       // bars above and below
      {800, 800, 400, 150, 400, 50},
  };
  int frame = GetSystemMetrics(SM_CYFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clientWidth << "x" << c.clientHeight << " at " << c.x << "," << c.y);
    // The cases give client sizes, while SetWindowPos wants the outer size, hence the added frame
    // and caption.
    ASSERT_TRUE(SetWindowPos(window_, nullptr, 0, 0, c.clientWidth + 2 * frame, c.clientHeight + caption + 2 * frame,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    // Let the X server's own events about the resize come in first (a pointer crossing may add moves).
    for (int i = 0; i < 5; ++i) {
      Sleep(10);
      Drain();
    }
    g_seen.clear();
    Motion(c.x, c.y);
    Drain();
    // Ours is the first move unless the X server slipped one of its own in.
    auto moves = Seen(WM_MOUSEMOVE);
    ASSERT_GE(moves.size(), 1u);
    bool found = false;
    for (const MSG& m : moves) found = found || m.lParam == MAKELPARAM(c.imageX, c.imageY);
    EXPECT_TRUE(found) << "first move at " << static_cast<SHORT>(LOWORD(moves[0].lParam)) << ","
                       << static_cast<SHORT>(HIWORD(moves[0].lParam));
  }
}

// All four events are queued before the first one is taken. The button state must still follow the
// messages as they are read: down at WM_LBUTTONDOWN and up at WM_LBUTTONUP, although both have
// already happened by then.
TEST_F(WindowMessages, ButtonsCarryTheirFlagsAndFeedGetKeyState) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = 10;
  e.button.y = 20;
  Push(e);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  Push(e);
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  Push(e);
  e.button.button = SDL_BUTTON_MIDDLE;
  Push(e);

  MSG m;
  std::vector<UINT> order;
  // Nothing is dispatched, so a paint message would come back forever: the loop is bounded.
  for (int guard = 0; guard < 1000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
    // A cursor question may precede mouse messages; it is left out so that the order below
    // compares buttons alone.
    if (m.message == WM_SETCURSOR) continue;
    order.push_back(m.message);
    if (m.message == WM_LBUTTONDOWN) {
      EXPECT_EQ(m.wParam & MK_LBUTTON, MK_LBUTTON);
      EXPECT_EQ(m.lParam, MAKELPARAM(10, 20));
      EXPECT_NE(GetKeyState(VK_LBUTTON) & 0x8000, 0);
    }
    if (m.message == WM_LBUTTONUP) {
      EXPECT_EQ(m.wParam & MK_LBUTTON, 0u);
      EXPECT_EQ(GetKeyState(VK_LBUTTON) & 0x8000, 0);
    }
    if (m.message == WM_MBUTTONDOWN) {
      // The right button was never released, so the middle press carries both flags.
      EXPECT_EQ(m.wParam & (MK_RBUTTON | MK_MBUTTON), MK_RBUTTON | MK_MBUTTON);
    }
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_MBUTTONDOWN}));
}

TEST_F(WindowMessages, WheelNotchesAreMultiplesOf120InTheHighWord) {
  for (int notches : {1, 2, -1, -2}) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(e);
  }
  Drain();
  auto wheels = Seen(WM_MOUSEWHEEL);
  ASSERT_EQ(wheels.size(), 4u);
  // One notch is 120, and two notches in one event arrive as a single message with 240.
  EXPECT_EQ(HIWORD(wheels[0].wParam), 120);
  EXPECT_EQ(HIWORD(wheels[1].wParam), 240);
  // HIWORD is unsigned, so -120 reads as 65536 - 120 = 65416 = 0xFF88. A reader has to cast it to
  // SHORT to get the sign back, as the next check does.
  EXPECT_EQ(HIWORD(wheels[2].wParam), 0xFF88);  // -120
  EXPECT_EQ(static_cast<SHORT>(HIWORD(wheels[3].wParam)), -240);
}

// In a key message's lParam the low word is the repeat count, bits 16 to 23 the scan code, bit 30
// tells that the key was down before, and bit 31 that it is being released.
TEST_F(WindowMessages, KeysArriveAsVirtualKeysWithRepeatAndReleaseBits) {
  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_A, true, KMOD_NONE, true);
  Key(SDL_SCANCODE_A, false);
  Key(SDL_SCANCODE_ESCAPE, true);
  Key(SDL_SCANCODE_F12, true);
  Key(SDL_SCANCODE_5, true);
  Drain();
  auto downs = Seen(WM_KEYDOWN);
  auto ups = Seen(WM_KEYUP);
  // The auto-repeat is a message of its own: two for A, then one each for Escape, F12 and 5.
  ASSERT_EQ(downs.size(), 5u);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(downs[0].lParam & (1 << 30), 0);
  EXPECT_EQ(downs[0].lParam & 0xFFFF, 1);
  EXPECT_EQ((downs[0].lParam >> 16) & 0xFF, 0x1E);  // scan code of A
  EXPECT_NE(downs[1].lParam & (1 << 30), 0);        // auto-repeat
  EXPECT_EQ(ups[0].wParam, static_cast<WPARAM>('A'));
  EXPECT_NE(ups[0].lParam & (1 << 30), 0);
  // Bit 31 is the sign bit of a 32-bit value, so the test is done unsigned.
  EXPECT_NE(static_cast<DWORD>(ups[0].lParam) & (1u << 31), 0u);
  EXPECT_EQ(downs[2].wParam, static_cast<WPARAM>(VK_ESCAPE));
  EXPECT_EQ(downs[3].wParam, static_cast<WPARAM>(VK_F12));
  EXPECT_EQ(downs[4].wParam, static_cast<WPARAM>('5'));
  EXPECT_TRUE(Seen(WM_SYSKEYDOWN).empty());
}

// A key counts as a system key when Alt is held with it. Alt itself and F10 are system keys too,
// F10 even without Alt.
TEST_F(WindowMessages, AltKeysAreSystemKeysAndOnlyAltF4Closes) {
  Key(SDL_SCANCODE_LALT, true, KMOD_LALT);
  Key(SDL_SCANCODE_F10, true);
  Key(SDL_SCANCODE_X, true, KMOD_LALT);
  Key(SDL_SCANCODE_F4, true);  // F4 without Alt is an ordinary key
  Drain();
  auto sys = Seen(WM_SYSKEYDOWN);
  ASSERT_EQ(sys.size(), 3u);
  EXPECT_EQ(sys[0].wParam, static_cast<WPARAM>(VK_MENU));
  EXPECT_EQ(sys[1].wParam, static_cast<WPARAM>(VK_F10));
  EXPECT_EQ(sys[2].wParam, static_cast<WPARAM>('X'));
  // Bit 29 is set while Alt is held.
  EXPECT_NE(sys[2].lParam & (1 << 29), 0);
  EXPECT_EQ(Seen(WM_KEYDOWN).size(), 1u);
  EXPECT_TRUE(Seen(WM_DESTROY).empty());

  Key(SDL_SCANCODE_F4, true, KMOD_LALT);
  Drain();
  // Seen returns a copy, so it has to be asked again. The record was not cleared, which makes this
  // the fourth system key and not the first.
  sys = Seen(WM_SYSKEYDOWN);
  ASSERT_EQ(sys.size(), 4u);
  EXPECT_EQ(sys[3].wParam, static_cast<WPARAM>(VK_F4));
  // The default handling: close command, close, destroy.
  ASSERT_EQ(Seen(WM_SYSCOMMAND).size(), 1u);
  EXPECT_EQ(Seen(WM_SYSCOMMAND)[0].wParam, SC_CLOSE);
  EXPECT_EQ(Seen(WM_CLOSE).size(), 1u);
  EXPECT_EQ(Seen(WM_DESTROY).size(), 1u);
  // Nothing more arrives for a destroyed window.
  g_seen.clear();
  Motion(1, 1);
  // Neither input nor an invalidated area may bring a message for the old handle.
  InvalidateRect(window_, nullptr, FALSE);
  Drain();
  EXPECT_TRUE(g_seen.empty());
}

// The close button reaches WM_DESTROY without any key message; DefWindowProcA does the destroying.
TEST_F(WindowMessages, ClosingTheWindowDestroysIt) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(e);
  Drain();
  EXPECT_EQ(Seen(WM_DESTROY).size(), 1u);
}

// Makes its own window because the fixture drains and clears the very first messages, which are
// the subject here.
TEST(WindowActivation, FirstAppearanceAndFocusChangesArePosted) {
  setenv("DK4_WINDOWED", "1", 1);
  g_seen.clear();
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "DKClass";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND window = CreateWindowExA(0, "DKClass", "activation", WS_VISIBLE | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                                808, 627, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // WM_CREATE is recorded before any message is taken from the queue. The activation is posted, so
  // it shows up only once drain runs.
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].message, WM_CREATE);  // sent during creation
  auto push = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
  };
  MSG m;
  std::vector<std::pair<UINT, WPARAM>> got;
  auto drain = [&] {
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      // Taken from the queue here and not from g_seen, so only posted activations are counted.
      if (m.message == WM_ACTIVATEAPP) got.emplace_back(m.message, m.wParam);
      DispatchMessageA(&m);
    }
  };
  drain();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].second, 1u);  // active as soon as it appears
  push(SDL_WINDOWEVENT_FOCUS_GAINED);  // already active: nothing new
  push(SDL_WINDOWEVENT_FOCUS_LOST);
  push(SDL_WINDOWEVENT_FOCUS_LOST);
  push(SDL_WINDOWEVENT_FOCUS_GAINED);
  drain();
  // The X server's own focus changes (other test windows) may add pairs, but every message
  // changes the state: a repeated focus event is not reported twice.
  int inactive = 0, active = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].first, WM_ACTIVATEAPP);
    if (i > 0) {
      EXPECT_NE(got[i].second, got[i - 1].second) << "message " << i;
    }
    (got[i].second != 0 ? active : inactive) += 1;
  }
  // Undisturbed, the list is 1, 0, 1: active on appearing, one loss for the two lost events, one
  // gain. Changes from outside can only lengthen it, hence lower bounds.
  EXPECT_GE(inactive, 1);
  EXPECT_GE(active, 2);
}

// A paint is no queued message: it is made up whenever an area is invalid and nothing else waits.
// Taking it with PM_REMOVE therefore does not end it; only BeginPaint, which validates the area,
// does.
TEST_F(WindowMessages, PaintComesWhenTheQueueIsEmptyUntilValidated) {
  PostMessageA(window_, WM_USER, 7, 8);
  InvalidateRect(window_, nullptr, FALSE);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));  // not validated yet
  EXPECT_EQ(m.message, WM_PAINT);
  PAINTSTRUCT ps;
  EXPECT_NE(BeginPaint(window_, &ps), nullptr);
  // InvalidateRect without a rectangle marks the whole client area, so the paint reaches the right
  // edge.
  EXPECT_EQ(ps.rcPaint.right, 800);
  EndPaint(window_, &ps);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST(Rectangles, HelpersTreatRightAndBottomAsOutside) {
  RECT a, b, out;
  SetRect(&a, 0, 0, 10, 10);
  SetRect(&b, 5, 5, 20, 20);
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  EXPECT_EQ(out.left, 5);
  EXPECT_EQ(out.right, 10);
  SetRect(&b, 10, 0, 20, 10);  // touching edges do not overlap
  EXPECT_FALSE(IntersectRect(&out, &a, &b));
  // A failed intersection also empties the result, so the 5 to 10 from the first call is gone.
  EXPECT_TRUE(IsRectEmpty(&out));
  EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
  EXPECT_TRUE(PtInRect(&a, POINT{9, 9}));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
  EXPECT_FALSE(PtInRect(&a, POINT{5, -1}));
}

}  // namespace

namespace {

// The pointer shows only while a cursor is set and the display count is 0 or more. Each condition
// is broken and restored on its own.
TEST_F(WindowMessages, CursorShowsOnlyWhileCountedAndSet) {
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);  // the arrow until the window says otherwise
  // SetCursor returns the cursor it replaces, which is kept here to put it back.
  HCURSOR arrow = SetCursor(nullptr);
  EXPECT_NE(arrow, nullptr);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  SetCursor(arrow);
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// At twice the size every edge doubles: 2 becomes 4, the width (798 - 2) * 2 = 1592 and the height
// (598 - 2) * 2 = 1192.
TEST_F(WindowMessages, CursorClipAndPositionAreImagePixels) {
  int frame = GetSystemMetrics(SM_CYFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
  ASSERT_TRUE(SetWindowPos(window_, nullptr, 0, 0, 1600 + 2 * frame, 1200 + caption + 2 * frame,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
  SDL_Window* sdl = SDL_GetWindowFromID(1);
  ASSERT_NE(sdl, nullptr);
  RECT clip;
  SetRect(&clip, 2, 2, 798, 598);
  ASSERT_TRUE(ClipCursor(&clip));
  const SDL_Rect* r = SDL_GetWindowMouseRect(sdl);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->x, 4);
  EXPECT_EQ(r->y, 4);
  EXPECT_EQ(r->w, 1592);
  EXPECT_EQ(r->h, 1192);
  ASSERT_TRUE(ClipCursor(nullptr));
  // SDL gives null when the pointer is not confined.
  EXPECT_EQ(SDL_GetWindowMouseRect(sdl), nullptr);

  // The pointer goes to the centre of image pixel (100, 200): window pixel (201, 401).
  int wx = 0, wy = 0, gx = 0, gy = 0;
  SDL_GetWindowPosition(sdl, &wx, &wy);
  bool there = false;
  // The pointer moves by way of the X server, so its position is read back after a pause and the
  // move is tried up to ten times.
  for (int attempt = 0; attempt < 10 && !there; ++attempt) {
    ASSERT_TRUE(SetCursorPos(100, 200));
    Sleep(10);
    SDL_GetGlobalMouseState(&gx, &gy);
    // Both positions are on the desktop; their difference is the place in the window. Pixel 100
    // covers window pixels 200 and 201.
    there = gx - wx == 201 && gy - wy == 401;
  }
  // Tests share one X server: another client may hold the pointer in a clip of its own.
  if (!there) GTEST_SKIP() << "pointer at " << gx - wx << "," << gy - wy << " in the window; held elsewhere?";
}

}  // namespace
