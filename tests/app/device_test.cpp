// Device creation from what the adapter offers, and surviving a lost device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/device.h"
#include "app/main_loop.h"
#include "app/win_main.h"
#include "app/window.h"
#include "host/d3d8/d3d8_testing.h"
#include "host/granny/clock_testing.h"
#include "recorders.h"
#include "support/app_window.h"
#include "support/data_files.h"
#include "support/user_folders.h"

namespace {

// Checks how the Direct3D device is created from what a simulated adapter offers, and how the main
// loop lives through its loss. The creation tests describe an adapter where they need a special
// one, call CreateD3D and compare the global present parameters and pointers. The LostDevice tests
// run the loop one iteration at a time and steer the device between iterations. They judge the
// result by IsDeviceLost, the count of resets and the calls a recording interface has logged.
D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format) { return {width, height, 60, format}; }

// The modes and depth formats are what the adapter offers; the last two fields are the formats
// CreateD3D must then choose.
struct FormatCase {
  const char* name;
  std::vector<D3DDISPLAYMODE> modes;
  std::vector<D3DFORMAT> depthFormats;
  D3DFORMAT backBuffer;
  D3DFORMAT depth;
};

// The rows pin down the choice. Only modes of exactly 800 x 600 count, and there 32 bits win over
// 16 even when listed later. In the second row 800 x 601 is a near miss, so the 16-bit format is
// expected. Without a matching mode the back buffer is A8R8G8B8. The depth is D32 if offered and
// otherwise D16, even when only D24 formats stand beside it or nothing is offered at all.
const FormatCase kFormatCases[] = {
    {"32 and 16 bits at 800 x 600", {Mode(800, 600, D3DFMT_R5G6B5), Mode(800, 600, D3DFMT_X8R8G8B8)},
     {D3DFMT_D16, D3DFMT_D32}, D3DFMT_X8R8G8B8, D3DFMT_D32},
    {"16 bits at 800 x 600, 32 elsewhere",
     {Mode(640, 480, D3DFMT_X8R8G8B8), Mode(800, 600, D3DFMT_R5G6B5), Mode(1024, 768, D3DFMT_X8R8G8B8),
      Mode(800, 601, D3DFMT_X8R8G8B8)},
     {D3DFMT_D32}, D3DFMT_R5G6B5, D3DFMT_D32},
    {"no 800 x 600 mode", {Mode(640, 480, D3DFMT_R5G6B5), Mode(1024, 768, D3DFMT_X8R8G8B8)}, {D3DFMT_D16, D3DFMT_D32},
     D3DFMT_A8R8G8B8, D3DFMT_D32},
    {"no modes at all", {}, {D3DFMT_D16}, D3DFMT_A8R8G8B8, D3DFMT_D16},
    {"no 32-bit depth", {Mode(800, 600, D3DFMT_X8R8G8B8)}, {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8}, D3DFMT_X8R8G8B8,
     D3DFMT_D16},
    {"no depth format at all", {Mode(800, 600, D3DFMT_X1R5G5B5), Mode(800, 600, D3DFMT_R5G6B5)}, {},
     D3DFMT_R5G6B5, D3DFMT_D16},
};

// GoogleTest finds this by the argument's type and prints the case's name instead of its raw
// bytes.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class CreateDevice : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CreateDevice, ChoosesTheBackBufferAndDepthFormats) {
  const FormatCase& c = GetParam();
  d3d8test::AdapterSetup adapter = d3d8test::DefaultAdapter();
  adapter.modes = c.modes;
  adapter.depthFormats = c.depthFormats;
  // Has to be set before CreateD3D, which chooses from these lists.
  d3d8test::SetAdapter(adapter);
  ASSERT_NE(OpenGameWindow(), nullptr);
  ASSERT_EQ(CreateD3D(MainWindow), 1);
  EXPECT_EQ(BackBufferFormat, c.backBuffer);
  EXPECT_EQ(PresentParameters.BackBufferFormat, c.backBuffer);
  EXPECT_EQ(PresentParameters.AutoDepthStencilFormat, c.depth);
  ReleaseD3D();
}

INSTANTIATE_TEST_SUITE_P(Adapters, CreateDevice, ::testing::ValuesIn(kFormatCases), [](const auto& info) {
  std::string name;
  // Test names may not contain spaces or punctuation, so "no 32-bit depth" becomes
  // "no_32_bit_depth". Names must stay distinct after this change. The cast is needed because
  // isalnum is undefined for negative characters.
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

TEST(CreateD3D, FillsThePresentParametersForAFullScreenFlipChain) {
  ASSERT_NE(OpenGameWindow(), nullptr);
  ASSERT_EQ(CreateD3D(MainWindow), 1);
  ASSERT_NE(TheDirect3D, nullptr);
  ASSERT_NE(TheDevice, nullptr);
  EXPECT_EQ(PresentParameters.BackBufferWidth, 800u);
  EXPECT_EQ(PresentParameters.BackBufferHeight, 600u);
  EXPECT_EQ(PresentParameters.BackBufferCount, 2u);
  EXPECT_EQ(PresentParameters.MultiSampleType, D3DMULTISAMPLE_NONE);
  EXPECT_EQ(PresentParameters.SwapEffect, D3DSWAPEFFECT_FLIP);
  EXPECT_EQ(PresentParameters.hDeviceWindow, MainWindow);
  EXPECT_EQ(PresentParameters.Windowed, FALSE);
  EXPECT_EQ(PresentParameters.EnableAutoDepthStencil, TRUE);
  EXPECT_EQ(PresentParameters.Flags, 0u);
  // Zero leaves the refresh rate to the adapter's default.
  EXPECT_EQ(PresentParameters.FullScreen_RefreshRateInHz, 0u);
  EXPECT_EQ(PresentParameters.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
  ReleaseD3D();
  EXPECT_EQ(TheDevice, nullptr);
  EXPECT_EQ(TheDirect3D, nullptr);
}

TEST(CreateD3D, FailsWhenTheAdapterDoes) {
  struct Failure {
    bool failCreate;
    HRESULT displayMode;
    HRESULT createDevice;
  };
  // Each row breaks one step: making the Direct3D object, asking for the display mode, or creating
  // the device. The last step is tried with several error codes, so that no single one is treated
  // as special.
  const Failure failures[] = {{true, D3D_OK, D3D_OK},
                              {false, D3DERR_NOTAVAILABLE, D3D_OK},
                              {false, D3D_OK, D3DERR_OUTOFVIDEOMEMORY},
                              {false, D3D_OK, D3DERR_NOTAVAILABLE},
                              {false, D3D_OK, D3DERR_INVALIDCALL},
                              {false, D3D_OK, E_FAIL}};
  ASSERT_NE(OpenGameWindow(), nullptr);
  for (const Failure& f : failures) {
    // Starts from the default adapter each time, so one row's failure does not carry over to the
    // next.
    d3d8test::AdapterSetup adapter = d3d8test::DefaultAdapter();
    adapter.failCreate = f.failCreate;
    adapter.displayModeResult = f.displayMode;
    adapter.createDeviceResult = f.createDevice;
    d3d8test::SetAdapter(adapter);
    EXPECT_EQ(CreateD3D(MainWindow), 0);
    EXPECT_EQ(TheDevice, nullptr);
    // Called after a failed creation too, so it has to cope with a null device.
    ReleaseD3D();
  }
}

// A run whose device cannot be made ends with a failing status and says why.
TEST(WinMain, ADeviceThatCannotBeMadeEndsTheRunWithAFailingStatus) {
  ScopedUserFolders folders;  // the running-copy lock
  ScopedDataDir dir;
  // SDL's offscreen driver lets the window open on a machine without a display.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  d3d8test::AdapterSetup adapter = d3d8test::DefaultAdapter();
  adapter.failCreate = true;
  d3d8test::SetAdapter(adapter);
  // WinMain takes a pointer to writable characters, so a string literal would not do.
  char commandLine[] = "";
  testing::internal::CaptureStderr();
  EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, 1), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "DirectX failed to initialize.\n");
  EXPECT_EQ(TheDevice, nullptr);
}

// A device lost while the game runs: frames go on, a reset is tried each frame once the device
// can be reset, with the device-dependent resources released before every try.
class LostDevice : public GameWindowTest {
 protected:
  void SetUp() override {
    GameWindowTest::SetUp();
    // Marks the game as active. An inactive game does not try to reset its device, so the recovery
    // test would never get past the loss.
    WindowProc(MainWindow, WM_ACTIVATEAPP, TRUE, 0);
  }
  void Frame() {
    // The clock is moved by hand, so the tests do not depend on real time.
    GrannyTestAdvanceClock(0.02);
    RunLoopIteration();
  }
};

// A resize may bring a second paint into the same iteration: paints in a row count as one.
CallLog Frames(CallLog log) {
  // Only neighbouring "I.Draw" entries merge: Update, Draw, Draw becomes Update, Draw. Other
  // repeated calls stay, so a doubled reset attempt would still show.
  log.erase(std::unique(log.begin(), log.end(),
                        [](const std::string& a, const std::string& b) { return a == "I.Draw" && b == a; }),
            log.end());
  return log;
}

TEST_F(LostDevice, KeepsPresentingAndRetriesTheResetUntilItSucceeds) {
  // Declared before the overlay that writes into it, so that it is destroyed after it.
  CallLog log;
  RecordingInterface overlay(log);
  Frame();
  EXPECT_EQ(IsDeviceLost, 0);

  d3d8test::MakeDeviceLost(TheDevice);
  // The loss shows only when this frame is presented, after it was drawn. The log is therefore
  // cleared afterwards, and the next two frames are the first to start with the loss known.
  Frame();
  EXPECT_EQ(IsDeviceLost, 1) << "the present reported the loss";
  log.clear();
  Frame();
  Frame();
  EXPECT_EQ(log, (CallLog{"I.Update", "I.Draw", "I.Update", "I.Draw"})) << "no reset while the device is lost";

  // Shrinks the window so that the size check after the reset means something: the client area
  // must be back at 800 x 600.
  SetWindowPos(MainWindow, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  d3d8test::MakeDeviceResettable(TheDevice);
  // Two failures cover the next two frames, so the third attempt is the one that succeeds.
  d3d8test::FailNextResets(TheDevice, 2);
  log.clear();
  Frame();
  Frame();
  EXPECT_EQ(IsDeviceLost, 1);
  // Only successful resets are counted, so two failed attempts leave this at 0. The fonts released
  // in both frames show that the attempts were made.
  EXPECT_EQ(d3d8test::ResetCount(TheDevice), 0);
  EXPECT_EQ(Frames(log), (CallLog{"I.Update", "I.InvalidateFonts", "I.Draw", "I.Update", "I.InvalidateFonts", "I.Draw"}));

  log.clear();
  Frame();
  EXPECT_EQ(IsDeviceLost, 0);
  EXPECT_EQ(d3d8test::ResetCount(TheDevice), 1);
  // The fonts come back only after a successful reset, and before the same frame is drawn.
  EXPECT_EQ(Frames(log), (CallLog{"I.Update", "I.InvalidateFonts", "I.RestoreFonts", "I.Draw"}));
  RECT client;
  GetClientRect(MainWindow, &client);
  EXPECT_EQ(client.right - client.left, 800);
  EXPECT_EQ(client.bottom - client.top, 600);

  const int presented = d3d8test::PresentCount(TheDevice);
  log.clear();
  Frame();
  EXPECT_EQ(Frames(log), (CallLog{"I.Update", "I.Draw"}));
  EXPECT_GT(d3d8test::PresentCount(TheDevice), presented) << "frames show again after the reset";
}

TEST_F(LostDevice, IsNotResetWhileTheGameIsInactive) {
  CallLog log;
  RecordingInterface overlay(log);
  d3d8test::MakeDeviceLost(TheDevice);
  Frame();
  // The loss is noticed while the game is still active, and the device becomes resettable after
  // this. Inactivity is then the only thing holding the reset back.
  WindowProc(MainWindow, WM_ACTIVATEAPP, FALSE, 0);
  d3d8test::MakeDeviceResettable(TheDevice);
  Frame();
  Frame();
  EXPECT_EQ(IsDeviceLost, 1);
  EXPECT_EQ(d3d8test::ResetCount(TheDevice), 0);
  // Once the game is active again, a single frame is enough for the reset.
  WindowProc(MainWindow, WM_ACTIVATEAPP, TRUE, 0);
  Frame();
  EXPECT_EQ(IsDeviceLost, 0);
  EXPECT_EQ(d3d8test::ResetCount(TheDevice), 1);
}

}  // namespace
