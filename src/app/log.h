// The game's one diagnostic channel: printf-style lines, each with its line end. They are
// discarded unless the environment variable DK4_LOG names a file, which then receives every line
// of the run, so that a player or a maintainer can read why the game refused something.
#pragma once

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tells the player why something cannot be shown: the line goes to standard error, where a player
// can read it, and to the log, the first time the run meets it; later ones are kept back.
void TellOnce(const char* format, ...) __attribute__((format(printf, 1, 2)));
