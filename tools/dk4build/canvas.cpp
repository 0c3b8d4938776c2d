/*
 * Draws simple shapes into a memory picture and moves it to and from image files. Pixels are four
 * bytes each in the order blue, green, red, alpha, top row first, and the drawing, reading and
 * writing code all rely on that layout. Fill and VerticalGradient overwrite pixels, while the
 * shapes go through Blend, which clips and mixes.
 */
#include "dk4build/canvas.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>

#include <png.h>

Colour ParseColour(const std::string& text) {
  Colour c;
  if (text.size() != 7 && text.size() != 9) return c;
  if (text[0] != '#') return c;
  unsigned long v = std::strtoul(text.c_str() + 1, nullptr, 16);
  // With nine characters the alpha is the lowest byte: "#11223380" gives alpha 0x80, and the shift
  // leaves 0x112233 for the code below.
  if (text.size() == 9) {
    c.a = static_cast<std::uint8_t>(v);
    v >>= 8;
  }
  c.r = static_cast<std::uint8_t>(v >> 16);
  c.g = static_cast<std::uint8_t>(v >> 8);
  c.b = static_cast<std::uint8_t>(v);
  return c;
}

// A size below 1 becomes 1, so there is always at least one pixel. The zero bytes make a new
// canvas fully transparent.
Canvas::Canvas(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      pixels_(static_cast<size_t>(width_) * height_ * 4, 0) {}

void Canvas::Fill(Colour c) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
      p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
    }
}

void Canvas::VerticalGradient(Colour top, Colour bottom) {
  for (int y = 0; y < height_; ++y) {
    // Runs from 0 in the top row to 1 in the bottom row; a single row takes the top colour, which
    // avoids dividing by zero. With three rows from 0 to 255, the middle one has t = 0.5 and gets
    // 128.
    float t = height_ > 1 ? static_cast<float>(y) / (height_ - 1) : 0.0f;
    auto mix = [t](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(std::lround(a + (b - a) * t)); };
    Colour c{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), mix(top.a, bottom.a)};
    for (int x = 0; x < width_; ++x) {
      std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
      p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
    }
  }
}

// Source over destination with straight (not premultiplied) alpha, so shapes on a transparent
// picture keep their own colour.
void Canvas::Blend(int x, int y, Colour c, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  float a = std::clamp(coverage, 0.0f, 1.0f) * c.a / 255.0f;
  // Leaving here also keeps the resulting alpha oa above zero, which the division below needs.
  if (a <= 0) return;
  std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  float da = p[3] / 255.0f;
  float oa = a + da * (1 - a);
  // Over a transparent pixel da is 0 and the result is src itself. At a = 0.5 over an opaque
  // pixel, src 200 on dst 100 gives (100 + 50) / 1 = 150.
  auto over = [&](std::uint8_t dst, std::uint8_t src) {
    return static_cast<std::uint8_t>(std::lround((src * a + dst * da * (1 - a)) / oa));
  };
  p[0] = over(p[0], c.b);
  p[1] = over(p[1], c.g);
  p[2] = over(p[2], c.r);
  p[3] = static_cast<std::uint8_t>(std::lround(oa * 255));
}

// The caller must keep x and y inside the canvas, as there is no clipping here.
Colour Canvas::At(int x, int y) const {
  const std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return Colour{p[2], p[1], p[0], p[3]};
}

void Canvas::Rect(int x, int y, int w, int h, Colour c) {
  // The loops are clipped to the canvas beforehand, and a zero or negative width or height draws
  // nothing.
  for (int j = std::max(y, 0); j < std::min(y + h, height_); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, width_); ++i) Blend(i, j, c, 1.0f);
}

// A ring as thick as its radius has an inner radius of 0, so Ring skips the inner edge and fills
// the disc.
void Canvas::Circle(float cx, float cy, float radius, Colour c) { Ring(cx, cy, radius, radius, c); }

// Antialiased by the distance of each pixel centre to the ring's edges.
void Canvas::Ring(float cx, float cy, float radius, float thickness, Colour c) {
  int x0 = static_cast<int>(std::floor(cx - radius - 1)), x1 = static_cast<int>(std::ceil(cx + radius + 1));
  int y0 = static_cast<int>(std::floor(cy - radius - 1)), y1 = static_cast<int>(std::ceil(cy + radius + 1));
  float inner = radius - thickness;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      // Coverage falls from 1 to 0 across one pixel at the edge: with radius 10, a centre at
      // distance 9.5 gets 1, at 10 gets 0.5 and at 10.5 gets 0.
      float cover = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
      if (inner > 0) cover = std::min(cover, std::clamp(d - inner + 0.5f, 0.0f, 1.0f));
      if (cover > 0) Blend(x, y, c, cover);
    }
}

bool Canvas::WriteTga(const std::filesystem::path& path) const {
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  std::uint8_t header[18] = {};
  header[2] = 2;  // uncompressed true colour
  // Sizes are 16-bit with the low byte first: a width of 640 is stored as 0x80, 0x02.
  header[12] = static_cast<std::uint8_t>(width_ & 0xFF);
  header[13] = static_cast<std::uint8_t>(width_ >> 8);
  header[14] = static_cast<std::uint8_t>(height_ & 0xFF);
  header[15] = static_cast<std::uint8_t>(height_ >> 8);
  header[16] = 32;
  header[17] = 0x28;  // 8 alpha bits, top-left origin
  f.write(reinterpret_cast<const char*>(header), sizeof header);
  f.write(reinterpret_cast<const char*>(pixels_.data()), static_cast<std::streamsize>(pixels_.size()));
  return static_cast<bool>(f);
}

bool Canvas::ReadPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Has libpng convert whatever the file holds to the canvas's own byte order.
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  // The members change only after a full decode, so a failed read leaves the old picture in place.
  width_ = static_cast<int>(image.width);
  height_ = static_cast<int>(image.height);
  pixels_ = std::move(pixels);
  return true;
}

namespace {

void Put16(std::ofstream& f, std::uint16_t v) { f.put(static_cast<char>(v & 0xFF)), f.put(static_cast<char>(v >> 8)); }
void Put32(std::ofstream& f, std::uint32_t v) {
  Put16(f, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(f, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

bool Canvas::WriteBmp(const std::filesystem::path& path) const {
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width_) * 3 + 3) & ~3u;
  const std::uint32_t size = stride * static_cast<std::uint32_t>(height_);
  f.write("BM", 2);
  // The pixels start after 54 bytes of headers, 14 for the file and 40 for the picture.
  Put32(f, 54 + size);
  Put32(f, 0);
  Put32(f, 54);
  Put32(f, 40);
  Put32(f, static_cast<std::uint32_t>(width_));
  Put32(f, static_cast<std::uint32_t>(height_));  // positive: bottom row first
  Put16(f, 1);
  Put16(f, 24);
  for (int i = 0; i < 6; ++i) Put32(f, 0);
  // One buffer serves every row; the loop never touches the padding at its end, which stays zero.
  std::vector<char> row(stride, 0);
  for (int y = height_ - 1; y >= 0; --y) {
    for (int x = 0; x < width_; ++x)
      for (int c = 0; c < 3; ++c) row[static_cast<size_t>(x) * 3 + c] = static_cast<char>(pixels_[(static_cast<size_t>(y) * width_ + x) * 4 + c]);
    f.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  return static_cast<bool>(f);
}

bool Canvas::Write(const std::filesystem::path& path) const {
  // Lower-cased below, so ".BMP" also selects BMP; any other extension, or none, gives a TGA.
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".bmp" ? WriteBmp(path) : WriteTga(path);
}
