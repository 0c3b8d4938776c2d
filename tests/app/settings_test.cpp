// The five settings in their registry key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/settings.h"
#include "support/user_folders.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "Software\\Kolvane\\Dekkel 4\\Settings";

// Stores the lines as the key's whole content: opening the file for writing empties it, so nothing
// remains from an earlier call. The key's folders are created first, since the stream would not
// make them.
void WriteKey(const ScopedUserFolders& folders, const std::string& lines) {
  const fs::path file = RegistryKeyFile(folders, kKey);
  fs::create_directories(file.parent_path());
  std::ofstream(file) << lines;
}

// Returns the stored text unchanged, so a test can check order and number format; a file that does
// not open gives an empty string.
std::string KeyText(const ScopedUserFolders& folders) {
  std::ifstream in(RegistryKeyFile(folders, kKey));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void SetAll(int music, int sound, int captions, int graphics, int slot) {
  MusicSetting = music;
  SoundSetting = sound;
  CaptionsSetting = captions;
  GraphicsSetting = graphics;
  SlotSetting = slot;
}

void ExpectAll(int music, int sound, int captions, int graphics, int slot) {
  EXPECT_EQ(MusicSetting, music);
  EXPECT_EQ(SoundSetting, sound);
  EXPECT_EQ(CaptionsSetting, captions);
  EXPECT_EQ(GraphicsSetting, graphics);
  EXPECT_EQ(SlotSetting, slot);
}

}  // namespace

// Stored numbers are hexadecimal 32-bit words read as signed: 0000000c gives 12, 00000063 gives 99
// and ffffffff gives -1. The full row lists the values in reverse, so their order in the file must
// not matter.
TEST(Settings, ReadFromTheKeyWithDefaultsForMissingValues) {
  ScopedUserFolders folders;
  struct Case {
    const char* what;
    const char* stored;
    int music, sound, captions, graphics, slot;
  } cases[] = {
      {"only Music", "\"Music\"=dword:00000003\n", 3, 7, 1, 1, 0},
      {"every value, taken without range tests",
       "\"Slot\"=dword:0000000c\n\"Graphics\"=dword:00000000\n\"Captions\"=dword:00000000\n"
       "\"Sound\"=dword:ffffffff\n\"Music\"=dword:00000063\n",
       99, -1, 0, 0, 12},
      {"an empty key", "", 7, 7, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteKey(folders, c.stored);
    SetAll(5, 5, 5, 5, 5);  // a value that cannot be read takes its default, not what the global held
    LoadSettings();
    ExpectAll(c.music, c.sound, c.captions, c.graphics, c.slot);
  }
}

TEST(Settings, SaveWritesAllFiveAndTheyReadBack) {
  ScopedUserFolders folders;
  WriteKey(folders, "\"Music\"=dword:00000003\n");
  // Only Music is stored, so the load fills the other four with defaults, and the save must write
  // those as well as the two changed values.
  LoadSettings();
  MusicSetting = 10;
  CaptionsSetting = 0;
  SaveSettings();
  EXPECT_EQ(KeyText(folders),
            "\"Music\"=dword:0000000a\n\"Sound\"=dword:00000007\n\"Captions\"=dword:00000000\n"
            "\"Graphics\"=dword:00000001\n\"Slot\"=dword:00000000\n");
  // Zeroes the globals so that the values checked next can only come from the file; 10 was stored
  // as 0000000a.
  SetAll(0, 0, 0, 0, 0);
  LoadSettings();
  ExpectAll(10, 7, 0, 1, 0);
}

TEST(Settings, AStoreThatCannotBeMadeKeepsTheSettingsAndSavesNothing) {
  ScopedUserFolders folders;
  // A plain file stands where the configuration folder should be, so no folder can be created
  // below it.
  std::ofstream(folders.root() / "not-a-folder") << "x";
  ::setenv("XDG_CONFIG_HOME", (folders.root() / "not-a-folder").c_str(), 1);
  // Counts everything below the root; an equal count after the save shows that it created no file
  // or folder.
  const auto entries = [&] {
    return std::distance(fs::recursive_directory_iterator(folders.root()), fs::recursive_directory_iterator());
  };
  const auto before = entries();
  LoadSettings();
  // These are the globals' starting values, so no earlier test in the same process may have
  // changed them.
  ExpectAll(7, 7, 1, 1, 0);
  SetAll(2, 3, 0, 0, 4);
  LoadSettings();  // the key does not open: what the globals hold stays
  ExpectAll(2, 3, 0, 0, 4);
  SaveSettings();
  EXPECT_EQ(entries(), before);
}
