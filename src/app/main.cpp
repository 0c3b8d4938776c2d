// The program entry.
#include "app/win_main.h"

int main() {
  char commandLine[] = "";
  constexpr int kShowNormal = 1;
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, kShowNormal);
}
