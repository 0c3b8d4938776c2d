// The program entry.
#include "app/win_main.h"
#include "host/win32/process_heap.h"

int main() {
  KeepFreedHeapMemory();
  // WinMain takes a non-const LPSTR, so this is a writable array, not a literal.
  char commandLine[] = "";
  constexpr int kShowNormal = 1;
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, kShowNormal);
}
