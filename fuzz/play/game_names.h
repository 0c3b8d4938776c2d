// The names the built game data really holds, by kind, for the words of script events: read from
// the data folder's files and, for what lies inside scene files, through the game's own reader.
#pragma once

#include <array>
#include <string>
#include <vector>

enum NameKind : int {
  kNameObject,         // scene objects, whole and as the file part of their names
  kNameModel,          // models ("gorvin" of "gorvin_model")
  kNameScene,          // scene names
  kNameLocation,       // location files
  kNameLoadingScreen,  // loading-screen scenes
  kNameAnimation,      // animation files beside the models
  kNameItem,           // inventory items and the parts characters hold or wear
  kNameDialogue,       // dialogue files
  kNameSound,          // sound files
  kNameMovie,          // movies
  kNameScript,         // script files
  kNameLight,          // the captions lights are found by
  kNameTextKey,        // interface text keys (the prompts' questions)
  kNameTag,            // game-state tags that events and conditions name, and the mini-games'
  kNameTalkCode,       // conversation codes of the dialogue files ("b", "bc", "27")
  kNameSceneFile,      // the file names of the scenes ("cave.dk4"), as a location's entry scene
  kNameWord,           // every word of every event the data holds (mini-game commands, codes)
  kNameKindCount,
};

struct GameNames {
  std::array<std::vector<std::string>, kNameKindCount> lists;
  const std::vector<std::string>& operator[](NameKind kind) const { return lists[kind]; }
};

// Reads the names of the data in the working directory. Scene files are read with the game's
// reader, so a game must be running (its resource cache and interface exist); nothing of it changes.
GameNames ReadGameNames();
