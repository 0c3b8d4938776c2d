// The message box: its text on standard error always, and a box on the display when there is one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "host/win32/message_box.h"
#include "host/win32/threads.h"
#include "support/program_run.h"
#include "support/x_windows.h"

namespace {

MSGBOXPARAMSA Params(const char* text, const char* caption) {
  MSGBOXPARAMSA p{};
  p.cbSize = sizeof p;
  p.lpszText = text;
  p.lpszCaption = caption;
  p.dwStyle = MB_OK | MB_TASKMODAL;
  return p;
}

DWORD WINAPI ShowBox(LPVOID params) {
  return static_cast<DWORD>(MessageBoxIndirectA(static_cast<const MSGBOXPARAMSA*>(params)));
}

}  // namespace

TEST(MessageBox, WithoutADisplayTheTextGoesToStandardErrorOnly) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  struct Case {
    const char* text;
    const char* caption;
    const char* printed;
  } cases[] = {
      {"Already running", "Error", "Error: Already running\n"},
      {"no caption", nullptr, "Error: no caption\n"},
      // Windows-1251 texts come out as UTF-8.
      {"\xCE\xF8\xE8\xE1\xEA\xE0", "\xC4\xE5\xEA\xEA\xE5\xEB", "Деккел: Ошибка\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    const MSGBOXPARAMSA p = Params(c.text, c.caption);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxIndirectA(&p), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
  }
  MSGBOXPARAMSA wrong = Params("x", "y");
  wrong.cbSize = 8;
  EXPECT_EQ(MessageBoxIndirectA(&wrong), 0);
  EXPECT_EQ(MessageBoxIndirectA(nullptr), 0);
}

TEST(MessageBox, OnTheDisplayTheBoxStaysUntilItIsClosed) {
  if (!HaveXTools()) GTEST_SKIP() << "needs an X display, xwininfo and xdotool";
  const std::string caption = "dk4-box-" + std::to_string(::getpid());
  const MSGBOXPARAMSA p = Params("Close me", caption.c_str());
  HANDLE thread = CreateThread(nullptr, 0, ShowBox, const_cast<MSGBOXPARAMSA*>(&p), 0, nullptr);
  ASSERT_NE(thread, nullptr);
  const std::string box = WaitForXWindow(caption, 10);
  ASSERT_NE(box, "");
  EXPECT_EQ(WaitForSingleObject(thread, 200), WAIT_TIMEOUT);  // the box waits for the player
  EXPECT_TRUE(SendXKey(box, "Return"));
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, static_cast<DWORD>(IDOK));
  CloseHandle(thread);
}

// On a display without core fonts SDL cannot draw its box: the text is on standard error and the
// call returns as if the box had been closed.
TEST(MessageBox, WhereTheBoxCannotBeShownItCountsAsClosed) {
  PrivateDisplay display({"-fp", "built-ins"});
  ASSERT_TRUE(display.ok()) << "no Xvfb";
  // Nor zenity, which SDL tries first and which needs no core fonts.
  ::setenv("PATH", "/nonexistent", 1);
  const MSGBOXPARAMSA p = Params("Nothing to draw with", "dk4-nofonts");
  testing::internal::CaptureStderr();
  HANDLE thread = CreateThread(nullptr, 0, ShowBox, const_cast<MSGBOXPARAMSA*>(&p), 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0) << "the call waits for a box nobody sees";
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, static_cast<DWORD>(IDOK));
  CloseHandle(thread);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "dk4-nofonts: Nothing to draw with\n");
}
