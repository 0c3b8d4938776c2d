// A 32-bit picture the builder draws into, with the few shapes the demo's pictures use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// "#rrggbb" or "#rrggbbaa"; anything else is opaque black.
Colour ParseColour(const std::string& text);

class Canvas {
 public:
  Canvas(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  void Fill(Colour c);
  void VerticalGradient(Colour top, Colour bottom);
  // Shapes blend over what is there by their alpha.
  void Rect(int x, int y, int w, int h, Colour c);
  void Circle(float cx, float cy, float radius, Colour c);
  void Ring(float cx, float cy, float radius, float thickness, Colour c);
  void Blend(int x, int y, Colour c, float coverage);
  Colour At(int x, int y) const;

  // Takes the size and pixels of a PNG file; false when it cannot be read.
  bool ReadPng(const std::filesystem::path& path);
  // Uncompressed 32-bit TGA with its origin at the top left.
  bool WriteTga(const std::filesystem::path& path) const;
  // Uncompressed 24-bit BMP (the alpha is dropped).
  bool WriteBmp(const std::filesystem::path& path) const;
  // TGA, or BMP for a path ending in ".bmp".
  bool Write(const std::filesystem::path& path) const;
  // BGRA bytes, top row first.
  const std::vector<std::uint8_t>& bgra() const { return pixels_; }

 private:
  int width_, height_;
  std::vector<std::uint8_t> pixels_;
};
