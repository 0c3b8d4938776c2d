/*
 * Produces small interface assets: a renamed font copy and single-colour TGA and BMP pictures. The
 * picture writers assemble header and pixels in one byte vector, low byte first, and write it in
 * one go, returning whether the stream was still good.
 */
#include "support/interface_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "dk4build/font_family.h"
#include "support/font_files.h"

bool WriteFontWithFamily(const std::string& path, const std::string& family) {
  std::error_code error;
  std::filesystem::copy_file(kSystemFontFile, path, std::filesystem::copy_options::overwrite_existing, error);
  // The rename is tried only once the copy has succeeded, as it works on the file at path.
  return !error && SetFontFamily(path, family);
}

bool WriteFlatTga(const std::string& path, int width, int height, std::uint32_t argb) {
  // The TGA header is 18 bytes; those left at zero mean no id text, no colour map and origin 0, 0.
  std::vector<std::uint8_t> bytes(18, 0);
  bytes[2] = 2;  // uncompressed true colour
  bytes[12] = static_cast<std::uint8_t>(width);
  bytes[13] = static_cast<std::uint8_t>(width >> 8);
  bytes[14] = static_cast<std::uint8_t>(height);
  bytes[15] = static_cast<std::uint8_t>(height >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;  // 8 alpha bits, top row first
  for (int i = 0; i < width * height; ++i) {
    // Pixels are stored blue, green, red, alpha, which is argb from its low byte up.
    bytes.push_back(static_cast<std::uint8_t>(argb));
    bytes.push_back(static_cast<std::uint8_t>(argb >> 8));
    bytes.push_back(static_cast<std::uint8_t>(argb >> 16));
    bytes.push_back(static_cast<std::uint8_t>(argb >> 24));
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

bool WriteFlatBmp(const std::string& path, int width, int height, std::uint32_t rgb) {
  // BMP rows are padded to a multiple of 4 bytes: width 3 needs 9 and gets 12.
  const int stride = (width * 3 + 3) & ~3;
  std::vector<std::uint8_t> bytes(54 + static_cast<std::size_t>(stride) * height, 0);
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, static_cast<std::uint32_t>(bytes.size()));
  // Pixels start at 54, after the 14-byte file header and the 40-byte info header whose size
  // follows.
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  // A positive height means rows run from the bottom up, which makes no difference in a flat
  // picture.
  put32(22, static_cast<std::uint32_t>(height));
  // One plane, then 24 bits per pixel; the compression field stays 0, for plain pixels.
  bytes[26] = 1;
  bytes[28] = 24;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* px = &bytes[54 + static_cast<std::size_t>(y) * stride + x * 3];
      px[0] = static_cast<std::uint8_t>(rgb);
      px[1] = static_cast<std::uint8_t>(rgb >> 8);
      px[2] = static_cast<std::uint8_t>(rgb >> 16);
    }
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}
