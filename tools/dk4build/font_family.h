// Gives a TrueType font file another family name, so that the game finds the font it registers
// by the face name it asks for.
#pragma once

#include <filesystem>
#include <string>

// Rewrites the file's name table to name `family` (style Regular). False when the file is no
// TrueType font or cannot be written.
bool SetFontFamily(const std::filesystem::path& file, const std::string& family);
