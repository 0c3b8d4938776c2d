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
  return !error && SetFontFamily(path, family);
}

bool WriteFlatTga(const std::string& path, int width, int height, std::uint32_t argb) {
  std::vector<std::uint8_t> bytes(18, 0);
  bytes[2] = 2;  // uncompressed true colour
  bytes[12] = static_cast<std::uint8_t>(width);
  bytes[13] = static_cast<std::uint8_t>(width >> 8);
  bytes[14] = static_cast<std::uint8_t>(height);
  bytes[15] = static_cast<std::uint8_t>(height >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;  // 8 alpha bits, top row first
  for (int i = 0; i < width * height; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(argb));
    bytes.push_back(static_cast<std::uint8_t>(argb >> 8));
    bytes.push_back(static_cast<std::uint8_t>(argb >> 16));
    bytes.push_back(static_cast<std::uint8_t>(argb >> 24));
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}
