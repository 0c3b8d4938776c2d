// The test hooks of the device.
#include "host/d3d8/d3d8_testing.h"
#include "host/d3d8/device_core.h"

namespace d3d8test {

// Gives tests direct access to the device core: they replace its capabilities, set its loss state
// and reset failures, read or clear its counters, and fetch images. Setters take effect by plain
// assignment, without any of the device's own checks.
void SetDeviceCaps(IDirect3DDevice8* device, const D3DCAPS8& caps) { device->core().caps = caps; }

void MakeDeviceLost(IDirect3DDevice8* device) { device->core().loss = LossState::Lost; }
void MakeDeviceResettable(IDirect3DDevice8* device) { device->core().loss = LossState::Resettable; }
void FailNextResets(IDirect3DDevice8* device, int count) { device->core().failResets = count; }
int ResetCount(IDirect3DDevice8* device) { return device->core().resets; }

int DrawCallCount(IDirect3DDevice8* device) { return device->core().drawCalls; }
void ResetDrawCallCount(IDirect3DDevice8* device) { device->core().drawCalls = 0; }
int PresentCount(IDirect3DDevice8* device) { return device->core().presents; }

Image ReadBackBuffer(IDirect3DDevice8* device) {
  DeviceCore& core = device->core();
  return Image{core.width, core.height, ReadFramebuffer(core, core.drawFbo)};
}

Image ReadPresentedImage(IDirect3DDevice8* device) {
  DeviceCore& core = device->core();
  // Before the first present there is no picture to read, so the result is an empty image; a
  // failed read, seen as an empty pixel list, gives the same.
  if (!core.presentedOnce) return Image{};
  std::vector<std::uint32_t> pixels = ReadPresented(core);
  if (pixels.empty()) return Image{};
  return Image{core.width, core.height, std::move(pixels)};
}

int LiveResourceCount(IDirect3DDevice8* device) { return static_cast<int>(device->core().resources.size()); }

}  // namespace d3d8test
