// What a stretch of play reached: the scenes the game showed, the verbs its queues ran, the
// mini-games started and won, and what kept the player waiting on purpose.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "play/game_names.h"

struct PlayCoverage {
  std::set<std::string> scenes, verbs, gamesStarted, gamesWon;
  std::map<std::string, int> excused;
  std::uint64_t runs = 0, steps = 0, frames = 0;

  // Looks at the running game: its scene, the events waiting on its queues, its mini-games.
  void Observe();
  void Merge(const PlayCoverage& other);
  // One line of text, and back (the soak's children report through a pipe).
  std::string Serialize() const;
  static PlayCoverage Parse(const std::string& line);
  // The shares reached of the demo's scenes, of the verbs and of the mini-games, with what is
  // missing.
  std::string Report(const GameNames& names) const;
};

// The mini-games by the names the report uses.
constexpr const char* kMiniGames[] = {"cave", "maze", "chase", "flight", "guitar"};
