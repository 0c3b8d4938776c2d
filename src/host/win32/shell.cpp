/*
 * Answers a request for the shared documents folder with a folder below the user's data folder,
 * made before its path is handed out.
 */
#include "host/win32/shell.h"

#include <cstring>
#include <string>

#include "host/win32/user_folders.h"

BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int folder, BOOL) {
  if (!path || (folder & ~CSIDL_FLAG_CREATE) != CSIDL_COMMON_DOCUMENTS) return FALSE;
  const std::string documents = UserDataFolder() + "/dk4/Shared Documents";
  // The terminator needs a byte as well: with MAX_PATH 260, 259 characters still fit.
  if (documents.size() >= static_cast<std::size_t>(MAX_PATH) || !MakeFolders(documents)) return FALSE;
  std::memcpy(path, documents.c_str(), documents.size() + 1);
  return TRUE;
}
