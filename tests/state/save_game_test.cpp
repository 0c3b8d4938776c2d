// Saved games: the file's chunks, save and load through the real files of a temporary working
// directory and documents folder, applying a loaded game, damaged files and failed writes.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/win32/shell.h"
#include "menus/pause_menu.h"
#include "platform/copy_text.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "script/condition.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "state/save_game_file.h"
#include "support/event_queue_view.h"
#include "support/scene_files.h"
#include "support/user_folders.h"
#include "ui/interface.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, because the iterator over a failed stream
// is at its end from the start. Tests that need a file therefore also check its content or that it
// exists.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces any file already at the path. The stream is a temporary, so the bytes are flushed and
// the file closed before the function returns, and a load right after sees them all.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// The chunk tags of a file in order, as their four letters.
std::vector<std::string> ChunkOrder(const std::string& bytes) {
  SaveGameFile file;
  std::vector<std::string> order;
  std::size_t pos = 0;
  // Payload sizes without the four tag bytes, so a DESC chunk takes 4 + 32 = 36 bytes in the file.
  const std::pair<const char*, std::size_t> fixed[] = {{"DESC", 32}, {"LOCA", 32}, {"SCEN", 256},
                                                       {"CHAR", 24}, {"FLLW", 24}};
  // These chunks start with a 16-bit record count, followed by that many records of the given
  // size.
  const std::pair<const char*, std::size_t> counted[] = {
      {"TAGS", kSavedTagBytes}, {"STAT", kSavedStateBytes}, {"POSI", kSavedPositionBytes},
      {"INVN", kSavedItemBytes}, {"TALK", kSavedTalkBytes}};
  while (pos + 4 <= bytes.size()) {
    // Tags are stored with their letters reversed. Walking backwards from pos + 3 to pos turns the
    // stored "CSED" into "DESC".
    std::string tag(bytes.rbegin() + static_cast<long>(bytes.size() - pos - 4),
                    bytes.rbegin() + static_cast<long>(bytes.size() - pos));
    order.push_back(tag);
    pos += 4;
    bool found = false;
    for (auto& [t, n] : fixed)
      if (tag == t) pos += n, found = true;
    for (auto& [t, n] : counted)
      if (tag == t) {
        // The count is stored low byte first, and the casts keep bytes above 127 from being
        // sign-extended. Two tag records move pos on by 2 + 2 * kSavedTagBytes.
        const std::size_t count = static_cast<unsigned char>(bytes[pos]) | static_cast<unsigned char>(bytes[pos + 1]) << 8;
        pos += 2 + count * n;
        found = true;
      }
    // The size of an unknown chunk is not known, so the walk cannot go on. Its tag is already in
    // the list, so a comparison with the expected order shows it as the last entry.
    if (!found) break;
  }
  return order;
}

// Gives each test its own folders, an event queue and no interface. The folder members are built
// before SetUp and destroyed after TearDown, so the globals are set up and torn down while the
// temporary folders still exist.
class SavedGames : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestObjectClasses();
    TheEventQueue = new EventQueue;
    fs::create_directories(dir.path() / "saved");
  }
  // Scenes go first, while the event queue still exists. Deleting TheInterface covers the tests
  // that call new Interface without keeping the pointer, and does nothing when it is null.
  void TearDown() override {
    DeleteAllScenes();
    delete TheEventQueue;
    TheEventQueue = nullptr;
    delete TheInterface;
  }
  // A loaded scene (not read from a file) with an optional default player.
  Scene* AddScene(const char* name, bool withPlayer) {
    // The scene joins TheLoadedScenes, whose scenes TearDown deletes, so callers must not delete
    // it. TheCurrentScene is left alone; a test that wants to save has to set it.
    auto* scene = new Scene;
    CopyText(scene->name, name);
    if (withPlayer) {
      auto* hero = new RecordingObject(kTagPlayer, 0);
      CopyText(hero->name, "hero");
      hero->isDefaultPlayer = 1;
      scene->objects->objects.push_back(hero);
    }
    TheLoadedScenes.push_back(scene);
    return scene;
  }
  // Leaves two records in each of the four lists, with tags in the order b, a and a holding 3.
  // Tests rely on these counts and values, and on no inventory item being added.
  void Fill(GameState& s) {
    s.SetTag("a", 1);
    s.SetTag("b", 2);
    s.SetTag("a", 3);  // moves a behind b
    s.SetState("wearing hero_model", "coat");
    s.SetState("book", std::string(255, 'x').c_str());
    const float p1[3] = {1, 2, 3}, r1[3] = {0.5f, -1, 2};
    const float p2[3] = {-4, 5.25f, 6}, r2[3] = {0, 0, 3.14f};
    s.SetPosition("hall", "box", p1, r1);
    s.SetPosition("yard", "cart", p2, r2);
    s.SetTalkRecord("smith", 7, 8, 2, 0xFFFFFFFFu);
    s.SetTalkRecord("baker", 1, 2, 3, 4);
  }
  // Looks only in the "saved" folder, never in the documents folder, and gives an empty string
  // when the slot has no file there.
  std::string SavedFile(const char* slot) { return ReadBytes(dir.path() / "saved" / (std::string(slot) + ".dk4")); }
  fs::path Documents() {
    char folder[MAX_PATH] = {};
    EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, folder, CSIDL_COMMON_DOCUMENTS, FALSE));
    return folder;
  }

  ScopedUserFolders users;
  TempDataDir dir;
};

// Copies the records out of a store's list, so they can still be compared after that store is
// destroyed.
template <typename T>
std::vector<T> Items(const std::list<T>& list) {
  return {list.begin(), list.end()};
}

TEST_F(SavedGames, SavingAndLoadingGivesBackEveryRecordInOrder) {
  CopyText(TheLocationName, "village");
  Scene* hall = AddScene("scenes\\hall.dk4", true);
  TheCurrentScene = hall;
  SceneObject* hero = hall->GetPlayer();
  const float pos[3] = {10, 0, -20}, rot[3] = {0, 1.5f, 0};
  std::memcpy(hero->position, pos, sizeof pos);
  std::memcpy(hero->rotation, rot, sizeof rot);

  auto writer = std::make_unique<GameState>();
  Fill(*writer);
  // The text is longer than the 32-byte description field. Its first 31 characters, up to "than",
  // remain and the last byte ends the string.
  ASSERT_EQ(writer->SaveGame("slot1", "A long description of more than thirty-one characters"), 1);
  const std::string bytes = SavedFile("slot1");
  EXPECT_EQ(bytes.substr(0, 4), "CSED");
  // INVN is expected although Fill adds no item, so an empty list still gets its chunk. FLLW is
  // missing because there is no follower to save.
  EXPECT_EQ(ChunkOrder(bytes),
            (std::vector<std::string>{"DESC", "LOCA", "SCEN", "CHAR", "TAGS", "STAT", "POSI", "INVN", "TALK"}));
  EXPECT_FALSE(fs::exists(dir.path() / "saved" / "slot1.dk4.tmp"));

  char description[32];
  // The path uses a backslash and capitals while the file on disc is slot1.dk4, so the lookup has
  // to ignore case and accept Windows separators.
  EXPECT_EQ(GameState::ReadSaveDescription("saved\\SLOT1.dk4", description), 1);
  EXPECT_STREQ(description, "A long description of more than");

  const auto tags = Items(writer->tags);
  const auto states = Items(writer->states);
  const auto positions = Items(writer->positions);
  const auto talks = Items(writer->talkRecords);
  // The writing store is destroyed before the reading one is made, so what the second holds can
  // only come from the file.
  writer.reset();
  GameState saved;
  // The stale tag and the follower flag are set beforehand so that a load which merely adds to the
  // store, or leaves pendingLoad as it was, fails the checks below.
  saved.SetTag("stale", 9);
  saved.pendingLoad.followerPresent = 1;
  ASSERT_EQ(saved.LoadGame("slot1"), 1);
  EXPECT_EQ(saved.loadPending, 1);
  EXPECT_EQ(saved.GetTag("stale"), kAbsentTag);
  // The sizes are asserted before the lists are walked in step; with fewer loaded records the
  // second iterator would run past its end.
  ASSERT_EQ(saved.tags.size(), tags.size());
  auto tag = saved.tags.begin();
  for (const TagRecord& t : tags) {
    EXPECT_STREQ(tag->name, t.name);
    EXPECT_EQ(tag->value, t.value);
    ++tag;
  }
  ASSERT_EQ(saved.states.size(), states.size());
  auto state = saved.states.begin();
  for (const StateRecord& s : states) {
    EXPECT_STREQ(state->name, s.name);
    EXPECT_STREQ(state->value, s.value);
    ++state;
  }
  ASSERT_EQ(saved.positions.size(), positions.size());
  auto position = saved.positions.begin();
  for (const PositionRecord& p : positions) {
    EXPECT_STREQ(position->sceneName, p.sceneName);
    EXPECT_STREQ(position->objectName, p.objectName);
    EXPECT_EQ(0, std::memcmp(position->position, p.position, sizeof p.position));
    EXPECT_EQ(0, std::memcmp(position->rotation, p.rotation, sizeof p.rotation));
    ++position;
  }
  ASSERT_EQ(saved.talkRecords.size(), talks.size());
  auto talk = saved.talkRecords.begin();
  for (const TalkRecord& t : talks) {
    EXPECT_STREQ(talk->dialogueName, t.dialogueName);
    EXPECT_EQ(talk->conversationKey, t.conversationKey);
    EXPECT_EQ(talk->topicKey, t.topicKey);
    EXPECT_EQ(talk->topicState, t.topicState);
    EXPECT_EQ(talk->lineKey, t.lineKey);
    ++talk;
  }
  // Loading only parks the location, scene and player placement in pendingLoad. Nothing in the
  // scene moves until the game is applied.
  EXPECT_STREQ(saved.pendingLoad.location, "village");
  EXPECT_STREQ(saved.pendingLoad.scene, "scenes\\hall.dk4");
  EXPECT_EQ(0, std::memcmp(saved.pendingLoad.playerPosition, pos, sizeof pos));
  EXPECT_EQ(0, std::memcmp(saved.pendingLoad.playerRotation, rot, sizeof rot));
  EXPECT_EQ(saved.pendingLoad.followerPresent, 0);  // no follower chunk
}

// SaveGame needs TheCurrentScene and returns 0 without one. The load of the same slot then fails
// for want of a file and must not leave a load pending.
TEST_F(SavedGames, NothingIsWrittenWithoutACurrentScene) {
  GameState s;
  EXPECT_EQ(s.SaveGame("quick", ""), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "saved" / "quick.dk4"));
  EXPECT_EQ(s.LoadGame("quick"), 0);
  EXPECT_EQ(s.loadPending, 0);
}

TEST_F(SavedGames, TheStoreStaysFrozenUntilTheLoadedGameIsApplied) {
  TheCurrentScene = AddScene("hall", false);
  GameState s;
  s.SetTag("door", 1);
  ASSERT_EQ(s.SaveGame("quick", ""), 1);
  ASSERT_EQ(s.LoadGame("quick"), 1);
  const float p[3] = {1, 1, 1};
  // While loadPending is set the setters change nothing: door stays at the loaded 1 instead of 5,
  // and the new names never appear. Otherwise the scene still running could overwrite the loaded
  // values.
  s.SetTag("door", 5);
  s.SetTag("new", 1);
  s.SetState("x", "y");
  s.SetPosition("hall", "box", p, p);
  s.SetTalkRecord("smith", 1, 1, 1, 1);
  EXPECT_EQ(s.GetTag("door"), 1);
  EXPECT_EQ(s.GetTag("new"), kAbsentTag);
  EXPECT_TRUE(s.states.empty() && s.positions.empty() && s.talkRecords.empty());
  // A second load while the first still waits takes the file's records all the same.
  ASSERT_EQ(s.LoadGame("quick"), 1);
  EXPECT_EQ(s.GetTag("door"), 1);
  s.ApplyLoadedGame();  // same location (both unnamed)
  EXPECT_EQ(s.loadPending, 0);
  // Applying the game clears loadPending, and the same call that was ignored above now takes
  // effect.
  s.SetTag("door", 5);
  EXPECT_EQ(s.GetTag("door"), 5);
}

TEST_F(SavedGames, TheLoadVerbAppliesAGameOfTheSameLocation) {
  new Interface;
  CopyText(TheLocationName, "village");
  Scene* hall = AddScene("scenes\\hall.dk4", true);
  Scene* yard = AddScene("scenes\\yard.dk4", true);
  TheCurrentScene = hall;
  const float pos[3] = {3, 0, 4}, rot[3] = {0, 2, 0};
  std::memcpy(hall->GetPlayer()->position, pos, sizeof pos);
  std::memcpy(hall->GetPlayer()->rotation, rot, sizeof rot);
  GameState s;
  s.SetTag("a", 1);
  ASSERT_EQ(s.SaveGame("slot2", ""), 1);
  // Another scene becomes current after the save, so the load has to switch back to the hall
  // rather than find it already there.
  hall->Deactivate();
  TheCurrentScene = yard;
  yard->Activate();
  ASSERT_EQ(s.LoadGame("slot2"), 1);

  // Drops whatever the steps above queued, so the single update runs the load verb first.
  TheEventQueue->ClearEvents();
  TheEventQueue->AddEvent("load");
  TheEventQueue->Update(0.01f);
  EXPECT_EQ(TheCurrentScene, hall);
  EXPECT_EQ(hall->entryIndex, -1);
  EXPECT_EQ(hall->entered, 0);
  // The hall was left with these same values, so this shows that coming back through a load does
  // not place the player anywhere else.
  EXPECT_EQ(0, std::memcmp(hall->GetPlayer()->position, pos, sizeof pos));
  EXPECT_EQ(0, std::memcmp(hall->GetPlayer()->rotation, rot, sizeof rot));
  EXPECT_EQ(s.loadPending, 0);
  // The message time starts when the game is applied, not when its file is read.
  EXPECT_FLOAT_EQ(TheInterface->messageTimer, kMessageSeconds);
  const auto pending = PendingEvents(*TheEventQueue);
  ASSERT_FALSE(pending.empty());
  EXPECT_EQ(pending.back(), "fade|in");
  // A second "load" finds nothing waiting.
  TheEventQueue->ClearEvents();
  TheEventQueue->AddEvent("load");
  TheEventQueue->Update(0.01f);
  EXPECT_TRUE(TheEventQueue->pending.empty());
}

TEST_F(SavedGames, AGameOfAnotherLocationQueuesThatLocationFirst) {
  // The load below is refused unless the saved location has a location file that names a scene.
  WriteLocationFile(dir.Prepare("scenes\\village.loc"), {{1, "scenes\\hall.dk4"}});
  CopyText(TheLocationName, "village");
  TheCurrentScene = AddScene("scenes\\hall.dk4", true);
  GameState s;
  s.SetTag("a", 1);
  ASSERT_EQ(s.SaveGame("slot1", ""), 1);
  CopyText(TheLocationName, "forest");
  ASSERT_EQ(s.LoadGame("slot1"), 1);
  TheEventQueue->ClearEvents();
  s.ApplyLoadedGame();
  // The saved scene travels as the last word of the location event, and a second load follows it.
  // The game stays pending so that this second load can apply it once the village is there.
  EXPECT_EQ(PendingEvents(*TheEventQueue),
            (std::vector<std::string>{"location|village|0||scenes\\hall.dk4", "load"}));
  EXPECT_EQ(s.loadPending, 1);
  EXPECT_EQ(TheCurrentScene, TheLoadedScenes.front());
}

TEST_F(SavedGames, SlotsAreFoundInTheSavedFolderOrElseInTheDocumentsFolder) {
  TheCurrentScene = AddScene("hall", false);
  GameState s;
  struct Case {
    const char* slot;
    // Null for a slot that has no existence check of its own; the loops skip those checks for
    // slot3.
    int (*exists)();
  } cases[] = {{"quick", GameState::QuickSaveExists}, {"last", GameState::LastSaveExists}, {"slot3", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    const std::string file = std::string(c.slot) + ".dk4";
    if (c.exists) {
      EXPECT_EQ(c.exists(), 0);
    }
    ASSERT_EQ(s.SaveGame(c.slot, c.slot), 1);
    EXPECT_TRUE(fs::exists(dir.path() / "saved" / file));
    if (c.exists) {
      EXPECT_EQ(c.exists(), 1);
    }
  }
  EXPECT_EQ(EvalCondition("lastgame"), 1);

  // Without a writable "saved" folder the documents folder takes the games, and reading finds them.
  fs::remove_all(dir.path() / "saved");
  // A plain file named "saved" takes the folder's place, so the folder can be neither created nor
  // written to, whatever rights the test runs with.
  WriteBytes(dir.path() / "saved", "not a folder");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    const std::string file = std::string(c.slot) + ".dk4";
    if (c.exists) {
      EXPECT_EQ(c.exists(), 0);
    }
    s.SetTag("where", 2);
    ASSERT_EQ(s.SaveGame(c.slot, "documents"), 1);
    EXPECT_TRUE(fs::exists(Documents() / file));
    if (c.exists) {
      EXPECT_EQ(c.exists(), 1);
    }
    // The tag goes from the saved 2 to 0 before the load, so reading 2 afterwards proves that the
    // file in the documents folder was used.
    s.SetTag("where", 0);
    ASSERT_EQ(s.LoadGame(c.slot), 1);
    EXPECT_EQ(s.GetTag("where"), 2);
    // The game is never applied here, so the flag is cleared by hand; the store would otherwise
    // stay frozen and ignore the next SetTag.
    s.loadPending = 0;
  }
  // The saved folder's file wins over the documents folder's.
  fs::remove(dir.path() / "saved");
  fs::create_directories(dir.path() / "saved");
  s.SetTag("where", 1);
  ASSERT_EQ(s.SaveGame("quick", ""), 1);
  ASSERT_TRUE(fs::exists(dir.path() / "saved" / "quick.dk4"));
  // The documents folder still holds a quick.dk4 with where at 2, so getting 1 shows which folder
  // is read first.
  ASSERT_EQ(s.LoadGame("quick"), 1);
  EXPECT_EQ(s.GetTag("where"), 1);
}

TEST_F(SavedGames, DamagedFilesAreRefusedAndTheStoreKeepsItsGame) {
  TheCurrentScene = AddScene("hall", true);
  GameState s;
  Fill(s);
  ASSERT_EQ(s.SaveGame("good", "fine"), 1);
  const std::string good = SavedFile("good");
  // Two bytes, low byte first, as the file stores counts and tag values: 0x8000 becomes 00 80.
  auto u16 = [](unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  // TAGS with its letters reversed, as tags are stored.
  const std::string tagsChunk = "SGAT";
  // Each entry breaks the file at a different point of reading. The cut of 172 bytes passes the
  // DESC and LOCA chunks of 36 bytes each and ends 96 bytes into the scene name; the cut of the
  // last 10 bytes falls in TALK, the last chunk written. As a signed 16-bit number 0x8000 is
  // -32768.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"what a write probe leaves", std::string(2, '\0')},
      {"no chunk at all", "this is not a saved game at all."},
      {"cut inside the description", good.substr(0, 20)},
      {"cut inside the scene name", good.substr(0, 4 + 32 + 4 + 32 + 100)},
      {"cut inside a record", good.substr(0, good.size() - 10)},
      {"cut inside a tag", good + "SG"},
      {"a count beyond the file", tagsChunk + u16(32767) + std::string(66, 'a')},
      {"a negative count", tagsChunk + u16(0x8000) + std::string(66, 'a')},
      {"the largest count", tagsChunk + u16(0xFFFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir.path() / "saved" / "bad.dk4", c.bytes);
    // A refused file must leave the store as Fill made it, even when the damage comes after chunks
    // that read well, so the records cannot go straight into the live lists.
    EXPECT_EQ(s.LoadGame("bad"), 0);
    EXPECT_EQ(s.loadPending, 0);
    EXPECT_EQ(s.tags.size(), 2u);
    EXPECT_EQ(s.GetTag("a"), 3);
    EXPECT_EQ(s.talkRecords.size(), 2u);
  }
  // Unknown words between chunks are stepped over; a repeated tag reads as its later value.
  WriteBytes(dir.path() / "saved" / "odd.dk4",
             "junk" + tagsChunk + u16(3) + "a" + std::string(63, '\0') + u16(1) + "A" + std::string(63, '\0') + u16(4) +
                 std::string(64, 'z') + u16(5));
  ASSERT_EQ(s.LoadGame("odd"), 1);
  // Three records give two tags: names compare without regard to case, so "A" with 4 replaces "a"
  // with 1, and the third is the name made of z.
  ASSERT_EQ(s.tags.size(), 2u);
  EXPECT_EQ(s.GetTag("a"), 4);
  EXPECT_EQ(s.GetTag(std::string(63, 'z').c_str()), 5);  // the field's last byte ends the name
  // The description of a file that does not begin with one is empty.
  char description[32] = "old";
  EXPECT_EQ(GameState::ReadSaveDescription("saved\\odd.dk4", description), 1);
  EXPECT_STREQ(description, "");
  EXPECT_EQ(GameState::ReadSaveDescription("saved\\missing.dk4", description), 0);
}

// A game of a location that cannot be loaded (no location file, none that names a scene, no
// location at all) would drop the running game for a black screen: it is refused as a damaged file
// is, before anything changes. A game of the location on screen needs no location file.
TEST_F(SavedGames, AGameOfALocationThatCannotLoadIsRefused) {
  WriteLocationFile(dir.Prepare("scenes\\village.loc"), {{1, "scenes\\hall.dk4"}});
  WriteLocationFile(dir.Prepare("scenes\\empty.loc"), {});
  TheCurrentScene = AddScene("hall", true);
  GameState s;
  Fill(s);
  CopyText(TheLocationName, "village");
  ASSERT_EQ(s.SaveGame("good", ""), 1);
  const std::string good = SavedFile("good");
  const std::size_t location = 4 + 32;  // the 'LOCA' chunk follows the description's
  // Copies the good file with another location name. The name field starts at byte 36 + 4 = 40 and
  // keeps its 32 bytes, so every later chunk stays in place.
  auto naming = [&](const char* name) {
    std::string bytes = good;
    char field[32] = {};
    CopyText(field, name);
    return bytes.replace(location + 4, 32, field, 32);
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* shown;  // the location on screen while it loads
    int loaded;
  } cases[] = {
      {"no location file", naming("nowhere"), "village", 0},
      {"a location file that names no scene", naming("empty"), "village", 0},
      {"no location name", naming(""), "village", 0},
      {"no location chunk", std::string(good).erase(location, 4 + 32), "village", 0},
      {"another location that loads", good, "forest", 1},
      {"the location on screen", naming("forest"), "forest", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir.path() / "saved" / "other.dk4", c.bytes);
    CopyText(TheLocationName, c.shown);
    // A case that loads leaves the store frozen, so the flag is cleared before the running tag is
    // set for the next one.
    s.loadPending = 0;
    s.SetTag("running", 1);  // the running game's, which only a loaded game replaces
    EXPECT_EQ(s.LoadGame("other"), c.loaded);
    EXPECT_EQ(s.loadPending, c.loaded);
    // The good file was saved before "running" existed, so a successful load removes the tag and a
    // refused one leaves it at 1. Tag a is 3 in both games and holds either way.
    EXPECT_EQ(s.GetTag("running"), c.loaded ? kAbsentTag : 1);
    EXPECT_EQ(s.GetTag("a"), 3);
  }
}

TEST_F(SavedGames, AFailedSaveKeepsThePreviousGameAndLeavesNoTemporaryFile) {
  TheCurrentScene = AddScene("hall", false);
  GameState s;
  s.SetTag("kept", 1);
  ASSERT_EQ(s.SaveGame("last", "first"), 1);
  const std::string before = SavedFile("last");
  // A save that fails in "saved" goes on to the documents folder, so both places must be blocked
  // and both checked for leftovers.
  const fs::path temporaries[] = {dir.path() / "saved" / "last.dk4.tmp", Documents() / "last.dk4.tmp"};
  struct Case {
    const char* what;
    bool fullDisc;  // else the temporary name is a folder in both folders
  };
  for (const Case& c : {Case{"the temporary names taken", false}, Case{"a full disc", true}}) {
    SCOPED_TRACE(c.what);
    // A folder under the temporary name makes opening it as a file fail. For the full disc only
    // the parent folders are needed, since there the file may be opened but not filled.
    for (const fs::path& temporary : temporaries) fs::create_directories(c.fullDisc ? temporary.parent_path() : temporary);
    s.SetTag("kept", 2);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write just fails, much as on a full disc.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit none = old;
    // Only the soft limit drops to 0. The hard limit stays, so the old value can be put back
    // without special rights.
    none.rlim_cur = 0;
    if (c.fullDisc) {
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    }
    const int saved = s.SaveGame("last", "second");
    // Restored before any check runs, because the limit holds for the whole process and would also
    // stop other files from being written.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(SavedFile("last"), before);
    // The write probe's file goes too when it could not be written.
    for (const fs::path& temporary : temporaries) EXPECT_FALSE(fs::is_regular_file(temporary)) << temporary;
    // The store holds 2 and the file 1, so reading 1 shows that the previous game is still whole
    // and loadable, not merely present.
    ASSERT_EQ(s.LoadGame("last"), 1);
    EXPECT_EQ(s.GetTag("kept"), 1);
    // Thaws the store, so the next round's SetTag is not ignored.
    s.loadPending = 0;
    for (const fs::path& temporary : temporaries) fs::remove(temporary);
  }
}

TEST_F(SavedGames, SavelastAndLastgameSaveAndLoadTheLastSlot) {
  new Interface;
  TheCurrentScene = AddScene("hall", false);
  GameState s;
  // Without a saved game "lastgame" completes at once and the queue goes on.
  TheEventQueue->QueueEvents("lastgame, tag seen 1", nullptr, 0);
  for (int i = 0; i < 5; ++i) TheEventQueue->Update(0.01f);
  EXPECT_EQ(s.GetTag("seen"), 1);
  EXPECT_EQ(EvalCondition("lastgame"), 0);

  // The tag is 7 when savelast runs and 8 afterwards. The later load must bring back 7, which
  // shows that the game is saved at its place in the queue.
  TheEventQueue->QueueEvents("tag saved 7, savelast, tag saved 8", nullptr, 0);
  for (int i = 0; i < 5; ++i) TheEventQueue->Update(0.01f);
  EXPECT_EQ(EvalCondition("lastgame"), 1);
  EXPECT_EQ(s.GetTag("saved"), 8);

  TheEventQueue->QueueEvents("lastgame, tag after 1", nullptr, 0);
  TheEventQueue->Update(0.01f);
  EXPECT_EQ(s.loadPending, 1);
  EXPECT_EQ(s.GetTag("saved"), 7);
  // The load replaces the rest of the queue: "tag after 1" belongs to the game being left and must
  // not run in the loaded one.
  EXPECT_EQ(PendingEvents(*TheEventQueue), (std::vector<std::string>{"fade|out", "load"}));
  EXPECT_EQ(TheInterface->message, kMessageLoad);
  // The message is chosen now, but its time stays at 0 until the load verb applies the game.
  EXPECT_EQ(TheInterface->messageTimer, 0.0f);
}

TEST_F(SavedGames, NewgameStartsAtOnceOnlyWithoutALastGame) {
  dir.WriteText("scripts\\chap1start.txt", "tag chapter 1\n");
  Scene* hall = AddScene("hall", true);
  TheCurrentScene = hall;
  GameState s;
  TheEventQueue->AddEvent("newgame");
  TheEventQueue->AddEvent("wait", "1");
  TheEventQueue->Update(0.01f);
  // The wait was queued before newgame ran, so it keeps its place; the reset and the lines of the
  // start script join behind it.
  EXPECT_EQ(PendingEvents(*TheEventQueue), (std::vector<std::string>{"wait|1", "reset", "tag|chapter|1"}));
  EXPECT_EQ(TheEventQueue->actor, hall->GetPlayer());
  EXPECT_EQ(TheEventQueue->owner, nullptr);

  ASSERT_EQ(s.SaveGame("last", ""), 1);
  // Made only now, since the first half has no last game and needs no prompt. With one saved,
  // newgame queues nothing and asks through this menu.
  PauseMenu menu;
  TheEventQueue->ClearEvents();
  TheEventQueue->AddEvent("newgame");
  TheEventQueue->Update(0.01f);
  EXPECT_TRUE(TheEventQueue->pending.empty());  // the menu's prompt decides then
  EXPECT_EQ(menu.promptType, kPromptYesNo);
  EXPECT_EQ(menu.promptId, 7);
}

TEST_F(SavedGames, QuickSaveAndQuickLoadUseTheQuickSlot) {
  new Interface;
  GameState s;
  TheInterface->QuickSave();  // no scene: nothing
  EXPECT_EQ(TheInterface->message, kMessageNone);
  TheInterface->QuickLoad();
  EXPECT_EQ(s.loadPending, 0);

  TheCurrentScene = AddScene("hall", false);
  s.SetTag("q", 1);
  TheInterface->QuickSave();
  EXPECT_EQ(TheInterface->message, kMessageQuickSave);
  EXPECT_FLOAT_EQ(TheInterface->messageTimer, kMessageSeconds);
  EXPECT_TRUE(fs::exists(dir.path() / "saved" / "quick.dk4"));
  s.SetTag("q", 2);
  // An event of the running game, there to show that QuickLoad empties the queue before adding its
  // own two events.
  TheEventQueue->AddEvent("wait", "5");
  TheInterface->QuickLoad();
  EXPECT_EQ(s.GetTag("q"), 1);
  EXPECT_EQ(PendingEvents(*TheEventQueue), (std::vector<std::string>{"fade|out", "load"}));
  EXPECT_EQ(TheInterface->message, kMessageQuickLoad);
  EXPECT_EQ(TheInterface->messageTimer, 0.0f);
}

TEST_F(SavedGames, AGameOfAnotherLocationIsRestoredAfterThatLocationLoads) {
  new Interface;
  SetLocationShown(0);
  // Scenes are named by their files, as the game's are. Every entry sets a tag, which a loaded
  // game's values must outlive.
  auto writeScene = [&](const char* path) {
    SceneFileWriter w(dir.Prepare(path));
    w.Name(path);
    w.Events({{"1", "tag entered 1"}});
    RecordingObject hero(kTagPlayer, 15);
    CopyText(hero.name, "chars\\hero");
    hero.isDefaultPlayer = 1;
    w.Object(hero).Done();
  };
  writeScene("scenes\\hall.dk4");
  writeScene("scenes\\yard.dk4");
  writeScene("scenes\\forest.dk4");
  WriteLocationFile(dir.Prepare("scenes\\village.loc"), {{1, "scenes\\hall.dk4"}, {0, "scenes\\yard.dk4"}});
  WriteLocationFile(dir.Prepare("scenes\\woods.loc"), {{1, "scenes\\forest.dk4"}});
  // The queue and the interface advance together by 0.05 seconds a frame, so fades and waits can
  // finish; 200 frames are 10 seconds of game time.
  auto run = [](int frames) {
    for (int i = 0; i < frames; ++i) {
      TheEventQueue->Update(0.05f);
      TheInterface->Update(0.05f);
    }
  };
  GameState s;
  // Names the yard, though the hall comes first in the location file, so the restored scene cannot
  // be right merely by being the default.
  TheEventQueue->AddEvent("location", "village", "1", "", "yard");
  run(200);
  ASSERT_STREQ(TheLocationName, "village");
  ASSERT_NE(TheCurrentScene, nullptr);
  ASSERT_STREQ(TheCurrentScene->name, "scenes\\yard.dk4");
  const float pos[3] = {7, 0, 8};
  std::memcpy(TheCurrentScene->GetPlayer()->position, pos, sizeof pos);
  // Entering the yard has set this tag. Taking it out before the save makes a tag set by the entry
  // during the load show up at the end.
  s.RemoveTag("entered");
  s.SetTag("progress", 3);
  ASSERT_EQ(s.SaveGame("slot1", ""), 1);

  TheEventQueue->AddEvent("location", "woods", "1");
  run(200);
  ASSERT_STREQ(TheLocationName, "woods");
  ASSERT_EQ(s.LoadGame("slot1"), 1);
  TheEventQueue->ClearEvents();
  TheEventQueue->AddEvent("load");
  // Steps one frame at a time and stops as soon as the game is applied, at the latest after 400
  // frames, so a load that never completes fails the next check instead of hanging.
  for (int i = 0; i < 400 && s.loadPending; ++i) run(1);
  EXPECT_EQ(s.loadPending, 0);
  EXPECT_STREQ(TheLocationName, "village");
  ASSERT_NE(TheCurrentScene, nullptr);
  EXPECT_STREQ(TheCurrentScene->name, "scenes\\yard.dk4");
  EXPECT_EQ(0, std::memcmp(TheCurrentScene->GetPlayer()->position, pos, sizeof pos));
  EXPECT_EQ(s.GetTag("progress"), 3);
  EXPECT_EQ(s.GetTag("entered"), kAbsentTag);
}

}  // namespace
