// Reads arbitrary bytes as the caption-override table "scenes\scenes.txt", or as its converted
// twin when the first byte is odd, and looks up every key it holds.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scene/caption_overrides.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzFolder("captions", true);
  WriteFuzzTextFile("scenes/scenes", data, size);
  LoadCaptionOverrides();
  std::vector<std::string> keys;
  for (const CaptionOverride& record : TheCaptionOverrides) {
    if (!std::memchr(record.key, 0, sizeof record.key) || !std::memchr(record.value, 0, sizeof record.value))
      __builtin_trap();
    keys.emplace_back(record.key);
  }
  for (const std::string& key : keys) {
    char out[256];
    LookupCaptionOverride(key.c_str(), out);
    if (!std::memchr(out, 0, sizeof out)) __builtin_trap();
  }
  FreeCaptionOverrides();
  return 0;
}
