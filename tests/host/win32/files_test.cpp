/*
 * Checks that paths written the Windows way, with backslashes and any letter case, reach the real
 * files when they are opened, renamed, moved or removed. The fixture builds a small folder tree
 * and makes it the working directory, so the tests pass relative paths and then look at the disc
 * under exact names through std::filesystem. The last test puts a hook in front of the file
 * changes; the hook lives outside the fixture, so that test has to take it out again itself.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/win32/files.h"
#include "host/win32/files_testing.h"

namespace fs = std::filesystem;

class DataPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time apart. Tests within one process
    // share the name, so TearDown must empty it for the next one.
    root_ = fs::temp_directory_path() / ("dk4_paths_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "Scenes" / "Chapter1");
    std::ofstream(root_ / "Scenes" / "Chapter1" / "Beach.DK4") << "beach";
    old_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    // The working directory belongs to the whole process: it is put back before the folder it
    // points to is deleted.
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  fs::path root_, old_;
};

TEST_F(DataPathTest, BackslashesAndAnyCaseOpenTheRealFile) {
  for (const char* written : {"scenes\\chapter1\\beach.dk4", "SCENES\\CHAPTER1\\BEACH.dk4", "Scenes/Chapter1/Beach.DK4"}) {
    SCOPED_TRACE(written);
    std::FILE* f = DataFileOpen(written, "rb");
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    // Five bytes go into a zeroed buffer of eight, so the string compared next is terminated.
    EXPECT_EQ(std::fread(buf, 1, 5, f), 5u);
    EXPECT_STREQ(buf, "beach");
    std::fclose(f);
  }
}

TEST_F(DataPathTest, MissingFileFailsAndNewFileLandsInResolvedFolder) {
  EXPECT_EQ(DataFileOpen("scenes\\chapter1\\none.dk4", "rb"), nullptr);
  EXPECT_EQ(DataFileOpen("nofolder\\beach.dk4", "rb"), nullptr);
  // Existing folders are matched in any case, while the new name keeps its spelling: the file
  // lands in Scenes/Chapter1 and not in a second folder called SCENES.
  std::FILE* f = DataFileOpen("SCENES\\chapter1\\new.txt", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(fs::exists(root_ / "Scenes" / "Chapter1" / "new.txt"));
  EXPECT_EQ(DataFileRename("scenes\\chapter1\\NEW.TXT", "scenes\\chapter1\\renamed.txt"), 0);
  EXPECT_TRUE(fs::exists(root_ / "Scenes" / "Chapter1" / "renamed.txt"));
  EXPECT_EQ(DataFileRemove("Scenes\\Chapter1\\Renamed.txt"), 0);
  EXPECT_FALSE(fs::exists(root_ / "Scenes" / "Chapter1" / "renamed.txt"));
}

// As on Windows, a folder is no file: a reader would otherwise take its huge size for data.
TEST_F(DataPathTest, AFolderDoesNotOpenAsAFile) {
  for (const char* written : {".", "scenes", "SCENES\\chapter1", "scenes\\chapter1\\"}) {
    SCOPED_TRACE(written);
    EXPECT_EQ(DataFileOpen(written, "rb"), nullptr);
  }
}

TEST_F(DataPathTest, MovingNeverReplacesAFile) {
  std::ofstream(root_ / "Scenes" / "Chapter1" / "Cave.dk4") << "cave";
  // Another letter case of an existing name is that file too.
  EXPECT_NE(DataFileMove("scenes\\chapter1\\cave.dk4", "scenes\\chapter1\\BEACH.dk4"), 0);
  std::ifstream beach(root_ / "Scenes" / "Chapter1" / "Beach.DK4");
  std::string text;
  beach >> text;
  EXPECT_EQ(text, "beach");
  EXPECT_TRUE(fs::exists(root_ / "Scenes" / "Chapter1" / "Cave.dk4"));
  EXPECT_EQ(DataFileMove("scenes\\chapter1\\cave.dk4", "scenes\\chapter1\\grotto.dk4"), 0);
  EXPECT_TRUE(fs::exists(root_ / "Scenes" / "Chapter1" / "grotto.dk4"));
  EXPECT_FALSE(fs::exists(root_ / "Scenes" / "Chapter1" / "Cave.dk4"));
  // The source went away with the move before, so this one has nothing to move.
  EXPECT_NE(DataFileMove("scenes\\chapter1\\cave.dk4", "scenes\\chapter1\\other.dk4"), 0);
}

TEST_F(DataPathTest, TheChangeHookSeesEveryRemovalRenameAndMoveFirstAndMayRefuseThem) {
  std::ofstream(root_ / "Scenes" / "a.txt") << "a";
  std::vector<std::string> seen;
  bool refuse = true;
  filestest::SetFileChangeHook([&](const char* from, const char* to) {
    // A removal reaches the hook with a null target. The paths are recorded as the caller wrote
    // them, backslashes included.
    seen.push_back(std::string(from) + " > " + (to ? to : "gone"));
    return !refuse;
  });
  // Refused changes fail and leave the file as it was.
  EXPECT_NE(DataFileRename("scenes\\a.txt", "scenes\\b.txt"), 0);
  // Read straight after the refused rename, before another call can set errno anew.
  EXPECT_EQ(errno, EIO);
  EXPECT_NE(DataFileMove("scenes\\a.txt", "scenes\\b.txt"), 0);
  EXPECT_NE(DataFileRemove("scenes\\a.txt"), 0);
  EXPECT_TRUE(fs::exists(root_ / "Scenes" / "a.txt"));
  refuse = false;
  EXPECT_EQ(DataFileRename("scenes\\a.txt", "scenes\\b.txt"), 0);
  EXPECT_EQ(DataFileMove("scenes\\b.txt", "scenes\\c.txt"), 0);
  EXPECT_EQ(DataFileRemove("scenes\\c.txt"), 0);
  EXPECT_FALSE(fs::exists(root_ / "Scenes" / "c.txt"));
  // The hook holds references to `seen` and `refuse`, so it must go before they do.
  filestest::SetFileChangeHook({});
  // Six entries: three refused calls, then the same three kinds allowed.
  EXPECT_EQ(seen, (std::vector<std::string>{"scenes\\a.txt > scenes\\b.txt", "scenes\\a.txt > scenes\\b.txt",
                                            "scenes\\a.txt > gone", "scenes\\a.txt > scenes\\b.txt",
                                            "scenes\\b.txt > scenes\\c.txt", "scenes\\c.txt > gone"}));
}
