// Reads arbitrary bytes as script files: "scripts\input.txt" and "scripts\a.txt" (their converted
// twins when the first byte is odd) hold the same bytes, so lines may include either script, or
// themselves. Every line becomes at most one event with bounded words, and inclusion ends.
#include <cstdint>
#include <cstring>
#include <string>

#include "script/event_queue.h"
#include "support/fuzz_input.h"

namespace {

bool Terminated(const char* field) { return std::memchr(field, 0, kEventWordSize) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Two scripts of n lines that include each other give up to n * n events: kept cheap.
  if (size < 1 || size > 2048) return 0;
  FuzzFolder("scripts", true);
  for (const char* name : {"input", "a"}) WriteFuzzTextFile(std::string("scripts/") + name, data, size);
  EventQueue queue;
  LoadScript("input", &queue);
  // A plain line of at least two bytes, or a converted one, makes each event; nesting multiplies.
  const std::size_t lines = size + 1;
  if (queue.pending.size() > lines * lines) __builtin_trap();
  for (const EventRecord& e : queue.pending) {
    if (!e.verb[0] || !Terminated(e.verb) || !Terminated(e.arg1) || !Terminated(e.arg2) || !Terminated(e.arg3) ||
        !Terminated(e.arg4))
      __builtin_trap();
    if (std::strchr(e.verb, ' ') || std::strchr(e.arg1, ' ')) __builtin_trap();
  }
  queue.QueueEvents("script input", nullptr, 1);
  return 0;
}
