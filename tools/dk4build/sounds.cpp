// Sounds made by the builder, written as RIFF WAVE files:
// {"file", "rate": 22050, "channels": 1|2, "bits": 8|16, "volume": 0..1, and one of
//  "tone": {"freq", "seconds"}, "click": {"seconds"}, "notes": {"bpm", "melody": "C4 E4 G4 - C5 ..."}}.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

#include "dk4build/build_context.h"

namespace {

// Mono samples in -1..1.
using Samples = std::vector<float>;

// Duration times rate, rounded down, gives the sample count: 0.5 s at 22050 makes 11025.
Samples Tone(double freq, double seconds, int rate) {
  Samples s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    double env = std::min(1.0, std::min(t, seconds - t) * 50.0);  // 20 ms ramps: no clicks at the ends
    s[i] = static_cast<float>(env * std::sin(2 * std::numbers::pi * freq * t));
  }
  return s;
}

Samples Click(double seconds, int rate) {
  Samples s(static_cast<size_t>(seconds * rate));
  // The fixed seed makes the noise the same in each build, so an unchanged entry yields the same
  // samples.
  std::uint32_t seed = 12345;
  for (size_t i = 0; i < s.size(); ++i) {
    seed = seed * 214013 + 2531011;
    // The 15 bits kept run from 0 to 32767, which this maps onto -1 to 1.
    double noise = ((seed >> 16) & 0x7FFF) / 16383.5 - 1.0;
    // The level falls by a factor of e every 10 ms, so a click of 0.05 s has faded to under one
    // percent at its end.
    s[i] = static_cast<float>(noise * std::exp(-static_cast<double>(i) / (rate * 0.01)));
  }
  return s;
}

// Note names to frequencies: "A4" is 440 Hz; "-" is a rest.
double NoteFrequency(const std::string& note) {
  // Octaves change at C, not A, so A and B get the highest offsets.
  static const int offsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  // Zero stands for silence: Melody plays the beat without sound but keeps its length, so the
  // timing holds.
  if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') return 0;
  int semitone = offsets[note[0] - 'A'];
  size_t i = 1;
  if (note[i] == '#') ++semitone, ++i;
  int octave = std::atoi(note.c_str() + i);
  // Semitones away from A4: C4 gives 0 - 9 + 0 = -9, and 440 * 2^(-9/12) is about 261.6 Hz.
  int fromA4 = semitone - 9 + (octave - 4) * 12;
  return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

// A melody of equal beats, each note with a soft attack and decay and a fifth below it.
Samples Melody(const std::string& melody, double bpm, int rate) {
  double beat = 60.0 / bpm;
  size_t per = static_cast<size_t>(beat * rate);
  Samples s;
  std::istringstream in(melody);
  std::string note;
  while (in >> note) {
    double f = NoteFrequency(note);
    for (size_t i = 0; i < per; ++i) {
      double t = static_cast<double>(i) / rate;
      // Rises over the first 25 ms, decays, and is pulled to zero over the last 25 ms so that the
      // next note starts without a jump.
      double env = std::min(1.0, t * 40.0) * std::exp(-t * 3.0) * std::min(1.0, (beat - t) * 40.0);
      // The second sine runs at half the frequency, 220 Hz under an A4; the weights add up to 1,
      // which keeps the sum within -1 to 1.
      double v = f > 0 ? 0.7 * std::sin(2 * std::numbers::pi * f * t) + 0.3 * std::sin(std::numbers::pi * f * t) : 0;
      s.push_back(static_cast<float>(env * v));
    }
  }
  return s;
}

void PutU16(std::ofstream& f, std::uint16_t v) { f.put(static_cast<char>(v & 0xFF)), f.put(static_cast<char>(v >> 8)); }
void PutU32(std::ofstream& f, std::uint32_t v) {
  PutU16(f, static_cast<std::uint16_t>(v & 0xFFFF));
  PutU16(f, static_cast<std::uint16_t>(v >> 16));
}

bool WriteWave(const std::filesystem::path& path, const Samples& mono, int rate, int channels, int bits, float volume) {
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  std::uint32_t bytesPerFrame = static_cast<std::uint32_t>(channels * bits / 8);
  std::uint32_t dataSize = static_cast<std::uint32_t>(mono.size()) * bytesPerFrame;
  f.write("RIFF", 4);
  // The RIFF size leaves out its own 8-byte header but counts the pad byte, while the data chunk's
  // size below does not.
  PutU32(f, 36 + dataSize + (dataSize & 1));
  f.write("WAVEfmt ", 8);
  PutU32(f, 16);
  PutU16(f, 1);  // PCM
  PutU16(f, static_cast<std::uint16_t>(channels));
  PutU32(f, static_cast<std::uint32_t>(rate));
  PutU32(f, static_cast<std::uint32_t>(rate) * bytesPerFrame);
  PutU16(f, static_cast<std::uint16_t>(bytesPerFrame));
  PutU16(f, static_cast<std::uint16_t>(bits));
  f.write("data", 4);
  PutU32(f, dataSize);
  for (float v : mono) {
    // Clamping keeps a volume above 1 from wrapping round in the integer conversion. WAVE stores
    // 8-bit samples unsigned around 128 and 16-bit ones signed.
    float x = std::clamp(v * volume, -1.0f, 1.0f);
    for (int c = 0; c < channels; ++c) {
      if (bits == 8)
        f.put(static_cast<char>(static_cast<std::uint8_t>(std::lround(x * 127.0f) + 128)));
      else
        PutU16(f, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(x * 32767.0f))));
    }
  }
  // RIFF chunks are aligned to two bytes; an odd size arises with 8-bit mono.
  if (dataSize & 1) f.put(0);
  return static_cast<bool>(f);
}

}  // namespace

void BuildSounds(BuildContext& ctx, const Json& section) {
  for (const auto& entry : section) {
    std::string file = entry.value("file", std::string());
    int rate = entry.value("rate", 22050);
    int channels = entry.value("channels", 1);
    int bits = entry.value("bits", 16);
    if (rate < 1000 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16)) {
      ctx.Error("bad sound format for " + file);
      continue;
    }
    Samples s;
    if (entry.contains("tone"))
      s = Tone(entry["tone"].value("freq", 440.0), entry["tone"].value("seconds", 0.5), rate);
    else if (entry.contains("click"))
      s = Click(entry["click"].value("seconds", 0.05), rate);
    else if (entry.contains("notes"))
      s = Melody(entry["notes"].value("melody", std::string()), entry["notes"].value("bpm", 120.0), rate);
    // Reached by an entry with none of the three kinds, an empty melody, or a duration too short
    // for one sample; no file is written then.
    if (s.empty()) {
      ctx.Error("sound without samples: " + file);
      continue;
    }
    if (!WriteWave(ctx.Output(file), s, rate, channels, bits, entry.value("volume", 0.6f))) ctx.Error("cannot write " + file);
  }
}
