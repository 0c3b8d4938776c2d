// Name matching and word splitting, used by every lookup by name and by every event and condition.
#pragma once

#include <span>

// Texts are considered up to this many characters.
constexpr int kMaxLineText = 255;

// Whether `part` occurs in `text`, ignoring ASCII case. An empty part occurs in every text.
bool ContainsNoCase(const char* text, const char* part);

// Splits `text` at runs of the `delimiters` characters into up to five words, each cut to its
// buffer less one. Every given buffer is emptied first; an empty span stands for no buffer and
// ends the splitting. The text itself is not changed and no shared tokenizer state is used.
void SplitWords(const char* text, const char* delimiters, std::span<char> w1, std::span<char> w2 = {},
                std::span<char> w3 = {}, std::span<char> w4 = {}, std::span<char> w5 = {});

// The part of `path` after its last backslash, or the whole path.
void FileNamePart(std::span<char> out, const char* path);

// A tokenizer with its own state, splitting like strtok: runs of delimiters separate tokens,
// leading and trailing ones are dropped.
class TokenCursor {
 public:
  TokenCursor(const char* text, const char* delimiters) : text_(text ? text : ""), delimiters_(delimiters) {}
  // The next token's start and length; false when none is left.
  bool Next(const char*& start, int& length);

 private:
  const char* text_;
  const char* delimiters_;
};
