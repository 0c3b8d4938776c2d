// The registry, as far as a program keeps a few numbers in it: keys under HKEY_CURRENT_USER with
// REG_DWORD values. Each key is a small text file under the user's configuration folder
// ("dk4/registry/HKEY_CURRENT_USER/<key path>.reg"), one line per value in the order they were
// first set; a value written is on disc when RegSetValueExA returns.
#pragma once

#include "host/win32/file_api.h"
#include "host/win32/types.h"

struct RegistryKeyObject;
using HKEY = RegistryKeyObject*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LPBYTE = BYTE*;

inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
constexpr DWORD REG_DWORD = 4;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr LONG ERROR_MORE_DATA = 234;

// Opens the key, creating it (and the keys above it) when missing; ERROR_SUCCESS or an error
// code (ERROR_ACCESS_DENIED when the store cannot be read or made, ERROR_INVALID_HANDLE for a
// root other than HKEY_CURRENT_USER, ERROR_INVALID_PARAMETER for an empty, "." or ".." part).
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
// Reads a value (4 bytes, REG_DWORD): ERROR_FILE_NOT_FOUND when the key has none of that name
// (names ignore ASCII case), ERROR_MORE_DATA when the buffer is too small (the size needed then
// goes to dataSize); with no buffer only the type and size are given.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
// Writes a REG_DWORD value (anything else is ERROR_INVALID_PARAMETER); the key must have been
// opened with KEY_SET_VALUE.
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG RegCloseKey(HKEY key);
