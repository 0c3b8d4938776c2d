/*
 * Supplies picture tests with a temporary folder, a generated picture and a way back from any
 * encoded file to raw pixels. Encoding and decoding are done by ImageMagick in a shell, with files
 * passing the pixels between it and the test. RgbaPicture is the common form at both ends, so a
 * result can be compared with its source pixel by pixel.
 */
#include "support/image_files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

ImageTempDir::ImageTempDir() {
  static int counter = 0;
  std::random_device rd;
  path_ = fs::temp_directory_path() /
          ("dk4_img_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(rd()));
  fs::create_directories(path_);
}

ImageTempDir::~ImageTempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators keep whitespace bytes; a file that cannot be opened gives an empty
  // vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool RunConvert(const std::string& args) {
  // The real ImageMagick, not a wrapper that may stand in front of it on the PATH.
  const char* tool = ::access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert";
  // The shell splits args, so callers quote their own paths. Output is discarded and the exit
  // status alone tells the result.
  const std::string command = std::string(tool) + " " + args + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::uint32_t RgbaPicture::Argb(int x, int y) const {
  // The index is widened before multiplying; x and y are not checked against the size.
  const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

RgbaPicture MakeTestPicture(int width, int height) {
  RgbaPicture pic{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &pic.rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (y < height / 3) {  // runs of 5 equal pixels
        // For x = 12 the run is 2, giving red 80, green 195 and alpha 96; neighbouring runs
        // differ, so a coder must end each after 5 pixels.
        const int run = x / 5;
        p[0] = static_cast<std::uint8_t>(run * 40);
        p[1] = static_cast<std::uint8_t>(255 - run * 30);
        p[2] = static_cast<std::uint8_t>(y * 20);
        p[3] = static_cast<std::uint8_t>(run % 2 ? 255 : 96);
      } else {
        // Divides by width - 1 and, below, height - 1, so both sizes must be at least 2.
        p[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
        p[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
        p[2] = static_cast<std::uint8_t>((x + y) * 3);
        // The cast wraps below zero: x = 100, y = 60 gives -5, stored as 251.
        p[3] = static_cast<std::uint8_t>(255 - x * 2 - y);
      }
    }
  return pic;
}

void WriteRawRgba(const std::string& path, const RgbaPicture& picture) { WriteFileBytes(path, picture.rgba); }

RgbaPicture ReadWithConvert(const std::string& path) {
  const std::string raw = path + ".readback.rgba";
  const std::string size = path + ".readback.size";
  RgbaPicture pic;
  // -auto-orient: rows come out top first whatever the file's stored orientation.
  if (!RunConvert("'" + path + "' -auto-orient -depth 8 rgba:'" + raw + "'")) return pic;
  const std::string identify = (::access("/usr/bin/identify", X_OK) == 0 ? "/usr/bin/identify" : "identify");
  // The [0] limits the answer to the first image; otherwise the sizes of all of them would be
  // printed.
  const std::string command = identify + " -format '%w %h' '" + path + "[0]' >'" + size + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return pic;
  std::ifstream in(size);
  in >> pic.width >> pic.height;
  pic.rgba = ReadFileBytes(raw);
  // A file with several images (mip levels) reads back as all of them; keep the first.
  const size_t first = static_cast<size_t>(pic.width) * pic.height * 4;
  // Too few bytes means a broken readback, so an empty picture is returned instead of a partial
  // one.
  if (pic.rgba.size() < first) return RgbaPicture{};
  // An 8 x 8 image followed by a 4 x 4 level reads as 256 + 64 bytes, and the first 256 are kept.
  pic.rgba.resize(first);
  return pic;
}
