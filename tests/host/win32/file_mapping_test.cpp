// Named mappings as a running-copy marker: taken once per name, by this or another process, and
// free again when the holder closes it or dies.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include "host/win32/file_mapping.h"
#include "support/user_folders.h"

namespace {

HANDLE Create(const char* name) { return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32, name); }

// A child process that takes `name` and then waits to be killed; returns its id once it holds it.
pid_t HolderProcess(const char* name) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    HANDLE mapping = Create(name);
    const char answer = mapping && GetLastError() == ERROR_SUCCESS ? 'y' : 'n';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char answer = 0;
  const bool held = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
  ::close(ready[0]);
  if (!held && child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
  }
  return child;
}

}  // namespace

TEST(FileMapping, ANameIsTakenOnceUntilItsHandleCloses) {
  ScopedUserFolders folders;
  HANDLE first = Create("Dekkel Fendrill 4");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  HANDLE second = Create("Dekkel Fendrill 4");
  ASSERT_NE(second, nullptr);  // a handle comes back all the same
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  HANDLE other = Create("Dekkel Fendrill 5");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  // The name lives while any handle to it does.
  EXPECT_TRUE(CloseHandle(first));
  HANDLE third = Create("Dekkel Fendrill 4");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(CloseHandle(third));
  EXPECT_TRUE(CloseHandle(second));
  HANDLE again = Create("Dekkel Fendrill 4");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(CloseHandle(again));
  EXPECT_TRUE(CloseHandle(other));
}

TEST(FileMapping, AnotherProcessHoldsTheNameUntilItIsKilled) {
  ScopedUserFolders folders;
  const pid_t holder = HolderProcess("Dekkel Fendrill 4");
  ASSERT_GT(holder, 0);
  HANDLE seen = Create("Dekkel Fendrill 4");
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(CloseHandle(seen));

  // A crash leaves no lock behind.
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  HANDLE taken = Create("Dekkel Fendrill 4");
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(CloseHandle(taken));
}

TEST(FileMapping, NamesWithPathCharactersStayInTheLockFolder) {
  ScopedUserFolders folders;
  for (const char* name : {"../../escape", "a/b", "a%2Fb"}) {
    SCOPED_TRACE(name);
    HANDLE h = Create(name);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);  // "a/b" and "a%2Fb" are different names
    EXPECT_TRUE(CloseHandle(h));
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folders.root()))
    if (entry.is_regular_file()) {
      EXPECT_EQ(entry.path().parent_path().filename(), "dk4-mappings") << entry.path();
    }
}

TEST(FileMapping, RefusedRequests) {
  ScopedUserFolders folders;
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 0, "x"), nullptr);  // no size
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(CreateFileMappingA(nullptr, nullptr, PAGE_READONLY, 0, 32, "x"), nullptr);  // not the paging file
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // No lock folder can be made: the creation fails, and that is all.
  std::filesystem::create_directories(folders.root() / "blocked");
  { std::FILE* f = std::fopen((folders.root() / "blocked" / "file").c_str(), "w"); std::fclose(f); }
  ::setenv("XDG_RUNTIME_DIR", (folders.root() / "blocked" / "file").c_str(), 1);
  EXPECT_EQ(Create("Dekkel Fendrill 4"), nullptr);

  HANDLE unnamed = Create(nullptr);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(CloseHandle(unnamed));
}
