// What a saved game read from its file still has to apply once its "load" event runs.
#pragma once

#include <cstdint>
#include <list>

struct SavedItem {
  char name[64] = {};
  std::uint16_t state = 0;
};

struct PendingLoad {
  char location[32] = {};
  char scene[256] = {};
  float playerPosition[3] = {};
  float playerRotation[3] = {};
  int playerPresent = 0;  // the file held the player's pose, in range
  float followerPosition[3] = {};
  float followerRotation[3] = {};
  int followerPresent = 0;  // likewise the following character's
  std::list<SavedItem> items;
};
