// The real game inside this process, for the whole-game fuzz target and the soak: started the way
// the program starts it, on the demo data built into a folder of the process's own, with user
// folders and a loopback sound device of its own. Its window is on SDL's offscreen video driver,
// where no display's focus, exposure or pointer events come in between, and its clock is moved by
// hand, so that a run of the same steps plays the same game.
#pragma once

#include <cstdint>
#include <string>

#include "host/win32/window.h"

// Builds the demo data into a folder of the process's own (the working directory from then on)
// and makes the user folders, once; processes forked afterwards share them. An empty text when
// ready, else why not.
std::string PrepareGameData();
// PrepareGameData, then the window and the device of this process, once.
std::string OpenGameProcess();

// A fresh game: the process's saved games and settings removed, start-up run as the program runs
// it, and the first frames played until the title is shown and idle. An empty text when the title
// came, else what went wrong.
std::string BeginGame(std::uint32_t seed);
// Shuts the game down as the program does at its end.
void EndGame();
// Whether a game is running (between BeginGame and EndGame, and it has not quit).
bool GameRunning();

// One iteration of the main loop with the clock moved on by `dt` seconds: the world update, the
// sound mixed for that time, the paint and every pending message. Without `paint` the window is
// not invalidated, as when Windows runs several updates into one paint: the paint changes nothing
// the next frames see and is most of a frame's cost, so steps of many frames paint their last.
void RunFrame(float dt, bool paint = true);
// Posts an input message to the window and dispatches it (and whatever else is pending but the
// paint) through the window procedure at once.
void SendInput(UINT message, WPARAM wParam, LPARAM lParam);

// Totals since the process started.
struct GameClock {
  std::uint64_t frames = 0;
  double seconds = 0;       // game time
  double worldSeconds = 0;  // game time while the pause menu was not active
};
const GameClock& TotalTime();

// The folder the game runs in (its data and its "saved" folder).
const std::string& GameFolder();
