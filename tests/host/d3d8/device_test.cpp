// The device itself: clearing, presenting and reading back, the adapter's answers, losing and
// resetting the device.
#include <gtest/gtest.h>

#include <SDL.h>

#include "host/d3d8/d3d8_testing.h"
#include "support/d3d8_device.h"

namespace {

// Gives each test a fresh device from OpenTestDevice. `device_` is only a shorthand for the
// pointer inside `t_`, which CloseTestDevice disposes of, so tests release the resources they
// create but not the device.
class Device : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(OpenTestDevice(&t_, &why)) << why;
    device_ = t_.device;
  }
  void TearDown() override { CloseTestDevice(&t_); }

  // Clears the whole target and the depth buffer and runs an empty scene, but leaves Present to
  // the caller. That lets a test put a new colour in the back buffer while the front one keeps the
  // old.
  void Frame(D3DCOLOR color) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  TestDevice t_;
  IDirect3DDevice8* device_ = nullptr;
};

TEST_F(Device, PresentedClearReadsBackThroughTheFrontBuffer) {
  // The alpha is 0 on purpose: the read-back below must show 0xFF there, which proves that it is
  // not simply passed through.
  Frame(D3DCOLOR_ARGB(0x00, 0x12, 0x80, 0xFE));
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  Frame(D3DCOLOR_XRGB(0, 0, 0));  // the next frame in the back buffer does not change the front one

  IDirect3DSurface8* shot = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(800, 600, D3DFMT_A8R8G8B8, &shot), D3D_OK);
  ASSERT_EQ(device_->GetFrontBuffer(shot), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(shot->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (int y : {0, 299, 599})
    for (int x : {0, 400, 799}) {
      // Pitch counts bytes, so the step to row y is made on a BYTE pointer before the cast to
      // 32-bit pixels.
      auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch);
      EXPECT_EQ(row[x], 0xFF1280FEu) << x << "," << y;  // opaque: the front buffer has no alpha
    }
  shot->UnlockRect();
  shot->Release();
  // The second Frame was never presented, so it does not count.
  EXPECT_EQ(d3d8test::PresentCount(device_), 1);
}

TEST_F(Device, EachPresentReplacesTheFrontImage) {
  // The two targets take turns; whichever was presented last is the one read back.
  IDirect3DSurface8* shot = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(800, 600, D3DFMT_A8R8G8B8, &shot), D3D_OK);
  // Three rounds on two targets bring the first target round again, so a stale image in a reused
  // target would show up.
  for (D3DCOLOR colour : {0xFF102030u, 0xFF405060u, 0xFF708090u}) {
    Frame(colour);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // A different colour goes into the back buffer before reading, so a read from the wrong target
    // would give 0x010203.
    Frame(D3DCOLOR_XRGB(1, 2, 3));
    ASSERT_EQ(device_->GetFrontBuffer(shot), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(shot->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // With 800 pixels to a row, index 60010 is row 75, column 10; the clear made the whole image
    // one colour.
    EXPECT_EQ(static_cast<const std::uint32_t*>(lr.pBits)[300 * 200 + 10], colour);
    shot->UnlockRect();
    EXPECT_EQ(d3d8test::ReadPresentedImage(device_).At(700, 500), colour);
    EXPECT_EQ(d3d8test::ReadBackBuffer(device_).At(700, 500) & 0xFFFFFF, 0x010203u);
  }
  shot->Release();
}

TEST_F(Device, APresentedFrameReadsBackWholeUnderAnotherWindow) {
  // The window shows the frame as it was drawn into it; another window over it (as the windows
  // of tests running side by side on one display) does not come into the image read back.
  Frame(D3DCOLOR_XRGB(0x20, 0x40, 0x60));
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // At 1024 x 768 from the corner, the cover is larger than the 800 x 600 frame.
  SDL_Window* cover = SDL_CreateWindow("cover", 0, 0, 1024, 768, SDL_WINDOW_SHOWN);
  ASSERT_NE(cover, nullptr);
  SDL_Surface* surface = SDL_GetWindowSurface(cover);
  ASSERT_NE(surface, nullptr);
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 0));
  SDL_UpdateWindowSurface(cover);
  SDL_RaiseWindow(cover);
  SDL_PumpEvents();
  // Gives the display time to put the cover up before the image is read.
  SDL_Delay(100);
  // Read while the cover still exists; the cover is then destroyed ahead of the assertions, so a
  // failing one does not leave it on the display.
  const d3d8test::Image shown = d3d8test::ReadPresentedImage(device_);
  SDL_DestroyWindow(cover);
  ASSERT_EQ(shown.width, 800);
  for (int y : {0, 300, 599})
    for (int x : {0, 400, 799}) EXPECT_EQ(shown.At(x, y), 0xFF204060u) << x << "," << y;
}

TEST_F(Device, GetFrontBufferWantsAScreenSizedArgbSurface) {
  struct Case {
    // Each case breaks one condition: the format lacks alpha, the width is one pixel short, or the
    // height is too small.
    UINT w, h;
    D3DFORMAT f;
  } bad[] = {{800, 600, D3DFMT_X8R8G8B8}, {799, 600, D3DFMT_A8R8G8B8}, {800, 10, D3DFMT_A8R8G8B8}};
  for (const Case& c : bad) {
    IDirect3DSurface8* s = nullptr;
    // Creating the surface succeeds, so the refusal comes from GetFrontBuffer itself.
    ASSERT_EQ(device_->CreateImageSurface(c.w, c.h, c.f, &s), D3D_OK);
    EXPECT_EQ(device_->GetFrontBuffer(s), D3DERR_INVALIDCALL);
    s->Release();
  }
  EXPECT_EQ(device_->GetFrontBuffer(nullptr), D3DERR_INVALIDCALL);
}

TEST_F(Device, ClearKeepsToItsRectangles) {
  // The right and bottom edges are exclusive: the rectangle covers columns 10 to 29 and rows 20 to
  // 24. The samples below sit just inside and just outside those edges.
  D3DRECT r{10, 20, 30, 25};
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->Clear(1, &r, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0), D3D_OK);
  d3d8test::Image img = d3d8test::ReadBackBuffer(device_);
  EXPECT_EQ(img.At(10, 20) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(img.At(29, 24) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(img.At(30, 24) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(img.At(29, 25) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(img.At(9, 20) & 0xFFFFFF, 0x0000FFu);
  // A clear that names no buffer at all is an invalid call.
  EXPECT_EQ(device_->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(Device, ScenesDoNotNestAndPresentWaitsForTheirEnd) {
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // The refused BeginScene and Present leave the first scene open, so a single EndScene closes it
  // and presenting works again.
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Walks the device through its states: working, lost, ready for a reset, and working again. While
// it is lost, Reset is refused too; only the "not reset" state accepts one, and a failed attempt
// stays in that state so that the caller can try again.
TEST_F(Device, LostDeviceWaitsForAResetThatMayFail) {
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  d3d8test::MakeDeviceLost(device_);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  Frame(D3DCOLOR_XRGB(1, 2, 3));  // drawing goes on while lost
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // A Present that fails is not counted.
  EXPECT_EQ(d3d8test::PresentCount(device_), 0);
  EXPECT_EQ(device_->Reset(&t_.params), D3DERR_DEVICELOST);  // too early

  d3d8test::MakeDeviceResettable(device_);
  // The next two resets fail, and the third goes through. ResetCount counts successes only, so it
  // is still 0 after both failures.
  d3d8test::FailNextResets(device_, 2);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_TRUE(FAILED(device_->Reset(&t_.params)));
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_TRUE(FAILED(device_->Reset(&t_.params)));
  EXPECT_EQ(d3d8test::ResetCount(device_), 0);

  // Lighting is on by default; turning it off first makes the return to the default visible after
  // the reset.
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  ASSERT_EQ(device_->Reset(&t_.params), D3D_OK);
  EXPECT_EQ(d3d8test::ResetCount(device_), 1);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  DWORD lighting = 0;
  device_->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));  // a reset device starts from the default states
  Frame(D3DCOLOR_XRGB(0, 0, 0));
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(Device, ResetRefusesWhileDefaultPoolResourcesLive) {
  IDirect3DVertexBuffer8* dynamic = nullptr;
  IDirect3DVertexBuffer8* system = nullptr;
  IDirect3DTexture8* managed = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(96, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &dynamic), D3D_OK);
  // Dynamic as well, but in system memory: the pool decides what blocks a reset, not the usage
  // flag.
  ASSERT_EQ(device_->CreateVertexBuffer(96, D3DUSAGE_DYNAMIC, 0, D3DPOOL_SYSTEMMEM, &system), D3D_OK);
  ASSERT_EQ(device_->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
  d3d8test::MakeDeviceResettable(device_);
  EXPECT_EQ(device_->Reset(&t_.params), D3DERR_INVALIDCALL);
  // The refused reset changes nothing, so releasing the one default-pool buffer is enough for the
  // next try to succeed.
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  dynamic->Release();
  EXPECT_EQ(device_->Reset(&t_.params), D3D_OK);
  EXPECT_EQ(d3d8test::LiveResourceCount(device_), 2);  // system-memory and managed ones survive
  system->Release();
  managed->Release();
  EXPECT_EQ(d3d8test::LiveResourceCount(device_), 0);
}

// The texture is filled once, before the first draw, and never locked again. Its colour after the
// reset must therefore come from the copy that the managed pool keeps, not from a new upload by
// the test.
TEST_F(Device, ManagedTexturesStillDrawAfterAResetToAnotherSize) {
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
  *static_cast<DWORD*>(lr.pBits) = 0x00336699;
  tex->UnlockRect(0);
  struct V {
    float x, y, z, rhw, u, v;
  } quad[4] = {{-0.5f, 9.5f, 0, 1, 0, 1}, {-0.5f, -0.5f, 0, 1, 0, 0}, {9.5f, 9.5f, 0, 1, 1, 1}, {9.5f, -0.5f, 0, 1, 1, 0}};
  auto draw = [&] {
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetTexture(0, tex);
    device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX1);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
    // Unbound after each draw, so the second call has to bind the texture again on the reset
    // device.
    device_->SetTexture(0, nullptr);
    device_->EndScene();
  };
  draw();  // uploaded once before the reset
  D3DPRESENT_PARAMETERS p = t_.params;
  p.BackBufferWidth = 640;
  p.BackBufferHeight = 480;
  d3d8test::MakeDeviceResettable(device_);
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  D3DVIEWPORT8 vp;
  device_->GetViewport(&vp);
  // The reset also sets the viewport to the new back buffer size, without a SetViewport call.
  EXPECT_EQ(vp.Width, 640u);
  draw();
  d3d8test::Image img = d3d8test::ReadBackBuffer(device_);
  EXPECT_EQ(img.width, 640);
  // (5, 5) lies inside the ten-pixel quad. The mask drops the alpha byte, which these formats
  // leave unused.
  EXPECT_EQ(img.At(5, 5) & 0xFFFFFF, 0x336699u);
  tex->Release();
}

TEST_F(Device, BackBufferCountsOnTheDevice) {
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(back->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 800u);
  EXPECT_EQ(desc.Height, 600u);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  D3DLOCKED_RECT lr;
  EXPECT_EQ(back->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);  // not lockable
  back->Release();
  // An index beyond the back buffers that exist is refused.
  EXPECT_EQ(device_->GetBackBuffer(2, D3DBACKBUFFER_TYPE_MONO, &back), D3DERR_INVALIDCALL);
}

TEST_F(Device, ImageSurfacesLockRectanglesByPitch) {
  IDirect3DSurface8* s = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(10, 4, D3DFMT_R5G6B5, &s), D3D_OK);
  D3DSURFACE_DESC desc;
  s->GetDesc(&desc);
  EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  D3DLOCKED_RECT whole, part;
  ASSERT_EQ(s->LockRect(&whole, nullptr, 0), D3D_OK);
  // Ten pixels of two bytes each make 20 bytes a row.
  EXPECT_EQ(whole.Pitch, 20);
  // The refused second lock leaves the first one in force, so one UnlockRect is enough.
  EXPECT_EQ(s->LockRect(&part, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  s->UnlockRect();
  RECT r{2, 1, 5, 3};
  ASSERT_EQ(s->LockRect(&part, &r, 0), D3D_OK);
  // The pointer of a partial lock starts at the rectangle's corner: row 1 and column 2 give 20 + 4
  // = 24 bytes. Comparing with the earlier lock also shows that the pixels stay at the same
  // address between locks.
  EXPECT_EQ(static_cast<BYTE*>(part.pBits) - static_cast<BYTE*>(whole.pBits), 1 * 20 + 2 * 2);
  s->UnlockRect();
  // The right edge, 11, passes the width of 10. The failed lock leaves the surface unlocked, so
  // the UnlockRect after it is refused as well.
  RECT outside{8, 0, 11, 1};
  EXPECT_EQ(s->LockRect(&part, &outside, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(s->UnlockRect(), D3DERR_INVALIDCALL);
  s->Release();
  EXPECT_EQ(device_->CreateImageSurface(0, 4, D3DFMT_R5G6B5, &s), D3DERR_INVALIDCALL);
}

TEST(Adapter, InjectedModesFormatsAndFailures) {
  // The setup is a local copy; changing its fields has no effect until SetAdapter is called with
  // it.
  d3d8test::AdapterSetup setup = d3d8test::DefaultAdapter();
  setup.modes = {{640, 480, 60, D3DFMT_R5G6B5}, {800, 600, 75, D3DFMT_R5G6B5}};
  setup.depthFormats = {D3DFMT_D32, D3DFMT_D16};
  setup.caps.MaxTextureWidth = 512;
  d3d8test::SetAdapter(setup);
  // A version other than D3D_SDK_VERSION yields no object.
  EXPECT_EQ(Direct3DCreate8(219), nullptr);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  ASSERT_EQ(d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT), 2u);
  D3DDISPLAYMODE mode;
  ASSERT_EQ(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, 1, &mode), D3D_OK);
  EXPECT_EQ(mode.Width, 800u);
  EXPECT_EQ(mode.RefreshRate, 75u);
  // Modes are indexed from 0, so 2 is one past the last of the two.
  EXPECT_EQ(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, 2, &mode), D3DERR_INVALIDCALL);
  // Accepted because D3DFMT_D32 is in the depthFormats list given above.
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32),
            D3D_OK);
  D3DCAPS8 caps;
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.MaxTextureWidth, 512u);

  setup = d3d8test::DefaultAdapter();
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32),
            D3D_OK);  // the old setup holds until SetAdapter
  setup.displayModeResult = D3DERR_NOTAVAILABLE;
  setup.createDeviceResult = D3DERR_OUTOFVIDEOMEMORY;
  // The new setup reaches the existing `d3d` object too: the same question that was answered with
  // D3D_OK just before now fails.
  d3d8test::SetAdapter(setup);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32),
            D3DERR_NOTAVAILABLE);  // the default adapter has no 32-bit depth
  EXPECT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3DERR_NOTAVAILABLE);
  D3DPRESENT_PARAMETERS p{};
  // Starts as a non-null dummy to show that a failing CreateDevice writes null to the output
  // pointer.
  IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(device, nullptr);
  d3d->Release();

  // From here even creating the Direct3D object fails.
  setup.failCreate = true;
  d3d8test::SetAdapter(setup);
  EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
}

// With a null window the device still clears, presents and reads back; the size comes from the
// present parameters, as there is no window to take it from.
TEST(Adapter, DeviceWithoutAWindowDrawsOffscreen) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 800;
  p.BackBufferHeight = 600;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.EnableAutoDepthStencil = TRUE;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(9, 8, 7), 1.0f, 0), D3D_OK);
  EXPECT_EQ(d3d8test::ReadBackBuffer(device).At(5, 5) & 0xFFFFFF, 0x090807u);
  // Nothing shows the hidden window: the presented image stays in the device's own targets.
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Changes the back buffer without presenting it, so the read below shows that the presented
  // image is kept apart from later drawing.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(1, 1, 1), 1.0f, 0), D3D_OK);
  EXPECT_EQ(d3d8test::ReadPresentedImage(device).At(5, 5), 0xFF090807u);
  device->Release();
  d3d->Release();
}

}  // namespace
