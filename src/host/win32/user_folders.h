// The per-user folders behind the stand-ins that keep things between runs (registry settings,
// shared documents, the single-instance locks), after the XDG base-directory rules: a variable
// holding an absolute path wins, else the usual folder under the home directory.
#pragma once

#include <string>

// XDG_CONFIG_HOME or ~/.config.
std::string UserConfigFolder();
// XDG_DATA_HOME or ~/.local/share.
std::string UserDataFolder();
// XDG_RUNTIME_DIR when it is set, else XDG_CACHE_HOME or ~/.cache.
std::string UserRuntimeFolder();

// Creates `path` and every missing folder above it (private to the user); true when it is a
// folder afterwards.
bool MakeFolders(const std::string& path);
