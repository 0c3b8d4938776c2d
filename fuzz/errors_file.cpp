// Reads arbitrary bytes as the error texts "elements\text\errors.txt" (its converted twin when the
// first byte is odd) and shows the start-up boxes from them, without a display: the box's line on
// standard error, caught here, is one line without the "=" that ends a text.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/error_message.h"
#include "support/fuzz_input.h"

namespace {

// What the box writes to standard error, which is given back afterwards.
std::string ShownLine(const char* textKey) {
  std::fflush(stderr);
  std::FILE* caught = std::tmpfile();
  if (!caught) return "\n";
  const int saved = ::dup(2);
  ::dup2(::fileno(caught), 2);
  ShowErrorMessage("error", textKey);
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::string line(4096, '\0');
  std::rewind(caught);
  line.resize(std::fread(line.data(), 1, line.size(), caught));
  std::fclose(caught);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (FuzzFolder("errors", true), ::unsetenv("DISPLAY"), ::unsetenv("WAYLAND_DISPLAY"), true);
  (void)ready;
  WriteFuzzTextFile("elements/text/errors", data, size);
  for (const char* key : {"running", "virtual"}) {
    const std::string line = ShownLine(key);
    // Caption and text of at most 255 bytes each, 3 bytes of UTF-8 at most for each of them.
    if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1 || line.find('=') != std::string::npos ||
        line.size() > 2 * 3 * 255 + 3)
      __builtin_trap();
  }
  return 0;
}
