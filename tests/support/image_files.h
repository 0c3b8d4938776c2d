// Picture files for tests: a temporary folder, whole-file reads and writes, and ImageMagick's
// convert as the independent encoder and decoder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it.
class ImageTempDir {
 public:
  ImageTempDir();
  ~ImageTempDir();
  ImageTempDir(const ImageTempDir&) = delete;
  ImageTempDir& operator=(const ImageTempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Runs ImageMagick's convert with the given arguments (shell words); true on exit status 0.
bool RunConvert(const std::string& args);

// A test picture as R, G, B, A bytes, row by row from the top.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint32_t Argb(int x, int y) const;  // 0xAARRGGBB
};

// Odd-sized, with runs of equal pixels in its top rows (for run-length coders), gradients below
// and an alpha that varies across the picture.
RgbaPicture MakeTestPicture(int width, int height);
// Writes the picture as raw RGBA bytes that convert reads with "-size WxH -depth 8 rgba:FILE".
void WriteRawRgba(const std::string& path, const RgbaPicture& picture);
// Reads any picture file back through convert as RGBA; empty on failure.
RgbaPicture ReadWithConvert(const std::string& path);
