// The whole game under random play: each input starts the real game on the demo data and plays
// the steps its bytes hold (input messages, frames, script events, saving and loading, leaving for
// the title), with the checks after every step; a failed check ends the run with its message.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "play/play_run.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PreparePlay();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PlayCoverage coverage;
  const PlayResult result = PlayBytes(data, size, coverage);
  if (result.finding.empty()) return 0;
  std::fprintf(stderr, "\nfinding: %s\nthe last steps:\n", result.finding.c_str());
  for (const std::string& step : result.steps) std::fprintf(stderr, "  %s\n", step.c_str());
  __builtin_trap();
}
