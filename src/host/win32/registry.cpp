/*
 * Keeps DWORD values in one text file per key. RegCreateKeyExA turns the key path into a file
 * path, makes the file if needed and returns an object with the path and the requested access.
 * Queries and writes read the whole file afresh and cache nothing, so handles to the same key see
 * each other's finished writes. Every handle obtained this way must go to RegCloseKey, which frees
 * it.
 */
#include "host/win32/registry.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/win32/handles.h"
#include "host/win32/user_folders.h"

// HKEY_CURRENT_USER is a number cast to a pointer to this type and points at no object, so each
// function compares against it before touching a member.
struct RegistryKeyObject {
  std::string path;  // the key's file
  REGSAM access = 0;
};

namespace {

using Values = std::vector<std::pair<std::string, DWORD>>;

// Each line: "Name"=dword:XXXXXXXX. Lines of any other form are passed over.
bool ReadValues(const std::string& path, Values& values) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 2 || line[0] != '"') continue;
    // The search starts past the opening quote. In "Width"=dword:00000320 the match is at 6, the
    // name is the five characters before it, and the digits start at 14: 0x320 is 800.
    const std::size_t close = line.find("\"=dword:", 1);
    if (close == std::string::npos) continue;
    const char* digits = line.c_str() + close + 8;
    char* end = nullptr;
    const unsigned long value = std::strtoul(digits, &end, 16);
    // Passes over lines with no hexadecimal digits or a value beyond 32 bits, which a 64-bit
    // unsigned long would otherwise take.
    if (end == digits || value > 0xFFFFFFFFul) continue;
    values.emplace_back(line.substr(1, close - 1), static_cast<DWORD>(value));
  }
  return true;
}

// Writes a new file beside the old one and puts it in place, so a failed write leaves the old.
bool WriteValues(const std::string& path, const Values& values) {
  // The file is built from the parsed list alone, so lines that ReadValues passed over are gone
  // after a write.
  std::string text;
  for (const auto& [name, value] : values) {
    char number[16];
    std::snprintf(number, sizeof number, "%08x", static_cast<unsigned>(value));
    text += "\"" + name + "\"=dword:" + number + "\n";
  }
  const std::string temporary = path + ".new";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose comes first in the test so that the file is closed on every path; it can also be the
  // first to report a full disc, as the data is buffered. The rename happens only after a complete
  // write, and it replaces the old file in one step.
  if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool FileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// "a\b\c" as the folder path "a/b/c"; false for an empty, "." or ".." part.
bool KeyPath(const char* subKey, std::string& out) {
  out.clear();
  std::string part;
  const std::string text = subKey ? subKey : "";
  // Runs one step past the text, so the end closes the last part just as a backslash does. An
  // empty key or a trailing backslash thus leaves an empty part and is refused.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\\') {
      // A slash inside a part would add a folder level of its own.
      if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos) return false;
      out += "/" + part;
      part.clear();
    } else {
      part += text[i];
    }
  }
  return true;
}

// A quote or line break would spoil the one-line form that ReadValues expects.
bool ValidValueName(const char* name) { return std::strpbrk(name, "\"\r\n") == nullptr; }

}  // namespace

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (key != HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
  std::string keyPath;
  if (!KeyPath(subKey, keyPath)) return ERROR_INVALID_PARAMETER;
  const std::string path = UserConfigFolder() + "/dk4/registry/HKEY_CURRENT_USER" + keyPath + ".reg";
  bool created = false;
  if (!FileExists(path)) {
    // The folders must exist before the file can be written. The empty list makes an empty file,
    // so the key exists before it has values.
    if (!MakeFolders(path.substr(0, path.rfind('/'))) || !WriteValues(path, {})) return ERROR_ACCESS_DENIED;
    created = true;
  } else if (::access(path.c_str(), R_OK) != 0) {
    return ERROR_ACCESS_DENIED;
  }
  // Values are written by replacing the file, which takes a writable folder.
  if ((access & KEY_SET_VALUE) && ::access(path.substr(0, path.rfind('/')).c_str(), W_OK) != 0)
    return ERROR_ACCESS_DENIED;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = new RegistryKeyObject{path, access};
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (!key || key == HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
  if (!(key->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  Values values;
  if (!ReadValues(key->path, values)) return ERROR_ACCESS_DENIED;
  const char* name = valueName ? valueName : "";
  for (const auto& [stored, value] : values) {
    if (::strcasecmp(stored.c_str(), name) != 0) continue;
    // Set before the size check, so the caller learns the type even with ERROR_MORE_DATA.
    if (type) *type = REG_DWORD;
    if (data) {
      if (*dataSize < sizeof value) {
        *dataSize = sizeof value;
        return ERROR_MORE_DATA;
      }
      std::memcpy(data, &value, sizeof value);
    }
    if (dataSize) *dataSize = sizeof value;
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  if (!key || key == HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
  if (!(key->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  // A null name means the empty name, stored as ""=dword:... and read back as such.
  const char* name = valueName ? valueName : "";
  if (type != REG_DWORD || !data || dataSize != sizeof(DWORD) || !ValidValueName(name)) return ERROR_INVALID_PARAMETER;
  DWORD value;
  // Copied bytewise, because a BYTE pointer need not be aligned for a DWORD.
  std::memcpy(&value, data, sizeof value);
  Values values;
  // All values are read and written back, since the file is replaced whole. An existing value is
  // changed in place and keeps its position and the spelling of its name; a new one goes to the
  // end.
  if (!ReadValues(key->path, values)) return ERROR_ACCESS_DENIED;
  bool replaced = false;
  for (auto& [stored, old] : values) {
    if (::strcasecmp(stored.c_str(), name) == 0) {
      old = value;
      replaced = true;
      break;
    }
  }
  if (!replaced) values.emplace_back(name, value);
  return WriteValues(key->path, values) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegCloseKey(HKEY key) {
  if (!key || key == HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}
