// Reads arbitrary bytes as a converted text file: the first byte picks the line buffer's size.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "support/fuzz_input.h"

namespace {

void ReadAllLines(int bufferSize) {
  char path[256];
  std::snprintf(path, sizeof path, "%s/input.txt", FuzzFolder("text").c_str());
  TextFile* t = OpenTextFile(path);
  if (!t) return;
  std::vector<char> line(static_cast<std::size_t>(bufferSize));
  int lines = 0;
  while (ReadTextLine(line.data(), static_cast<std::int16_t>(bufferSize), t)) {
    if (line[static_cast<std::size_t>(bufferSize) - 1] != '\0') __builtin_trap();
    // A 16-bit count bounds a converted file; a plain one has at most a line per byte.
    if (++lines > 70000) __builtin_trap();
  }
  CloseTextFile(t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int bufferSize = data[0] + 1;
  const std::string twin = WriteFuzzInput(FuzzFolder("text") + "/input.dkt", data + 1, size - 1);
  const std::string plain = FuzzFolder("text") + "/input.txt";
  ReadAllLines(bufferSize);  // as a converted twin
  std::rename(twin.c_str(), plain.c_str());
  ReadAllLines(bufferSize);  // the same bytes as a plain file
  std::remove(plain.c_str());
  return 0;
}
