// The main of every test program: before any test runs, the process gets a home and user folders
// of its own, so that no test, and nothing a test starts, reads or writes the player's settings,
// saved games or shared documents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/user_folders.h"

int main(int argc, char** argv) {
  // An X display of the user's own keeps its cookie where it was.
  if (!std::getenv("XAUTHORITY") && std::getenv("HOME"))
    ::setenv("XAUTHORITY", (std::string(std::getenv("HOME")) + "/.Xauthority").c_str(), 0);
  const ScopedUserFolders folders;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
