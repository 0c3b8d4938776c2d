// Bounded copies into fixed text fields: the text is cut to the field's size less one and always
// terminated.
#pragma once

#include <cstddef>
#include <span>

// Copies `text` (null reads as empty) into `out`; returns the number of characters stored.
std::size_t CopyText(std::span<char> out, const char* text);

// Copies at most `length` characters of `text` (stopping at its terminator).
std::size_t CopyText(std::span<char> out, const char* text, std::size_t length);
