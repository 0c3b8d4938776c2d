// Opening a video of two minutes: containers that state the frame count (AVI) or the duration
// (Matroska) open without reading the file through; a bare MPEG-4 stream states neither and has
// its packets counted, which is what every video cost before.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "host/bink/bink.h"
#include "support/data_files.h"

namespace {

void BM_OpenTwoMinuteVideo(benchmark::State& state, const char* container) {
  ScopedDataDir dir;
  const std::string cmd = std::string("ffmpeg -v error -y -f lavfi -i 'testsrc=s=320x240:d=120:r=25' -c:v mpeg4 ") +
                          "-q:v 5 -f " + container + " movies.bik";
  if (std::system(cmd.c_str()) != 0) {
    state.SkipWithError("ffmpeg could not write the video");
    return;
  }
  for (auto _ : state) {
    HBINK bink = BinkOpen("movies.bik", 0);
    if (!bink || bink->Frames != 3000) {
      state.SkipWithError("the video did not open with its 3000 frames");
      return;
    }
    BinkClose(bink);
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_OpenTwoMinuteVideo, avi_states_its_count, "avi")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTwoMinuteVideo, matroska_states_its_duration, "matroska")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTwoMinuteVideo, bare_stream_counted, "m4v")->Unit(benchmark::kMillisecond);
