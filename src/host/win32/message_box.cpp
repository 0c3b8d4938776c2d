/*
 * Reports an error text twice over: the strings are turned into UTF-8, written to standard error,
 * and then shown in an SDL box if the environment names a display.
 */
#include "host/win32/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/gdi/code_page.h"
#include "host/win32/window_internal.h"

namespace {

std::string Utf8From1251(const char* text) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
    const std::uint32_t u = Cp1251ToUnicode(*p);
    // One to three UTF-8 bytes cover what an 8-bit code page maps to. U+0416 takes the middle
    // branch: 0xC0 | 0x10 and 0x80 | 0x16 give D0 96.
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && x11[0]) || (wayland && wayland[0]);
}

}  // namespace

int MessageBoxIndirectA(const MSGBOXPARAMSA* params) {
  if (!params || params->cbSize != sizeof(MSGBOXPARAMSA)) return 0;
  const std::string text = Utf8From1251(params->lpszText);
  const std::string caption = Utf8From1251(params->lpszCaption ? params->lpszCaption : "Error");
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  // Flushed before the box opens, because the box blocks until the user closes it.
  std::fflush(stderr);
  // SDL shows a box without being started; a failure leaves the text on standard error alone.
  if (HasDisplay()) SDL_ShowSimpleMessageBox(0, caption.c_str(), text.c_str(), SdlWindowOf(params->hwndOwner));
  return IDOK;
}
