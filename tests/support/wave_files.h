// Writers of RIFF WAVE files for sound tests, whole or damaged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The 16 bytes of a PCM 'fmt ' chunk body.
std::string PcmFormatBody(int channels, int bits, int rate);

// Samples as bytes: 16-bit little-endian, or 8-bit unsigned (value / 256 + 128).
std::string SampleBytes(const std::vector<int>& samples, int bits);

// A RIFF file of the given chunks (id, body); odd bodies get their pad byte. `riffSize` replaces
// the true RIFF size.
std::string RiffBytes(const std::vector<std::pair<std::string, std::string>>& chunks,
                      std::optional<std::uint32_t> riffSize = {});

// A PCM WAVE file of `frames` frames, every sample at `level` (a 16-bit value).
std::string WaveBytes(int channels, int bits, int rate, int frames, int level);

// A 16-bit mono WAVE file whose frame i holds RampSample(i), so a position shows in the mix.
std::string RampWaveBytes(int rate, int frames);
int RampSample(int frame);
