// The chopper game: the villain's model flies a machine across the scene in the flying mode of
// walking characters while jellyfish cross it; a crash starts the flight again ten seconds
// earlier, and after 69 seconds the machine leaves for the next location. The tag
// "chopperstatus" holds the whole seconds of flight reached.
#pragma once

#include <cstdint>

// Commands "start", "leave", "load" (n: the flight time), "die", "reset" and "spawn"; any other
// command, and every command in a scene without the flyer, does nothing.
void ChopperGame(const char* command, std::uint32_t n);
