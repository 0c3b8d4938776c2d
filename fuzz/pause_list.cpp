// Reads arbitrary bytes as the pause list's labels "elements\text\pausemenu.txt" (its converted
// twin when the first byte is odd) as the pause menu does when it is made; the list then opens,
// is pointed at and chosen from with the keys, and slides away.
#include <cstdint>
#include <cstring>

#include "menus/pause_menu.h"
#include "support/fuzz_input.h"
#include "ui/interface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzFolder("pauselist", true);
  static Interface* const ui = new Interface;  // measures the labels; without a device, as 0 x 0
  (void)ui;
  const bool twin = WriteFuzzTextFile("elements/text/pausemenu", data, size);
  PauseMenu menu;
  if (menu.itemCount < 0 || menu.itemCount > kMenuItemMax) __builtin_trap();
  for (int i = 0; i < menu.itemCount; ++i) {
    const char* item = menu.items[i];
    // A plain file's line keeps no line end; a converted one holds whatever bytes it holds.
    if (strnlen(item, kMenuItemSize) == kMenuItemSize || (!twin && std::strchr(item, '\n'))) __builtin_trap();
  }
  menu.Open();
  for (int frame = 0; frame < 10 && menu.slidePhase; ++frame) menu.Update(0.2f);
  for (int y = 0; y < 600; y += 37)
    if (menu.HitTestItem(400, y) >= menu.itemCount) __builtin_trap();
  menu.OnKeyDown(13, 0);  // Enter over no item chooses nothing
  menu.OnKeyDown('P', 0);
  for (int frame = 0; frame < 10 && menu.slidePhase; ++frame) menu.Update(0.2f);
  return 0;
}
