/*
 * Runs the Windows-style file calls against real files: names are matched whatever their letter
 * case or slashes, failures are checked by their error codes, and written bytes are read back
 * through the standard library. Each file test first creates a ScopedDataDir, since the relative
 * names given to the API and to the standard library have to mean the same folder. Global memory
 * blocks are tested separately and need no folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/win32/file_api.h"
#include "support/data_files.h"

namespace fs = std::filesystem;

TEST(FileApi, MixedCaseBackslashPathsOpenRealFiles) {
  ScopedDataDir dir;
  WriteFileBytes("Elements/Text/Errors.TXT", "running text");
  for (const char* name : {"elements\\text\\errors.txt", "ELEMENTS\\TEXT\\ERRORS.TXT", "Elements/Text/Errors.TXT"}) {
    SCOPED_TRACE(name);
    HANDLE h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Starts at 7, so the 0 expected below shows that the call wrote the upper half of the size.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 12u);
    EXPECT_EQ(high, 0u);
    // Zero-filled, so the 12 bytes read end in a terminator for the string comparison.
    char buf[32] = {};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));
    EXPECT_EQ(got, 12u);
    EXPECT_STREQ(buf, "running text");
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));  // at the end: success, nothing read
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(CloseHandle(h));
  }
}

TEST(FileApi, FailuresAsWindowsReportsThem) {
  ScopedDataDir dir;
  fs::create_directories("saved");
  WriteFileBytes("saved/quick.dk4", "x");
  struct Case {
    const char* name;
    DWORD access, disposition, error;
  } cases[] = {
      {"saved\\none.dk4", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"nofolder\\none.dk4", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"saved", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"saved\\quick.dk4", GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
      {"nofolder\\new.dk4", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"saved\\quick.dk4", GENERIC_READ, 99, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that an error left by the previous case can't pass for this one's.
    SetLastError(0);
    EXPECT_EQ(CreateFileA(c.name, c.access, 0, nullptr, c.disposition, 0, nullptr), INVALID_HANDLE_VALUE);
    // Either of the two not-found codes is accepted for a missing file or folder; the other errors
    // must match exactly.
    if (c.error == ERROR_FILE_NOT_FOUND || c.error == ERROR_PATH_NOT_FOUND)
      EXPECT_TRUE(GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND);
    else
      EXPECT_EQ(GetLastError(), c.error);
  }
  // Starts at 5 to show that a failed read still sets the count to 0.
  DWORD n = 5;
  char b;
  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, &b, 1, &n, nullptr));
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(WriteFile(nullptr, &b, 1, &n, nullptr));
  EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(CloseHandle(nullptr));
}

TEST(FileApi, CreateAlwaysTruncatesAndWritesLandInTheResolvedFolder) {
  ScopedDataDir dir;
  WriteFileBytes("Saved/Slot1.dk4", "old contents that are long");
  HANDLE h = CreateFileA("SAVED\\slot1.dk4", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Opening succeeded, yet the last error tells that a file was replaced. It has to be read before
  // another call can change it.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileSize(h, nullptr), 0u);
  char two[2];
  DWORD n = 9;
  EXPECT_TRUE(ReadFile(h, two, 2, &n, nullptr));  // an empty file reads nothing and succeeds
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(WriteFile(h, "ab", 2, &n, nullptr));
  EXPECT_EQ(n, 2u);
  EXPECT_TRUE(CloseHandle(h));
  // Opened under the original spelling, so finding "ab" proves that the existing file was
  // rewritten and no second one made beside it.
  std::ifstream in("Saved/Slot1.dk4", std::ios::binary);
  std::string back((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(back, "ab");

  h = CreateFileA("saved\\new.dk4", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // The new file must land in the existing `Saved` folder although the call spelled it in lower
  // case.
  EXPECT_TRUE(fs::exists("Saved/new.dk4"));

  // Writing through a read-only handle fails.
  h = CreateFileA("saved\\new.dk4", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  CloseHandle(h);
}

TEST(FileApi, GlobalBlocks) {
  auto* zeroed = static_cast<unsigned char*>(GlobalAlloc(GPTR, 64));
  ASSERT_NE(zeroed, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(zeroed[i], 0);
  std::memset(zeroed, 1, 64);
  EXPECT_EQ(GlobalFree(zeroed), nullptr);
  void* empty = GlobalAlloc(GMEM_FIXED, 0);
  // A block of size zero still gets an address of its own, which has to be freed.
  EXPECT_NE(empty, nullptr);
  EXPECT_EQ(GlobalFree(empty), nullptr);
  // GlobalFree returns null for success, and freeing null counts as success.
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}
