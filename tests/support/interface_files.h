// Files the interface reads, for tests: a font of any family name, flat-colour pictures and the
// interface text table.
#pragma once

#include <cstdint>
#include <string>

// Writes a copy of the system test font (DejaVu Sans) whose name table gives `family` as its
// family, of any length. False on failure.
bool WriteFontWithFamily(const std::string& path, const std::string& family);

// Writes an uncompressed 32-bit TGA of one colour (0xAARRGGBB), rows from the top.
bool WriteFlatTga(const std::string& path, int width, int height, std::uint32_t argb);

// Writes a 24-bit BMP of one colour (0xRRGGBB).
bool WriteFlatBmp(const std::string& path, int width, int height, std::uint32_t rgb);
