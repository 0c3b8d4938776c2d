// Test helper: points the user's home and its configuration, data, cache and runtime folders (HOME
// and the XDG variables) into a fresh temporary folder for its lifetime, so settings, shared
// documents and single-instance locks of a test touch nothing of the real user. Every test
// program's main holds one for the whole process; a test may open its own inside it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScopedUserFolders {
 public:
  ScopedUserFolders();
  // Removes the folder and gives the variables back the values they had before.
  ~ScopedUserFolders();
  ScopedUserFolders(const ScopedUserFolders&) = delete;
  ScopedUserFolders& operator=(const ScopedUserFolders&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path home() const { return root_ / "home"; }
  std::filesystem::path config() const { return root_ / "config"; }
  std::filesystem::path data() const { return root_ / "data"; }
  std::filesystem::path runtime() const { return root_ / "runtime"; }

 private:
  void Set(const char* variable, const std::filesystem::path& value);

  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> previous_;
};

// The settings file of a registry key under HKEY_CURRENT_USER ("a\b" -> <config>/.../a/b.reg).
std::filesystem::path RegistryKeyFile(const ScopedUserFolders& folders, const std::string& key);
