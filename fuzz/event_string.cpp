// Queues arbitrary event strings (with scripts that include each other) and runs the queue.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "script/event_queue.h"

namespace {

void MakeScriptsOnce() {
  static bool made = [] {
    namespace fs = std::filesystem;
    // Allocated and never deleted, so the string is still valid when the exit handler reads it.
    static const std::string* folder =
        new std::string((fs::temp_directory_path() / ("dk4_fuzz_events_" + std::to_string(::getpid()))).string());
    fs::create_directories(*folder + "/scripts");
    // The two scripts queue each other, so a queue that reaches either one may never drain by
    // itself.
    std::ofstream(*folder + "/scripts/a.txt") << "walk 1 2\nscript b\nwait 0.5, x\n";
    std::ofstream(*folder + "/scripts/b.txt") << "script a\nfade in\n\n  lock  \n";
    fs::current_path(*folder);
    std::atexit([] { std::filesystem::remove_all(*folder); });
    return true;
  }();
  (void)made;
}

// The search stops at the field's size, so a missing terminator is detected without reading past
// the field.
bool Terminated(const char* field) { return std::memchr(field, 0, kEventWordSize) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MakeScriptsOnce();
  // The input has no terminator; the string adds the one that c_str() needs.
  std::string text(reinterpret_cast<const char*>(data), size);
  EventQueue q;
  q.QueueEvents(text.c_str(), nullptr, size % 2);
  for (const EventRecord& e : q.pending)
    if (!Terminated(e.verb) || !Terminated(e.arg1) || !Terminated(e.arg2) || !Terminated(e.arg3) ||
        !Terminated(e.arg4) || !e.verb[0])
      __builtin_trap();
  // The step limit ends runs whose scripts keep refilling the queue. Skips come at steps 3, 10, 17
  // and walking runs at 5, 16, 27; both fall on step 38.
  for (int i = 0; i < 64 && !q.pending.empty(); ++i) {
    q.Update(0.25f);
    if (i % 7 == 3) q.SkipEvent(' ', 0);
    if (i % 11 == 5) q.RunIfWalking();
    if (q.busy && q.current != &q.pending.front()) __builtin_trap();
  }
  return 0;
}
