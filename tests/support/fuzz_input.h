// Helpers of the fuzz targets: a folder of the fuzzing process's own for the inputs, and the
// input bytes written as a file there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A fresh folder below the temporary folder, named after `name` and the process, made on the first
// call and removed at exit; with `enter` it also becomes the working directory, where data paths
// start. Later calls return the same folder.
const std::string& FuzzFolder(const char* name, bool enter = false);

// Writes the bytes to `path` (below the fuzz folder when relative), making its folders; its path.
std::string WriteFuzzInput(const std::string& path, const std::uint8_t* data, std::size_t size);

// The text file "<stem>.txt" from the bytes after the first, or its converted twin "<stem>.dkt"
// when the first byte is odd; the other of the two is removed, and with no bytes both are. Whether
// the twin was written.
bool WriteFuzzTextFile(const std::string& stem, const std::uint8_t* data, std::size_t size);
