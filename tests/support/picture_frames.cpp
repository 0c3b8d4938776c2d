/*
 * Gives a test a Direct3D device and a resource cache, turns pixel arrays into picture files
 * through ImageMagick, and reads presented frames back as packed colours. The constructor sets
 * TheDevice before it makes the cache, and the destructor deletes the cache before it closes the
 * device. Frame uses the device unchecked, so it needs a stage whose ok() is true.
 */
#include "support/picture_frames.h"

#include "app/device.h"
#include "platform/resource_cache.h"

PictureStage::PictureStage() {
  if (!OpenTestDevice(&test_, &why_)) return;
  device_ = test_.device;
  TheDevice = device_;
  new ResourceCache;
}

PictureStage::~PictureStage() {
  delete TheResourceCache;
  if (device_) {
    TheDevice = nullptr;
    CloseTestDevice(&test_);
  }
}

std::string PictureStage::WritePicture(const std::string& name, const RgbaPicture& picture,
                                       const std::string& options) {
  const std::string raw = dir_ / (name + ".rgba");
  WriteRawRgba(raw, picture);
  const std::string path = dir_ / name;
  const std::string size = std::to_string(picture.width) + "x" + std::to_string(picture.height);
  // Raw RGBA carries no header, so convert must be told the size and depth. A failed run returns
  // an empty path.
  if (!RunConvert("-size " + size + " -depth 8 rgba:'" + raw + "' " + options + " '" + path + "'")) return {};
  return path;
}

std::vector<std::uint32_t> PictureStage::Frame(const std::function<void()>& draw, D3DCOLOR background) {
  std::vector<std::uint32_t> pixels;
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
  device_->BeginScene();
  draw();
  device_->EndScene();
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  IDirect3DSurface8* shot = nullptr;
  if (FAILED(device_->CreateImageSurface(800, 600, D3DFMT_A8R8G8B8, &shot))) return pixels;
  D3DLOCKED_RECT locked;
  if (SUCCEEDED(device_->GetFrontBuffer(shot)) && SUCCEEDED(shot->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    pixels.resize(800 * 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        // Rows are stepped by Pitch, which may exceed 800 * 4 bytes.
        const BYTE* p = static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 4;
        pixels[y * 800 + x] = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
      }
    shot->UnlockRect();
  }
  shot->Release();
  return pixels;
}

RgbaPicture MakeOpaquePicture(int width, int height) {
  RgbaPicture pic{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &pic.rgba[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      // Blue keeps what red and green lose above 255: pixel (300, 260) gets red 44, green 4 and
      // blue 1 | 4 | 0x80 = 133. Colours stay distinct up to 1024 x 8192.
      p[2] = static_cast<std::uint8_t>(x >> 8 | (y >> 8) << 2 | 0x80);
      p[3] = 255;
    }
  return pic;
}
