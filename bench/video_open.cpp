// Opening a video of two minutes, beside FFmpeg opening the same file and its video decoder (what
// any player of it must do). Containers that state the frame count (AVI, MP4) give it at once;
// the others (Matroska and MPEG streams state at most a duration, bare streams nothing) have
// their frames counted as they are played. Neither reads the file through to open it; each video
// is played through once to check that it ends on its last frame.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdlib>
#include <string>

#include "host/bink/bink.h"
#include "peer.h"
#include "support/data_files.h"

namespace {

constexpr std::uint32_t kFrames = 3000;  // two minutes at 25 a second

void PeerOpen(const char* path) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path, nullptr, nullptr) < 0) return;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0) {
      const AVCodecParameters* parameters = format->streams[index]->codecpar;
      AVCodecContext* codec = avcodec_alloc_context3(avcodec_find_decoder(parameters->codec_id));
      if (codec && avcodec_parameters_to_context(codec, parameters) >= 0) avcodec_open2(codec, nullptr, nullptr);
      avcodec_free_context(&codec);
    }
  }
  avformat_close_input(&format);
}

// The movie player's loop without its pacing: the frame on which the video ends.
std::uint32_t PlayToTheEnd(HBINK bink) {
  for (std::uint32_t i = 0; i < 2 * kFrames; ++i) {
    BinkDoFrame(bink);
    if (bink->FrameNum == bink->Frames) return bink->FrameNum;
    BinkNextFrame(bink);
  }
  return 0;
}

void BM_OpenTwoMinuteVideo(benchmark::State& state, const char* codec, const char* container) {
  ScopedDataDir dir;
  const std::string cmd = std::string("ffmpeg -v error -y -f lavfi -i 'testsrc=s=320x240:d=120:r=25' -c:v ") + codec +
                          " -q:v 5 -f " + container + " movies.bik";
  if (std::system(cmd.c_str()) != 0) {
    state.SkipWithError("ffmpeg could not write the video");
    return;
  }
  HBINK bink = BinkOpen("movies.bik", 0);
  if (!bink) {
    state.SkipWithError("the video did not open");
    return;
  }
  const bool counted = bink->Frames != kFrames;
  const std::uint32_t end = PlayToTheEnd(bink);
  BinkClose(bink);
  if (end != kFrames) {
    state.SkipWithError(("the video ended on frame " + std::to_string(end)).c_str());
    return;
  }
  bool opened = true;
  peer::RunBesidePeer(
      state,
      [&] {
        HBINK b = BinkOpen("movies.bik", 0);
        opened = opened && b;
        BinkClose(b);
      },
      [] { PeerOpen("movies.bik"); });
  if (!opened) state.SkipWithError("the video did not open again");
  state.SetLabel(counted ? "counted as played" : "count stated");
}

}  // namespace

BENCHMARK_CAPTURE(BM_OpenTwoMinuteVideo, avi, "mpeg4", "avi")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTwoMinuteVideo, mp4, "mpeg4", "mp4")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTwoMinuteVideo, matroska, "mpeg4", "matroska")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTwoMinuteVideo, mpeg_program_stream, "mpeg2video", "mpeg")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTwoMinuteVideo, mpeg_transport_stream, "mpeg2video", "mpegts")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTwoMinuteVideo, bare_mpeg4, "mpeg4", "m4v")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTwoMinuteVideo, bare_mpeg2, "mpeg2video", "mpeg2video")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTwoMinuteVideo, bare_mjpeg, "mjpeg", "mjpeg")->UseManualTime()->Unit(benchmark::kMillisecond);
