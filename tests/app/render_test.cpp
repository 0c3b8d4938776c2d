// The paint message: what one frame draws, in which order, and what reaches the screen.
#include <gtest/gtest.h>

#include "app/device.h"
#include "app/render.h"
#include "app/window.h"
#include "recorders.h"
#include "support/app_window.h"

namespace {

using Paint = GameWindowTest;

// Every pixel of the last presented frame is opaque black.
void ExpectFrontBufferOpaqueBlack() {
  // The surface receives a copy of the front buffer, so the check sees what was presented. A
  // failed ASSERT leaves only this helper, not the calling test.
  IDirect3DSurface8* surface = nullptr;
  ASSERT_TRUE(SUCCEEDED(TheDevice->CreateImageSurface(800, 600, D3DFMT_A8R8G8B8, &surface)));
  ASSERT_TRUE(SUCCEEDED(TheDevice->GetFrontBuffer(surface)));
  D3DLOCKED_RECT locked{};
  ASSERT_TRUE(SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)));
  int wrong = 0;
  for (int y = 0; y < 600; ++y) {
    // Rows are Pitch bytes apart, which may be more than the 3200 bytes of 800 pixels.
    const auto* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
    // The comparison includes alpha, so a transparent black pixel, 0x00000000, counts as wrong.
    for (int x = 0; x < 800; ++x) wrong += row[x] != 0xFF000000u;
  }
  surface->UnlockRect();
  surface->Release();
  EXPECT_EQ(wrong, 0);
}

TEST_F(Paint, DrawsTheOverlayThenTheOpenMenuAndPresentsBlack) {
  CallLog log;
  RecordingInterface overlay(log);
  RecordingPauseMenu menu(log);
  EXPECT_EQ(WindowProc(MainWindow, WM_PAINT, 0, 0), 0);
  menu.active = 1;
  WindowProc(MainWindow, WM_PAINT, 0, 0);
  // The first paint, with the menu inactive, logs one "I.Draw"; the second adds "I.Draw" and
  // "P.Draw".
  EXPECT_EQ(log, (CallLog{"I.Draw", "I.Draw", "P.Draw"}));
  ExpectFrontBufferOpaqueBlack();
}

TEST_F(Paint, WithNothingToDrawTheFrameIsOpaqueBlack) {
  WindowProc(MainWindow, WM_PAINT, 0, 0);
  ExpectFrontBufferOpaqueBlack();
}

}  // namespace
