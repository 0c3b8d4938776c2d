/*
 * Finds the user's folders from the XDG variables, falling back to fixed names below the home
 * folder, and creates folder chains. Finding a path creates nothing: callers pass it to
 * MakeFolders when they need it to exist.
 */
#include "host/win32/user_folders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string HomeFolder() {
  // A HOME that is unset or relative is passed over for the user database, and /tmp is the last
  // resort.
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/tmp";
}

// The variable's value when it is an absolute path (relative ones are to be ignored), else
// `fallback` below the home folder.
std::string XdgFolder(const char* variable, const char* fallback) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  return HomeFolder() + "/" + fallback;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string UserDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string UserRuntimeFolder() {
  if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value && value[0] == '/') return value;
  return XdgFolder("XDG_CACHE_HOME", ".cache");
}

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  // Starts at 1 to skip the root slash. "/a/b" makes "/a" first and then, with no slash left, the
  // whole path.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // EEXIST is also what mkdir reports for a plain file, so the end result is checked here.
  return IsFolder(path);
}
