/*
 * Builds WAVE files in memory from the inside out: format fields and samples become chunk bodies,
 * which RiffBytes wraps with ids and sizes. Numbers go out low byte first, whatever the host's
 * byte order.
 */
#include "support/wave_files.h"

namespace {

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

std::string PcmFormatBody(int channels, int bits, int rate) {
  std::string out;
  // Bytes per frame across the channels: 2 channels of 16 bits give 4, so 22050 frames make 88200
  // bytes per second.
  int align = channels * bits / 8;
  Put16(out, 1);
  Put16(out, channels);
  Put32(out, rate);
  Put32(out, rate * align);
  Put16(out, align);
  Put16(out, bits);
  return out;
}

std::string SampleBytes(const std::vector<int>& samples, int bits) {
  std::string out;
  for (int s : samples) {
    // -32768 becomes 0, 0 becomes 128 and 32767 becomes 255.
    if (bits == 8)
      out += static_cast<char>((s >> 8) + 128);
    else
      Put16(out, static_cast<unsigned>(s) & 0xFFFF);
  }
  return out;
}

std::string RiffBytes(const std::vector<std::pair<std::string, std::string>>& chunks, std::optional<std::uint32_t> riffSize) {
  std::string body = "WAVE";
  for (const auto& [id, data] : chunks) {
    body += id.substr(0, 4);
    // This size leaves out the pad byte; the RIFF size below counts it.
    Put32(body, static_cast<std::uint32_t>(data.size()));
    body += data;
    if (data.size() & 1) body += '\0';
  }
  std::string out = "RIFF";
  Put32(out, riffSize ? *riffSize : static_cast<std::uint32_t>(body.size()));
  return out + body;
}

std::string WaveBytes(int channels, int bits, int rate, int frames, int level) {
  std::vector<int> samples(static_cast<size_t>(frames) * channels, level);
  return RiffBytes({{"fmt ", PcmFormatBody(channels, bits, rate)}, {"data", SampleBytes(samples, bits)}});
}

// Climbs from 300 at frame 0 to 30000 at frame 99, then repeats, so positions 100 frames apart
// look alike.
int RampSample(int frame) { return (frame % 100 + 1) * 300; }

std::string RampWaveBytes(int rate, int frames) {
  std::vector<int> samples;
  for (int i = 0; i < frames; i++) samples.push_back(RampSample(i));
  return RiffBytes({{"fmt ", PcmFormatBody(1, 16, rate)}, {"data", SampleBytes(samples, 16)}});
}
