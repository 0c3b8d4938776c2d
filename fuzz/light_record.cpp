// Reads arbitrary bytes as a light's record (what follows its tag in a scene file), switches the
// light on and lets it blink; what was read is written again and reads back the same.
#include <cstdint>
#include <cstring>

#include "models/light_object.h"
#include "scene/record_io.h"
#include "support/fuzz_input.h"

namespace {

// The fields a record carries, as their bits (NaNs compare equal to themselves).
bool SameRecord(const LightObject& a, const LightObject& b) {
  return std::memcmp(&a.light, &b.light, sizeof a.light) == 0 && a.turnedOn == b.turnedOn &&
         std::memcmp(&a.toggleSeconds, &b.toggleSeconds, sizeof a.toggleSeconds) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = WriteFuzzInput(FuzzFolder("light") + "/input.bin", data, size);
  LightObject light;
  if (std::FILE* f = std::fopen(input.c_str(), "rb")) {
    light.Load(f);
    std::fclose(f);
  }
  const std::string again = FuzzFolder("light") + "/again.bin";
  if (std::FILE* f = std::fopen(again.c_str(), "wb+")) {
    light.Save(f);
    std::rewind(f);
    std::uint32_t tag = 0;
    LightObject copy;
    if (!ReadU32(f, &tag) || tag != kTagLight) __builtin_trap();
    copy.Load(f);
    std::fclose(f);
    if (!SameRecord(light, copy)) __builtin_trap();
  }
  light.SetActive(1);
  for (int i = 0; i < 8; ++i) light.Update(0.5f);
  light.ApplyToDevice(1);
  light.SetActive(0);
  return 0;
}
