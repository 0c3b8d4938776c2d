// The seed corpus of the whole-game fuzz target: the end-to-end walkthrough and each mini-game
// played as steps on the running game, written as the inputs that play them again.
#pragma once

// Plays each (or only the one named `only`) and writes its input into `folder`, named after it;
// 0 when every play reached its goal and plays the same again, else 1 (what was reached is still
// written). With `trace` every step is printed.
int RecordSeedPlays(const char* folder, const char* only = nullptr, bool trace = false);
