/*
 * Gives a test its own working directory and fills it with files. ScopedDataDir switches the whole
 * process's directory, so relative paths passed to the writers land in its folder while it lives.
 */
#include "support/data_files.h"

#include <atomic>
#include <fstream>

#include <unistd.h>

#include "platform/text_file.h"

namespace fs = std::filesystem;

ScopedDataDir::ScopedDataDir() {
  static std::atomic<int> serial{0};
  // The process id separates parallel test runs, the serial separates folders within one run.
  root_ = fs::temp_directory_path() /
          ("dk4_data_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
  fs::remove_all(root_);
  fs::create_directories(root_);
  old_ = fs::current_path();
  fs::current_path(root_);
}

ScopedDataDir::~ScopedDataDir() {
  std::error_code ec;
  // Leaves the folder before deleting it; the error codes keep the destructor from throwing.
  fs::current_path(old_, ec);
  fs::remove_all(root_, ec);
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string ConvertedTextBytes(const std::vector<std::string>& lines, std::optional<std::uint16_t> count) {
  std::string out;
  auto put16 = [&](unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  // Counts and lengths are stored plain, low byte first; only the characters are XORed with the
  // key. One line "ab" gives 01 00 02 00 and two coded bytes.
  put16(count ? *count : static_cast<unsigned>(lines.size()));
  for (const std::string& line : lines) {
    put16(static_cast<unsigned>(line.size()));
    for (char c : line) out += static_cast<char>(c ^ kConvertedTextKey);
  }
  return out;
}

void WriteConvertedTextFile(const std::string& path, const std::vector<std::string>& lines,
                            std::optional<std::uint16_t> count) {
  WriteFileBytes(path, ConvertedTextBytes(lines, count));
}
