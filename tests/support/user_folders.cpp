#include "support/user_folders.h"

#include <atomic>
#include <cstdlib>

#include <unistd.h>

namespace fs = std::filesystem;

ScopedUserFolders::ScopedUserFolders() {
  static std::atomic<int> serial{0};
  root_ = fs::temp_directory_path() / ("dk4_user_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
  fs::remove_all(root_);
  fs::create_directories(root_);
  ::setenv("XDG_CONFIG_HOME", config().c_str(), 1);
  ::setenv("XDG_DATA_HOME", data().c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
}

ScopedUserFolders::~ScopedUserFolders() {
  std::error_code ec;
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root_, ec);
}

fs::path RegistryKeyFile(const ScopedUserFolders& folders, const std::string& key) {
  std::string path = key;
  for (char& c : path)
    if (c == '\\') c = '/';
  return folders.config() / "dk4" / "registry" / "HKEY_CURRENT_USER" / (path + ".reg");
}
