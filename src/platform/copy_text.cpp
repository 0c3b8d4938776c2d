/*
 * Cuts text to fit fixed buffers; the shorter form passes the largest length, so only the
 * terminator and the buffer limit it.
 */
#include "platform/copy_text.h"

#include <cstring>

std::size_t CopyText(std::span<char> out, const char* text) {
  return CopyText(out, text, static_cast<std::size_t>(-1));
}

std::size_t CopyText(std::span<char> out, const char* text, std::size_t length) {
  // Without this, size() - 1 would wrap to a huge limit.
  if (out.empty()) return 0;
  std::size_t n = 0;
  if (text) {
    const std::size_t limit = length < out.size() - 1 ? length : out.size() - 1;
    while (n < limit && text[n]) ++n;
    std::memcpy(out.data(), text, n);
  }
  out[n] = '\0';
  return n;
}
