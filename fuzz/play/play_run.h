// One run of play, shared by the fuzz target and the soak: a fresh game, the steps its bytes
// hold with the checks after each, a settled end, and the game shut down. The bytes are a 32-bit
// seed for the game's random generator, then the steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "play/game_names.h"
#include "play/play_coverage.h"

// A run stops reading its bytes after this many steps or frames, so it stays short.
constexpr std::size_t kMaxSteps = 3000;
constexpr std::uint64_t kMaxFrames = 1500;

struct PlayResult {
  std::string finding;              // empty when every check held
  std::vector<std::string> steps;  // what the last steps did, the newest last
};

// Opens the game process and reads the names of its data, once; exits with the reason when the
// game cannot start here.
const GameNames& PreparePlay();

// `trace`: every step is printed as it runs.
PlayResult PlayBytes(const std::uint8_t* data, std::size_t size, PlayCoverage& coverage, bool trace = false);

// The bytes of a run: the seed, then the steps.
std::vector<std::uint8_t> RunBytes(std::uint32_t seed, const std::vector<std::uint8_t>& steps);
