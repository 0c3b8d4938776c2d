// Reads arbitrary bytes as a font file registered as the caption font is, then draws every
// character code from it into a bitmap as the texture fonts do, bold, italic and at two sizes.
// The seed names its family "Fuzzed Font"; inputs that change the name find no font.
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstdlib>

#include "host/gdi/gdi.h"
#include "support/fuzz_input.h"
#include "support/gdi_canvas.h"

namespace {

constexpr int kSide = 256;

void DrawEveryCode(HFONT font) {
  Canvas canvas(kSide, kSide, font);
  if (!canvas.bits) __builtin_trap();
  SetTextColor(canvas.dc, RGB(255, 255, 255));
  SetBkColor(canvas.dc, RGB(0, 0, 0));
  int x = 0, y = 0;
  for (int code = 32; code < 256; ++code) {
    const char c = static_cast<char>(code);
    SIZE size{};
    if (!GetTextExtentPoint32A(canvas.dc, &c, 1, &size) || size.cx < 0 || size.cy < 0) __builtin_trap();
    if (x + size.cx + 10 > kSide) {
      x = 0;
      y = (y + size.cy + 1) % kSide;
    }
    ExtTextOutA(canvas.dc, x, y, ETO_OPAQUE, nullptr, &c, 1, nullptr);
    x = (x + size.cx + 10) % kSide;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1 << 16)) return 0;
  FuzzFolder("font", true);
  WriteFuzzInput("fonts/fuzz.ttf", data, size);
  // The last input's registration goes, so that fonts do not pile up over a run.
  FcConfigAppFontClear(nullptr);
  if (AddFontResourceA("fonts\\fuzz.ttf") <= 0) return 0;
  for (int style = 0; style < 4; ++style) {
    const int height = style < 2 ? -16 : -(1 + (size % 97));
    HFONT font = CreateFontA(height, 0, 0, 0, style & 1 ? FW_BOLD : FW_NORMAL, style & 2 ? 1 : 0, 0, 0, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, "Fuzzed Font");
    if (!font) continue;
    DrawEveryCode(font);  // which lets the font go
  }
  return 0;
}
