#include "platform/text_file.h"

#include <cstring>

#include "host/win32/file_api.h"
#include "host/win32/files.h"
#include "platform/copy_text.h"

void SwapExtensionLetters(char* path, const char* letters) {
  if (!path || !letters || !letters[0] || !letters[1]) return;
  const std::size_t length = std::strlen(path);
  if (length < 4 || path[length - 4] != '.') return;
  path[length - 3] = letters[0];
  path[length - 2] = letters[1];
}

int FileExists(const char* path, const char* letters) {
  if (!path) return 0;
  char name[kMaxPathText + 1];
  CopyText(name, path);
  if (letters) SwapExtensionLetters(name, letters);
  HANDLE h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(h);
  return 1;
}

namespace {

bool ReadU16(std::FILE* f, std::uint16_t& value) {
  unsigned char b[2];
  if (std::fread(b, 1, 2, f) != 2) return false;
  value = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  return true;
}

TextFile* Wrap(std::FILE* f, bool converted) {
  auto* t = new TextFile;
  t->file = f;
  t->converted = converted;
  return t;
}

char* ReadConvertedLine(char* buffer, int size, TextFile* t) {
  if (t->linesLeft == 0) return nullptr;
  std::memset(buffer, 0, static_cast<std::size_t>(size));
  --t->linesLeft;
  std::uint16_t raw;
  // A file that ends early gives its missing lines as empty ones.
  if (!ReadU16(t->file, raw)) return buffer;
  const int length = static_cast<std::int16_t>(raw);
  if (length <= 0) return buffer;
  const int kept = length < size - 1 ? length : size - 1;
  const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(kept), t->file);
  for (std::size_t i = 0; i < got; ++i) buffer[i] = static_cast<char>(buffer[i] ^ kConvertedTextKey);
  // A decoded zero byte would end the line early; that is what the line holds.
  if (length > kept) std::fseek(t->file, length - kept, SEEK_CUR);
  return buffer;
}

char* ReadPlainLine(char* buffer, int size, std::FILE* f) {
  if (!std::fgets(buffer, size, f)) return nullptr;
  // Data from a Windows disc ends its lines with CR LF; text mode reads that as one newline.
  std::size_t n = std::strlen(buffer);
  if (n >= 2 && buffer[n - 2] == '\r' && buffer[n - 1] == '\n') {
    buffer[n - 2] = '\n';
    buffer[n - 1] = '\0';
  } else if (n >= 1 && buffer[n - 1] == '\r') {
    int next = std::fgetc(f);
    if (next == '\n')
      buffer[n - 1] = '\n';
    else if (next != EOF)
      std::ungetc(next, f);
  }
  return buffer;
}

}  // namespace

TextFile* OpenTextFile(char* path) {
  if (!path) return nullptr;
  if (FileExists(path, "dkx")) {
    SwapExtensionLetters(path, "dkx");
    if (std::FILE* f = DataFileOpen(path, "rb")) {
      TextFile* t = Wrap(f, true);
      if (!ReadU16(f, t->linesLeft)) t->linesLeft = 0;
      return t;
    }
    SwapExtensionLetters(path, "txt");
  }
  std::FILE* f = DataFileOpen(path, "r");
  return f ? Wrap(f, false) : nullptr;
}

char* ReadTextLine(char* buffer, std::int16_t size, TextFile* file) {
  if (!buffer || size < 1 || !file || !file->file) return nullptr;
  if (file->converted) return ReadConvertedLine(buffer, size, file);
  // A one-byte buffer holds no character, so a plain read would never get past its line.
  return size < 2 ? nullptr : ReadPlainLine(buffer, size, file->file);
}

void CloseTextFile(TextFile* file) {
  if (!file) return;
  if (file->file) std::fclose(file->file);
  delete file;
}
