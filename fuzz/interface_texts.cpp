// Reads arbitrary bytes as the interface texts "elements\text\interface.txt" (its converted twin
// when the first byte is odd) as the interface does when it is made, and looks up every key the
// game asks for and every key the file holds.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/fuzz_input.h"
#include "ui/interface.h"

namespace {

constexpr const char* kGameKeys[] = {
    "bold",     "loading",  "quicksave", "quickload", "save",     "load",     "loadfailed", "yes",      "no",
    "ok",       "cancel",   "quit",      "new",       "over",     "delconfirm", "code",     "password", "invalid",
    "savegame", "loadgame", "delete",    "options",   "options1", "options2", "options3", "options4", "done",
    "off",      "on",       "low",       "high"};

void Look(Interface& ui, const char* key) {
  char out[256] = "";
  ui.GetText(key, out);
  if (!std::memchr(out, 0, sizeof out)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzFolder("interface", true);
  WriteFuzzTextFile("elements/text/interface", data, size);
  Interface ui;  // without a device: no fonts, and cursors without pictures
  std::vector<std::string> keys;
  for (const InterfaceText& text : ui.texts) {
    if (!std::memchr(text.key, 0, sizeof text.key) || !std::memchr(text.value, 0, sizeof text.value)) __builtin_trap();
    // A key or a value ends at an "=" or a line end.
    for (const char* field : {text.key, text.value})
      if (std::strpbrk(field, "=\r\n")) __builtin_trap();
    keys.emplace_back(text.key);
  }
  for (const char* key : kGameKeys) Look(ui, key);
  for (const std::string& key : keys) Look(ui, key.c_str());
  for (std::uint16_t message = kMessageQuickSave; message <= kMessageLoadFailed; ++message) {
    ui.message = message;
    ui.messageTimer = kMessageSeconds;
    ui.Draw();  // the message's text is looked up; nothing is drawn without fonts
  }
  return 0;
}
