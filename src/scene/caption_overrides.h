// Replacement hover captions read from "scenes\scenes.txt": lines of a key, "=" and a value.
#pragma once

#include <vector>

struct CaptionOverride {
  char key[256] = "";
  char value[256] = "";
};

extern std::vector<CaptionOverride> TheCaptionOverrides;

void LoadCaptionOverrides();
// out (256 bytes) = the value of the first record whose key equals text ignoring case, else "".
void LookupCaptionOverride(const char* text, char* out);
void FreeCaptionOverrides();
