// Reads arbitrary bytes as a movie file through the video stand-in, as the movie player and the
// video objects do: open, decode and copy frames in every surface type, go round past the last
// frame, close.
#include <cstdint>
#include <vector>

#include "host/bink/bink.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = WriteFuzzInput(FuzzFolder("video") + "/input.bik", data, size);
  HBINK bink = BinkOpen(path.c_str(), 0);
  if (!bink) return 0;
  if (bink->Width == 0 || bink->Height == 0 || bink->Frames == 0) __builtin_trap();
  BinkSetVolume(bink, 0, 40000);
  std::vector<std::uint8_t> surface(static_cast<std::size_t>(bink->Width) * bink->Height * 4);
  const std::uint32_t types[] = {BINKSURFACE32, BINKSURFACE32A, BINKSURFACE4444, BINKSURFACE5551, BINKSURFACE555,
                                 BINKSURFACE565};
  const std::uint32_t frames = bink->Frames < 8 ? bink->Frames + 1 : 8;
  for (std::uint32_t i = 0; i < frames; ++i) {
    BinkWait(bink);
    BinkDoFrame(bink);
    BinkCopyToBuffer(bink, surface.data(), static_cast<std::int32_t>(bink->Width * 4), bink->Height, 0, 0,
                     types[i % 6]);
    BinkNextFrame(bink);
    if (bink->FrameNum < 1 || bink->FrameNum > bink->Frames) __builtin_trap();
  }
  BinkClose(bink);
  return 0;
}
