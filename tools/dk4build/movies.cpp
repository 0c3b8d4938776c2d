// Short videos for the demo, drawn frame by frame and encoded by the ffmpeg program:
// {"file", "width", "height", "seconds", "fps", "background": [top, bottom], "ball": colour, "tone": Hz}.
// The container is whatever ffmpeg writes for "avi"; the game's video reader probes the content,
// so the ".bik" name is kept.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <vector>

#include "dk4build/build_context.h"
#include "dk4build/canvas.h"
#include "dk4build/run_program.h"

// Each entry becomes two headerless temporary files beside the output, one of pixels and one of
// sound samples, which ffmpeg then joins into the final file. Nothing in the raw files states
// their format, so the size, pixel format, frame rate and sample rate in the ffmpeg arguments must
// agree with what the loops write.
void BuildMovies(BuildContext& ctx, const Json& section) {
  for (const auto& entry : section) {
    std::string file = entry.value("file", std::string());
    int w = entry.value("width", 320), h = entry.value("height", 240);
    int fps = entry.value("fps", 25);
    double seconds = entry.value("seconds", 1.0);
    // At least two frames, because the ball's path below divides by frames - 1. For example 0.02
    // seconds at 25 fps truncates to 0 and is raised to 2.
    int frames = std::max(2, static_cast<int>(seconds * fps));
    Colour top = ParseColour(entry.value("background", Json::array({"#000000", "#000000"}))[0].get<std::string>());
    Colour bottom = ParseColour(entry.value("background", Json::array({"#000000", "#000000"}))[1].get<std::string>());
    Colour ball = ParseColour(entry.value("ball", std::string("#ffffff")));

    std::filesystem::path out = ctx.Output(file);
    std::filesystem::path video = out.string() + ".frames.raw", audio = out.string() + ".audio.raw";
    {
      // The inner block closes both streams, and so flushes them, before ffmpeg opens the files.
      std::ofstream v(video, std::ios::binary);
      for (int i = 0; i < frames; ++i) {
        Canvas c(w, h);
        c.VerticalGradient(top, bottom);
        // t runs from 0 to exactly 1, so at width 320 the ball's centre travels from x 48 to 272
        // while making one full sine wave about mid-height.
        float t = static_cast<float>(i) / (frames - 1);
        c.Circle(w * (0.15f + 0.7f * t), h * 0.5f + std::sin(t * 6.28f) * h * 0.2f, h * 0.12f, ball);
        v.write(reinterpret_cast<const char*>(c.bgra().data()), static_cast<std::streamsize>(c.bgra().size()));
      }
      std::ofstream a(audio, std::ios::binary);
      const int rate = 22050;
      double tone = entry.value("tone", 330.0);
      // The length comes from the frame count, not from "seconds", so sound and picture stay
      // equally long even when the minimum applied: 25 frames at 25 fps give 22050 samples.
      int samples = static_cast<int>(static_cast<double>(frames) / fps * rate);
      for (int i = 0; i < samples; ++i) {
        auto s = static_cast<std::int16_t>(6000 * std::sin(2 * std::numbers::pi * tone * i / rate));
        // Low byte first, as the s16le format given to ffmpeg demands.
        a.put(static_cast<char>(s & 0xFF)), a.put(static_cast<char>((s >> 8) & 0xFF));
      }
    }
    int rc = RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra", "-s",
                  std::to_string(w) + "x" + std::to_string(h), "-r", std::to_string(fps), "-i", video.string(),
                  "-f", "s16le", "-ar", "22050", "-ac", "1", "-i", audio.string(), "-c:v", "mpeg4", "-q:v", "4",
                  "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-f", "avi", out.string()});
    // Both raw files go before the result is tested, so a failed encode leaves neither behind.
    std::filesystem::remove(video);
    std::filesystem::remove(audio);
    if (rc != 0) ctx.Error("ffmpeg could not encode " + file);
  }
}
