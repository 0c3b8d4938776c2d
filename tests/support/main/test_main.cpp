// The main of every test program: before any test runs, the process gets a home and user folders
// of its own, so that no test, and nothing a test starts, reads or writes the player's settings,
// saved games or shared documents; and, where there is a display, an X server of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/program_run.h"
#include "support/user_folders.h"

namespace {

bool ListsTestsOnly(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // An X display of the user's own keeps its cookie where it was.
  if (!std::getenv("XAUTHORITY") && std::getenv("HOME"))
    ::setenv("XAUTHORITY", (std::string(std::getenv("HOME")) + "/.Xauthority").c_str(), 0);
  // Test programs running side by side on one X server see each other's windows take the focus,
  // cover and uncover theirs and move the pointer. The server is never closed here: something may
  // still talk to it on the way out, and it ends with the process.
  if (std::getenv("DISPLAY") && !ListsTestsOnly(argc, argv)) {
    static const PrivateDisplay* display = new PrivateDisplay;
    if (!display->ok()) std::fprintf(stderr, "no X server of its own: the tests share %s\n", std::getenv("DISPLAY"));
  }
  const ScopedUserFolders folders;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
