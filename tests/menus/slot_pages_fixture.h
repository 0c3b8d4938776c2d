// The save and load pages' fixture, without a device: a pause menu over a scene, with slot files
// written by the real save code into a private working folder and documents folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/window.h"
#include "host/win32/files.h"
#include "host/win32/shell.h"
#include "menus/pause_menu.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "state/save_game_file.h"
#include "state/save_paths.h"
#include "support/event_queue_view.h"
#include "support/scene_files.h"
#include "support/user_folders.h"
#include "ui/interface.h"

namespace slotpages {

namespace fs = std::filesystem;

constexpr std::uint32_t kKeyEnter = 13;

inline std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::uint32_t Point(int x, int y) { return static_cast<std::uint32_t>(x) | static_cast<std::uint32_t>(y) << 16; }

// The centre of the slot at page position p.
inline std::uint32_t SlotPoint(int p) { return Point(50 + 250 * (p % 3) + 100, 125 + 200 * (p / 3) + 75); }

class SlotPages : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.WriteText("elements\\text\\pausemenu.txt", "Resume\nOptions\nSave\nLoad\nQuit\n");
    dir.WriteText("elements\\text\\interface.txt",
                  "yes=Yes\nno=No\nok=Ok\ncancel=Cancel\nover=Overwrite?\ndelconfirm=Delete it?\n"
                  "savegame=Save game\nloadgame=Load game\ndelete=Delete\n");
    fs::create_directories(dir.path() / "saved");
    TheEventQueue = new EventQueue;
    new Interface;
    TheCurrentScene = &scene;
    new GameState;
    menu = new PauseMenu;
  }
  void TearDown() override {
    delete menu;
    delete TheGameState;
    delete TheInterface;
    TheCurrentScene = nullptr;
    delete TheEventQueue;
    TheEventQueue = nullptr;
    TheCurrentChapter = 0;
  }
  fs::path Saved(const std::string& file) const { return dir.path() / "saved" / file; }
  fs::path Documents() const {
    char folder[MAX_PATH] = {};
    EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, folder, CSIDL_COMMON_DOCUMENTS, FALSE));
    return folder;
  }
  // Slot k holds the tag "game" k, the description "GAME k" and a thumbnail "thumb k".
  void SaveSlot(int k, const fs::path& folder = {}) {
    TheGameState->SetTag("game", static_cast<std::uint16_t>(k));
    const std::string name = "slot" + std::to_string(k);
    ASSERT_EQ(TheGameState->SaveGame(name.c_str(), ("GAME " + std::to_string(k)).c_str()), 1);
    const fs::path where = folder.empty() ? dir.path() / "saved" : folder;
    if (!folder.empty()) fs::rename(Saved(name + ".dk4"), where / (name + ".dk4"));
    std::ofstream(where / (name + ".bmp"), std::ios::binary) << "thumb " << k;
  }
  void SaveSlots(std::initializer_list<int> slots) {
    for (int k : slots) SaveSlot(k);
  }
  // The game a slot holds, by its tag; -1 when it has none that reads.
  static int GameIn(int k) {
    char path[kSavePathSize];
    ExistingSavePath(path, ("slot" + std::to_string(k)).c_str(), "dk4");
    const std::string bytes = ReadBytes(ResolveDataPath(path));
    SaveGameFile file;
    if (!ParseSaveGameFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), file)) return -1;
    for (const TagRecord& tag : file.tags)
      if (std::string(tag.name) == "game") return tag.value;
    return -1;
  }
  void Key(std::uint32_t key) { menu->OnKeyDown(key, 0); }
  void Click(std::uint32_t point) {
    menu->Update(0.3f);  // no double click
    menu->OnMouseDown(0, point);
  }
  void DoubleClick(std::uint32_t point) {
    Click(point);
    menu->Update(0.05f);
    menu->OnMouseDown(0, point);
  }
  std::vector<std::string> Events() const { return PendingEvents(*TheEventQueue); }
  // Opens the list and lets it slide in.
  void OpenList() {
    menu->Open();
    while (menu->slidePhase) menu->Update(1);
  }

  ScopedUserFolders folders;
  TempDataDir dir;
  Scene scene;
  PauseMenu* menu = nullptr;
};

}  // namespace slotpages
