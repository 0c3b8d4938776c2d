#include <gtest/gtest.h>

#include <filesystem>

#include "host/win32/shell.h"
#include "support/user_folders.h"

TEST(Shell, SharedDocumentsAreAFolderOfTheUsersDataMadeOnDemand) {
  ScopedUserFolders folders;
  char path[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_DOCUMENTS, FALSE));
  EXPECT_EQ(std::filesystem::path(path), folders.data() / "dk4" / "Shared Documents");
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, 0x0005, FALSE));  // any other folder

  // A data folder whose path leaves no room within MAX_PATH, or cannot be made, gives nothing.
  ::setenv("XDG_DATA_HOME", (folders.root() / std::string(250, 'x')).c_str(), 1);
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_DOCUMENTS, TRUE));
  ::setenv("XDG_DATA_HOME", "/proc/no-such-place", 1);
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_DOCUMENTS, TRUE));

  // A relative XDG path is no XDG path: the home folder's default takes its place.
  ::setenv("XDG_DATA_HOME", "relative", 1);
  ::setenv("HOME", (folders.root() / "home").c_str(), 1);
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_DOCUMENTS | CSIDL_FLAG_CREATE, FALSE));
  EXPECT_EQ(std::filesystem::path(path), folders.root() / "home" / ".local" / "share" / "dk4" / "Shared Documents");
}
