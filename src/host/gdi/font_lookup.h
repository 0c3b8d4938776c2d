// Finding font files by family name through fontconfig, with the files the game registers.
#pragma once

#include <string>

struct FontFile {
  std::string path;
  int index = 0;    // face within the file
  bool bold = false;    // the face itself is bold
  bool italic = false;  // the face itself is slanted
};

// The best face of the family, or of a metric-compatible alias of it; false when neither exists
// (fontconfig's generic fallbacks do not count).
bool FindFontFile(const char* family, bool bold, bool italic, FontFile* found);

// Adds a font file to the faces FindFontFile sees; returns how many faces it holds (0: none).
int RegisterFontFile(const char* path);
