// Font files for tests.
#pragma once

#include <string>

// A system TrueType font installed with the project's packages (DejaVu Sans).
extern const char* const kSystemFontFile;

// Writes a copy of kSystemFontFile whose family name "DejaVu Sans" is replaced by `family`, which
// must have the same length (11 characters), so that only a registered copy answers to it.
bool WriteRenamedFont(const std::string& path, const char* family);
