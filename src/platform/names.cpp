/*
 * Searches and cuts short texts without changing them. SplitWords walks a local copy with a
 * TokenCursor, which holds only pointers, so the text and delimiters must outlive the cursor.
 */
#include "platform/names.h"

#include <cctype>
#include <cstring>

#include "platform/copy_text.h"

namespace {

int LengthUpTo(const char* text, int limit) {
  int n = 0;
  while (n < limit && text[n]) ++n;
  return n;
}

// The cast matters because tolower is undefined for negative values other than EOF.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

bool TokenCursor::Next(const char*& start, int& length) {
  text_ += std::strspn(text_, delimiters_);
  if (!*text_) return false;
  start = text_;
  length = static_cast<int>(std::strcspn(text_, delimiters_));
  text_ += length;
  return true;
}

bool ContainsNoCase(const char* text, const char* part) {
  if (!part) part = "";
  if (!text) text = "";
  const int textLength = LengthUpTo(text, kMaxLineText);
  const int partLength = LengthUpTo(part, kMaxLineText);
  // An empty part matches at once, even in an empty text; a part longer than the text never enters
  // the loop.
  for (int at = 0; at + partLength <= textLength; ++at) {
    int i = 0;
    while (i < partLength && Lower(text[at + i]) == Lower(part[i])) ++i;
    if (i == partLength) return true;
  }
  return false;
}

void SplitWords(const char* text, const char* delimiters, std::span<char> w1, std::span<char> w2,
                std::span<char> w3, std::span<char> w4, std::span<char> w5) {
  std::span<char> words[] = {w1, w2, w3, w4, w5};
  for (auto& w : words)
    if (!w.empty()) w[0] = '\0';
  char copy[kMaxLineText + 1];
  CopyText(copy, text);
  TokenCursor tokens(copy, delimiters ? delimiters : " ");
  for (auto& w : words) {
    const char* start;
    int length;
    // Buffers not reached stay empty from the clearing above.
    if (w.empty() || !tokens.Next(start, length)) break;
    CopyText(w, start, static_cast<std::size_t>(length));
  }
}

void FileNamePart(std::span<char> out, const char* path) {
  if (!path) path = "";
  const char* slash = std::strrchr(path, '\\');
  // Only a backslash separates: "tex\wall.bmp" gives "wall.bmp", and a path ending in one gives an
  // empty name.
  CopyText(out, slash ? slash + 1 : path);
}
