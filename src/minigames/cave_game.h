// The cave game: three or four crystals glow in a random order, and the player picks the doors in
// that order, one cave scene further for each right door. Its progress lives in the game state:
// the tag "cavestatus" (right doors so far, 99 after a wrong one) and the state "caveorder".
#pragma once

#include <cstdint>

// Commands "start" (n: 3 or 4 crystals), "resume" and "door" (n: the door, 1 to 5); any other
// command, and "start" with another n, does nothing.
void CaveGame(const char* command, std::int16_t n);

// The stored glow order: its count (3 for a text of at most 5 characters, else 4) and its values,
// read from the end one digit every two characters; a place before the text's start gives -1.
int ReadCaveOrder(const char* text, int values[4]);
