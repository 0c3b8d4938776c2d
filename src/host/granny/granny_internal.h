// What the run time's files hold behind the public structures: one arena of allocations per
// section, so a freed section takes its data with it and the pointers into it become null.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/granny/granny_file.h"

struct granny_file {
  std::vector<std::unique_ptr<std::byte[]>> blocks[GrannyStandardSectionCount];
  std::vector<void**> pointers[GrannyStandardSectionCount];  // cleared when the section goes
  granny_file_info* info = nullptr;
};

namespace granny {

// Zeroed storage for count objects in a section of the file.
template <class T>
T* Allocate(granny_file* file, int section, size_t count) {
  if (count == 0) return nullptr;
  auto block = std::make_unique<std::byte[]>(sizeof(T) * count);  // value-initialised: zeroes
  T* p = reinterpret_cast<T*>(block.get());
  file->blocks[section].push_back(std::move(block));
  return p;
}

// Storage whose pointer (held at *slot) is cleared when its section is freed.
template <class T>
T* AllocateData(granny_file* file, int section, size_t count, T** slot) {
  T* p = Allocate<T>(file, section, count);
  *slot = p;
  if (section != GrannyStandardMainSection) file->pointers[section].push_back(reinterpret_cast<void**>(slot));
  return p;
}

inline const char* CopyString(granny_file* file, const std::string& text) {
  char* p = Allocate<char>(file, GrannyStandardMainSection, text.size() + 1);
  std::memcpy(p, text.c_str(), text.size() + 1);
  return p;
}

// Reads a glTF asset (binary or JSON with embedded data) into a new file; null when damaged.
granny_file* ReadGltf(const unsigned char* data, size_t size, const char* fromFileName);

// Byte offset of a named member in a vertex layout, or -1; *type and *width describe it.
int FindMember(const granny_data_type_definition* layout, const char* name, int* type, int* width);

}  // namespace granny
