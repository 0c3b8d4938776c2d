// The shell's special folders, as far as the game asks for them: the all-users documents folder
// is a folder of the game's own under the user's data folder ("dk4/Shared Documents" in
// XDG_DATA_HOME or ~/.local/share), made when it is asked for.
#pragma once

#include "host/win32/types.h"

constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr int MAX_PATH = 260;

// Writes the folder's path (at most MAX_PATH bytes with the terminator) to `path`; FALSE for any
// other folder, or when the folder cannot be made or its path is too long. The window and the
// create flag are not used: the folder is always made.
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int folder, BOOL create);
