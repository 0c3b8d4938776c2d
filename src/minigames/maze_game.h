// The maze game: the player character is steered by the mouse through a maze scene whose trigger
// hotspots and walls the scene provides. The tag "mazestatus" marks a maze in progress.
#pragma once

#include <cstdint>

// Commands "start" (n is kept in "mazestatus"), "leave" and "load"; any other command, and any
// command in a scene without a player character, does nothing.
void MazeGame(const char* command, std::uint16_t n);
