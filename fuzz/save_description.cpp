// Reads arbitrary bytes as the start of a saved game for the save and load pages' descriptions:
// a file that begins with a whole 'DESC' chunk gives its text, cut to 31 characters; any other
// gives the empty text.
#include <cstdint>
#include <cstring>
#include <string>

#include "state/game_state.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzFolder("description", true);
  WriteFuzzInput("saved/slot1.dk4", data, size);
  char description[32];
  std::memset(description, 'x', sizeof description);
  if (GameState::ReadSaveDescription("saved\\slot1.dk4", description) != 1) __builtin_trap();
  if (!std::memchr(description, 0, sizeof description)) __builtin_trap();
  std::string expected;
  if (size >= 4 + 32 && std::memcmp(data, "CSED", 4) == 0)
    expected.assign(reinterpret_cast<const char*>(data) + 4, strnlen(reinterpret_cast<const char*>(data) + 4, 31));
  if (expected != description) __builtin_trap();
  return 0;
}
