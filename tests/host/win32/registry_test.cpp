// Registry keys as settings files under the user's configuration folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/win32/registry.h"
#include "support/user_folders.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "Software\\Kolvane\\Dekkel 4\\Settings";

// Gives "" for a missing file as well as for an empty one, so a comparison with "" does not tell
// the two apart.
std::string Contents(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The type is checked only on success, since a failed query need not fill it in. The result goes
// back to the caller, because several tests expect a failure.
LONG Query(HKEY key, const char* name, DWORD& value) {
  DWORD type = 0, size = sizeof value;
  const LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  if (result == ERROR_SUCCESS) {
    EXPECT_EQ(type, REG_DWORD);
  }
  return result;
}

LONG Set(HKEY key, const char* name, DWORD value) {
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Both opens an existing key and makes a new one; the disposition tells which. A failure is
// recorded without ending the test.
HKEY Open(REGSAM access, DWORD* disposition = nullptr) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                            disposition),
            ERROR_SUCCESS);
  return key;
}

}  // namespace

TEST(Registry, ValuesLiveInTheKeyFileAcrossOpenings) {
  ScopedUserFolders folders;
  DWORD disposition = 0;
  HKEY key = Open(KEY_QUERY_VALUE | KEY_SET_VALUE, &disposition);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  EXPECT_EQ(Set(key, "Music", 3), ERROR_SUCCESS);
  EXPECT_EQ(Set(key, "Sound", 0xFFFFFFFFu), ERROR_SUCCESS);
  EXPECT_EQ(Set(key, "music", 4), ERROR_SUCCESS);  // names ignore case: replaced in place
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The replaced value keeps its place and its first spelling, "Music", and numbers are written as
  // eight hex digits. The file is read after the key is closed.
  EXPECT_EQ(Contents(RegistryKeyFile(folders, kKey)), "\"Music\"=dword:00000004\n\"Sound\"=dword:ffffffff\n");

  key = Open(KEY_QUERY_VALUE, &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  DWORD value = 0;
  EXPECT_EQ(Query(key, "MUSIC", value), ERROR_SUCCESS);
  EXPECT_EQ(value, 4u);
  EXPECT_EQ(Query(key, "Sound", value), ERROR_SUCCESS);
  EXPECT_EQ(value, 0xFFFFFFFFu);
  // A marker value: a query that finds nothing must leave the caller's variable alone, so that a
  // default set beforehand survives.
  value = 77;
  EXPECT_EQ(Query(key, "Captions", value), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(value, 77u);
  EXPECT_EQ(Set(key, "Captions", 1), static_cast<LONG>(ERROR_ACCESS_DENIED));  // opened for reading only
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// A line without digits, or with a number over 32 bits such as 1ffffffff, counts as no value at
// all, and a bad line does not hide the good ones after it.
TEST(Registry, QueryBuffersAndDamagedLines) {
  ScopedUserFolders folders;
  fs::create_directories(RegistryKeyFile(folders, kKey).parent_path());
  std::ofstream(RegistryKeyFile(folders, kKey))
      << "garbage\n\"Music\"=dword:\n\"Slot\"=dword:0000000a\n\"Big\"=dword:1ffffffff\n\"Graphics\"=dword:1";
  HKEY key = Open(KEY_QUERY_VALUE);
  DWORD value = 0;
  EXPECT_EQ(Query(key, "Music", value), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Query(key, "Big", value), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Query(key, "Graphics", value), ERROR_SUCCESS);  // no newline at the end
  EXPECT_EQ(value, 1u);

  // Two bytes cannot hold a four-byte value, so the call fails and reports the size needed. With
  // no buffer at all the same question succeeds, which is how a caller asks for the size first.
  BYTE small[2] = {};
  DWORD size = sizeof small, type = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Slot", nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Slot", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(type, REG_DWORD);
  RegCloseKey(key);
}

TEST(Registry, RefusedKeysAndValues) {
  ScopedUserFolders folders;
  HKEY key = nullptr;
  // Keys become paths under the configuration folder, so empty parts, dots and forward slashes are
  // refused before they can name another place.
  for (const char* bad : {"", "Software\\..\\x", "Software\\\\x", "a/b", "Software\\."}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, bad, 0, nullptr, 0, KEY_QUERY_VALUE, nullptr, &key, nullptr),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(key, nullptr);
  }
  key = Open(KEY_SET_VALUE | KEY_QUERY_VALUE);
  const char text[] = "text";
  // Only the type differs from a normal write: it is not REG_DWORD, so the value is refused.
  EXPECT_EQ(RegSetValueExA(key, "Name", 0, 1, reinterpret_cast<const BYTE*>(text), sizeof text),
            static_cast<LONG>(ERROR_INVALID_PARAMETER));
  // Names stand between quotes, one value to a line; a quote or a line break inside a name would
  // spoil the file for later reads.
  EXPECT_EQ(Set(key, "Bad\"Name", 1), static_cast<LONG>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Set(key, "Bad\nName", 1), static_cast<LONG>(ERROR_INVALID_PARAMETER));
  RegCloseKey(key);
  // None of the refused values may leave a trace in the file.
  EXPECT_EQ(Contents(RegistryKeyFile(folders, kKey)), "");
}

TEST(Registry, AStoreThatCannotBeWritten) {
  ScopedUserFolders folders;
  // The configuration folder is a file: no key can be made.
  std::ofstream(folders.root() / "file") << "x";
  ::setenv("XDG_CONFIG_HOME", (folders.root() / "file").c_str(), 1);
  // Starts as a non-null value, so the check below proves that the failed call cleared it.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_QUERY_VALUE, nullptr, &key, nullptr),
            static_cast<LONG>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(key, nullptr);

  // An existing key in a read-only folder still reads, but opens for writing no more.
  ::setenv("XDG_CONFIG_HOME", folders.config().c_str(), 1);
  const fs::path file = RegistryKeyFile(folders, kKey);
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "\"Music\"=dword:00000003\n";
  // Read and search rights still let the file be found and read, but nothing can be created in the
  // folder.
  fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(file.parent_path().c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights over every file";
  key = Open(KEY_QUERY_VALUE);
  DWORD value = 0;
  EXPECT_EQ(Query(key, "Music", value), ERROR_SUCCESS);
  EXPECT_EQ(value, 3u);
  RegCloseKey(key);
  // The refusal comes when the key is opened, not at the first attempt to set a value.
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            static_cast<LONG>(ERROR_ACCESS_DENIED));
}
