// Data text files and their converted twins. A twin is the file whose three-letter extension has
// its first two letters replaced by "dk" (a.txt -> a.dkt); whenever it exists it is read instead.
// A converted text file is a 16-bit line count, then per line a signed 16-bit length and that
// many bytes, each XOR-ed with kConvertedTextKey (all integers little-endian).
#pragma once

#include <cstdint>
#include <cstdio>

constexpr std::uint8_t kConvertedTextKey = 0xA7;

// Longest path the file helpers take, less the terminator.
constexpr int kMaxPathText = 255;

// When a "." stands four places before the end of `path`, replaces the first two letters of the
// extension with the first two characters of `letters`, in place; otherwise leaves it unchanged.
void SwapExtensionLetters(char* path, const char* letters);

// Whether the file opens for reading: with `letters`, the file named by swapping them in (the
// caller's path stays unchanged); without, the path itself. 1 or 0.
int FileExists(const char* path, const char* letters);

// One open text file with its own reading state, so files may be read nested.
struct TextFile {
  std::FILE* file = nullptr;
  bool converted = false;
  std::uint16_t linesLeft = 0;  // converted mode: lines not yet read
};

// Opens the ".txt" file named in the writable buffer `path` (at least kMaxPathText + 1 bytes, or
// the length of the name it holds), preferring its converted twin; the buffer then names the file
// actually opened. Null when neither opens.
TextFile* OpenTextFile(char* path);

// The next line into `buffer` (always terminated), or null at the end. A plain file's line keeps
// its newline (a Windows line end reads as one "\n"); a converted file's line has none.
char* ReadTextLine(char* buffer, std::int16_t size, TextFile* file);

void CloseTextFile(TextFile* file);
