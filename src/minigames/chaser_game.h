// The chaser game: the player runs where the mouse points and collects ten items while the robot
// double chases him; all ten open an exit door, a capture puts everything back. Its progress is
// the tags "chasestatus" (the restart entry point and the exit door's choice), "chasecount" and
// the items' own "patty1" .. "patty10".
#pragma once

#include <cstdint>

// Commands "start", "capture", "reset", "pickup", "resume", "door", "leave" and "load"; any other
// command, and every command in a scene without the robot double or a player, does nothing.
void ChaserGame(const char* command, std::uint32_t n);
