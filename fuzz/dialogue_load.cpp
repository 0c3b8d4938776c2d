// Reads arbitrary bytes as a dialogue file, then starts and steps every conversation in it.
#include <cstdint>

#include "dialogue/dialogue.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzFolder("dialogue", true);
  WriteFuzzInput("dialogue/input.txt", data, size);
  Dialogue d;
  if (!d.Load("input")) return 0;
  for (const Conversation& c : d.conversations) {
    if (!d.StartAt(c.id, -1, -1)) continue;
    // Every line ends within its caption time; the choices are taken from the top.
    for (int frame = 0; frame < 200 && d.IsBusy(); ++frame) {
      d.Update(1.0f);
      if (d.choiceBoxOpen && d.slideState == kSlideStill) d.OnClick(10, static_cast<std::int16_t>(d.boxTop), 0);
    }
    d.active = 0;
  }
  d.WasSaid("aab");
  return 0;
}
