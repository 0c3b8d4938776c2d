// Test helper: points the user's configuration, data, cache and runtime folders (the XDG
// variables) into a fresh temporary folder for its lifetime, so settings, shared documents and
// single-instance locks of a test touch nothing of the real user.
#pragma once

#include <filesystem>
#include <string>

class ScopedUserFolders {
 public:
  ScopedUserFolders();
  ~ScopedUserFolders();
  ScopedUserFolders(const ScopedUserFolders&) = delete;
  ScopedUserFolders& operator=(const ScopedUserFolders&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path config() const { return root_ / "config"; }
  std::filesystem::path data() const { return root_ / "data"; }
  std::filesystem::path runtime() const { return root_ / "runtime"; }

 private:
  std::filesystem::path root_;
};

// The settings file of a registry key under HKEY_CURRENT_USER ("a\b" -> <config>/.../a/b.reg).
std::filesystem::path RegistryKeyFile(const ScopedUserFolders& folders, const std::string& key);
