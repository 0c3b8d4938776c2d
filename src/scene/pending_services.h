// Stand-ins for services that other parts of the game provide; each goes once the real one exists.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include "host/win32/files.h"

inline std::size_t CopyText(std::span<char> out, const char* text) {
  if (out.empty()) return 0;
  if (!text) text = "";
  std::size_t n = std::strlen(text);
  if (n >= out.size()) n = out.size() - 1;
  std::memmove(out.data(), text, n);
  out[n] = 0;
  return n;
}

inline bool ContainsNoCase(const char* text, const char* part) {
  char a[256], b[256];
  std::size_t i = 0;
  for (; text && text[i] && i < 255; ++i) a[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  a[i] = 0;
  for (i = 0; part && part[i] && i < 255; ++i) b[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(part[i])));
  b[i] = 0;
  return std::strstr(a, b) != nullptr;
}

inline void SplitWords(const char* text, const char* delimiters, std::span<char> w1, std::span<char> w2 = {},
                       std::span<char> w3 = {}, std::span<char> w4 = {}, std::span<char> w5 = {}) {
  std::span<char> words[5] = {w1, w2, w3, w4, w5};
  for (auto w : words)
    if (!w.empty()) w[0] = 0;
  char copy[256];
  CopyText(copy, text);
  char* token = std::strtok(copy, delimiters);
  for (int i = 0; i < 5 && token && !words[i].empty(); ++i) {
    CopyText(words[i], token);
    token = std::strtok(nullptr, delimiters);
  }
}

inline int EvalCondition(const char* condition) {
  return !condition || !condition[0] || std::strcmp(condition, "1") == 0;
}

inline int GraphicsSetting = 1;

struct TextFile {
  std::FILE* file = nullptr;
};
inline TextFile* OpenTextFile(char* path) {
  std::FILE* f = DataFileOpen(path, "rt");
  return f ? new TextFile{f} : nullptr;
}
inline char* ReadTextLine(char* buffer, std::int16_t size, TextFile* file) { return std::fgets(buffer, size, file->file); }
inline void CloseTextFile(TextFile* file) {
  std::fclose(file->file);
  delete file;
}
