/*
 * Gives a fuzz target one scratch folder per process and puts inputs there as files. The first
 * FuzzFolder call fixes the folder, whatever name later calls pass, and registers its removal at
 * exit. Until then relative paths go to the working directory.
 */
#include "support/fuzz_input.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const std::string* g_folder = nullptr;  // kept alive past static destruction for the exit handler

}  // namespace

const std::string& FuzzFolder(const char* name, bool enter) {
  if (!g_folder) {
    const fs::path p = fs::temp_directory_path() / ("dk4_fuzz_" + std::string(name) + "_" + std::to_string(::getpid()));
    fs::create_directories(p);
    g_folder = new std::string(p.string());
    if (enter && ::chdir(g_folder->c_str()) != 0) std::abort();
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(*g_folder, ignored);
    });
  }
  return *g_folder;
}

std::string WriteFuzzInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const fs::path full = fs::path(path).is_absolute() || !g_folder ? fs::path(path) : fs::path(*g_folder) / path;
  std::error_code ignored;
  if (full.has_parent_path()) fs::create_directories(full.parent_path(), ignored);
  if (std::FILE* f = std::fopen(full.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return full.string();
}

bool WriteFuzzTextFile(const std::string& stem, const std::uint8_t* data, std::size_t size) {
  const bool twin = size > 0 && (data[0] & 1);
  std::error_code ignored;
  const fs::path base = g_folder ? fs::path(*g_folder) : fs::path();
  // Both forms are removed first, so a file left by the previous input cannot be read instead. A
  // first byte of 3 is odd, so the remaining bytes become the .dkt file.
  for (const char* extension : {".txt", ".dkt"}) fs::remove(base / (stem + extension), ignored);
  if (size > 0) WriteFuzzInput(stem + (twin ? ".dkt" : ".txt"), data + 1, size - 1);
  return twin;
}
