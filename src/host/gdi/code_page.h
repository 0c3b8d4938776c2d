// The 8-bit code page of the game's texts (Windows-1251).
#pragma once

#include <cstdint>

// The Unicode letter of an 8-bit code; 0 to 127 are ASCII.
std::uint32_t Cp1251ToUnicode(unsigned char code);
