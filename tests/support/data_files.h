// Test helpers for data files: a private working folder and writers of plain and converted files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Makes a fresh temporary folder the working directory for its lifetime (data paths are relative
// to it) and removes it afterwards.
class ScopedDataDir {
 public:
  ScopedDataDir();
  ~ScopedDataDir();
  ScopedDataDir(const ScopedDataDir&) = delete;
  ScopedDataDir& operator=(const ScopedDataDir&) = delete;
  const std::filesystem::path& path() const { return root_; }

 private:
  std::filesystem::path root_, old_;
};

// Writes `bytes` to `path` (a '/'-separated path below the working directory), creating folders.
void WriteFileBytes(const std::string& path, const std::string& bytes);

// The bytes of a converted text file holding `lines`; `count` overrides the stored line count.
std::string ConvertedTextBytes(const std::vector<std::string>& lines, std::optional<std::uint16_t> count = {});

void WriteConvertedTextFile(const std::string& path, const std::vector<std::string>& lines,
                            std::optional<std::uint16_t> count = {});
