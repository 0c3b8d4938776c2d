/*
 * Redirects the home and XDG variables into a temporary folder and undoes it on destruction. Each
 * Set saves the old value first, so nested instances must end in reverse order.
 */
#include "support/user_folders.h"

#include <atomic>
#include <cstdlib>

#include <unistd.h>

namespace fs = std::filesystem;

ScopedUserFolders::ScopedUserFolders() {
  static std::atomic<int> serial{0};
  root_ = fs::temp_directory_path() / ("dk4_user_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
  // An earlier process with the same pid may have left this folder behind. Only home is created
  // here; the other folders are just paths.
  fs::remove_all(root_);
  fs::create_directories(home());
  Set("HOME", home());
  Set("XDG_CONFIG_HOME", config());
  Set("XDG_DATA_HOME", data());
  Set("XDG_CACHE_HOME", root_ / "cache");
  Set("XDG_STATE_HOME", root_ / "state");
  Set("XDG_RUNTIME_DIR", runtime());
}

void ScopedUserFolders::Set(const char* variable, const fs::path& value) {
  const char* before = std::getenv(variable);
  // An unset variable is kept as nullopt, so it is unset again later rather than left empty.
  previous_.emplace_back(variable, before ? std::optional<std::string>(before) : std::nullopt);
  ::setenv(variable, value.c_str(), 1);
}

ScopedUserFolders::~ScopedUserFolders() {
  for (const auto& [variable, value] : previous_) {
    if (value)
      ::setenv(variable.c_str(), value->c_str(), 1);
    else
      ::unsetenv(variable.c_str());
  }
  std::error_code ec;
  // Owner rights are restored from the top down, each folder before the iterator enters it, so
  // that folders a test made unreadable can still be removed.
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
