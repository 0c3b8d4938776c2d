// Model files for the run time's tests: written into a private folder, read back with the run time.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "gltf/gltf_builder.h"
#include "host/granny/granny.h"

// The folder name joins the process id with a counter, so test processes running at once, and
// several ModelFiles in one test, keep the same file names apart.
class ModelFiles {
 public:
  ModelFiles() {
    dir_ = std::filesystem::temp_directory_path() /
           ("dk4_granny_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
  }
  ~ModelFiles() {
    // With an error code, a failed removal doesn't throw; an exception leaving a destructor would
    // end the process.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // `json` alone picks the text or binary form; the name's extension isn't looked at.
  std::string Write(const std::string& name, const gltf::Asset& asset, bool json = false) {
    std::string path = Path(name);
    bool ok = json ? gltf::WriteFile(path, gltf::WriteGltfJson(asset)) : gltf::WriteFile(path, gltf::WriteGlb(asset));
    EXPECT_TRUE(ok) << path;
    return path;
  }

 private:
  static inline int counter_ = 0;
  std::filesystem::path dir_;
};

// A read file that frees itself.
struct LoadedFile {
  // Must stay declared before `info`, whose initializer reads it.
  granny_file* file = nullptr;
  granny_file_info* info = nullptr;
  explicit LoadedFile(const std::string& path) : file(GrannyReadEntireFile(path.c_str())), info(GrannyGetFileInfo(file)) {}
  ~LoadedFile() { GrannyFreeFile(file); }
  // A copy would free the same file twice.
  LoadedFile(const LoadedFile&) = delete;
  LoadedFile& operator=(const LoadedFile&) = delete;
};
