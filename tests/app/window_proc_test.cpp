// Where the window procedure sends each input message, with and without the pause menu up.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/window.h"
#include "recorders.h"

namespace {

// One message with the calls it must cause while the menu is inactive and while it is active. An
// empty log means that no receiver is called.
struct Route {
  const char* name;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  CallLog withoutMenu;
  CallLog withMenu;
};

// Keeps the 16-bit pattern of a negative number: -5 becomes 0xFFFB and -7 becomes 0xFFF9, which
// pack into the point 0xfff9fffb.
constexpr WORD Signed(int v) { return static_cast<WORD>(static_cast<std::int16_t>(v)); }

// The overlay gets x and y as separate signed numbers, the menu gets the packed point: 100 and 200
// arrive there as 0xc80064. An active menu takes key presses, the left button and the middle
// press, which reaches it as key 27 (Escape). Key releases, the right button and the wheel still
// go to the overlay.
const Route kRoutes[] = {
    {"key down", WM_KEYDOWN, 'A', 0x001E0001, {"I.KeyDown(65,0x1e0001)"}, {"P.KeyDown(65,0x1e0001)"}},
    {"key repeat", WM_KEYDOWN, VK_ESCAPE, 0x40010001, {"I.KeyDown(27,0x40010001)"}, {"P.KeyDown(27,0x40010001)"}},
    {"key up", WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001u), {"I.KeyUp(65)"}, {"I.KeyUp(65)"}},
    {"left press", WM_LBUTTONDOWN, 0x0009, MAKELPARAM(100, 200), {"I.LeftDown(9,100,200)"},
     {"P.MouseDown(9,0xc80064)"}},
    {"left press off the top left", WM_LBUTTONDOWN, 0x0001, MAKELPARAM(Signed(-5), Signed(-7)),
     {"I.LeftDown(1,-5,-7)"}, {"P.MouseDown(1,0xfff9fffb)"}},
    {"left release", WM_LBUTTONUP, 0, MAKELPARAM(799, 599), {"I.LeftUp(799,599)"}, {"P.MouseUp(0,0x257031f)"}},
    {"right press", WM_RBUTTONDOWN, 0x0002, MAKELPARAM(10, 20), {"I.RightDown(2)"}, {"I.RightDown(2)"}},
    {"right release", WM_RBUTTONUP, 0, MAKELPARAM(10, 20), {"I.RightUp"}, {"I.RightUp"}},
    {"middle press", WM_MBUTTONDOWN, 0x0010, MAKELPARAM(10, 20), {"I.MiddleDown"}, {"P.KeyDown(27,0)"}},
    {"middle release", WM_MBUTTONUP, 0, MAKELPARAM(10, 20), {}, {}},
    {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(10, 20), {"I.WheelUp"}, {"I.WheelUp"}},
    {"mouse move", WM_MOUSEMOVE, 0, MAKELPARAM(10, 20), {}, {}},
};

// The parameter tells whether the menu is active.
class WindowProcRouting : public ::testing::TestWithParam<bool> {};

TEST_P(WindowProcRouting, SendsEachInputMessageToItsReceiver) {
  const bool menuActive = GetParam();
  CallLog log;
  RecordingInterface overlay(log);
  RecordingPauseMenu menu(log);
  menu.active = menuActive;
  for (const Route& route : kRoutes) {
    // Each row is compared alone, so the calls of the previous one must go first.
    log.clear();
    EXPECT_EQ(WindowProc(MainWindow, route.message, route.wParam, route.lParam), 0) << route.name;
    EXPECT_EQ(log, menuActive ? route.withMenu : route.withoutMenu) << route.name;
  }
}

INSTANTIATE_TEST_SUITE_P(PauseMenu, WindowProcRouting, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Active" : "Inactive"; });

TEST(WindowProc, AnInactiveMenuTakesNothing) {
  CallLog log;
  RecordingInterface overlay(log);
  RecordingPauseMenu menu(log);
  // The menu exists here, but only its active flag diverts messages, so both reach the overlay.
  WindowProc(MainWindow, WM_MBUTTONDOWN, 0, 0);
  WindowProc(MainWindow, WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_EQ(log, (CallLog{"I.MiddleDown", "I.KeyDown(27,0x1)"}));
}

TEST(WindowProc, InputWithoutReceiversIsDropped) {
  // With neither overlay nor menu, each message must still be handled and return 0.
  for (const Route& route : kRoutes) EXPECT_EQ(WindowProc(MainWindow, route.message, route.wParam, route.lParam), 0);
  CallLog log;
  RecordingPauseMenu menu(log);  // a menu but no overlay: the overlay's messages go nowhere
  menu.active = 1;
  WindowProc(MainWindow, WM_RBUTTONDOWN, 2, 0);
  WindowProc(MainWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
  WindowProc(MainWindow, WM_MBUTTONDOWN, 0, 0);
  EXPECT_EQ(log, (CallLog{"P.KeyDown(27,0)"}));
}

// A notch is 120, so 240 gives two calls. Half notches differ by direction: 60 gives none, while
// -60 arrives as 65476 and gives one down.
TEST(WindowProc, WheelDeltasBecomeNotches) {
  struct Case {
    int delta;
    int ups;
    int downs;
  };
  // The high word is read unsigned, so half a notch down still counts as one.
  const Case cases[] = {{240, 2, 0}, {120, 1, 0}, {60, 0, 0}, {-60, 0, 1}, {-120, 0, 1}, {-240, 0, 2}, {-360, 0, 3}};
  for (const Case& c : cases) {
    CallLog log;
    RecordingInterface overlay(log);
    // The low word carries key flags; it is nonzero here to show that it does not disturb the
    // count.
    WindowProc(MainWindow, WM_MOUSEWHEEL, MAKEWPARAM(0x0008, Signed(c.delta)), MAKELPARAM(400, 300));
    EXPECT_EQ(std::count(log.begin(), log.end(), "I.WheelUp"), c.ups) << c.delta;
    EXPECT_EQ(std::count(log.begin(), log.end(), "I.WheelDown"), c.downs) << c.delta;
    // The total rules out calls other than the wheel's.
    EXPECT_EQ(log.size(), static_cast<size_t>(c.ups + c.downs)) << c.delta;
  }
}

TEST(WindowProc, MouseMovesSetTheSignedMousePosition) {
  // The position before the first mouse move, so none may have been handled earlier in the same
  // process.
  EXPECT_EQ(MouseX, 400.0f);
  EXPECT_EQ(MouseY, 300.0f);
  WindowProc(MainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(123, 456));
  EXPECT_EQ(MouseX, 123.0f);
  EXPECT_EQ(MouseY, 456.0f);
  // Read as unsigned, these would come out as 65533 and 32768; -32768 is the lowest value a
  // coordinate can hold.
  WindowProc(MainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(Signed(-3), Signed(-32768)));
  EXPECT_EQ(MouseX, -3.0f);
  EXPECT_EQ(MouseY, -32768.0f);
}

}  // namespace
