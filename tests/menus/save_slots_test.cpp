// Deleting a slot and saving over one, stopped between any two of their file changes as a kill
// would stop them: after a restart every game is listed, in its order, with its own thumbnail or
// none but never another's, no thumbnail is left without its game and no temporary file stays.
// The changes are stopped through the host's file-change hook, once by refusing them and once by
// killing a child process with SIGKILL.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "host/win32/files_testing.h"
#include "menus/pause_menu.h"
#include "menus/save_slots.h"
#include "menus/slot_pages_fixture.h"
#include "state/game_state.h"

namespace {

using slotpages::fs::path;
using slotpages::kKeyEnter;
using slotpages::ReadBytes;
using slotpages::SlotPoint;

using Operation = std::function<void()>;
// The games of the slots from 1, in order.
using Outcomes = std::vector<std::vector<int>>;

// How an operation is stopped after `allowed` file changes.
enum class Stop { kRefused, kKilled };

class InterruptedSlots : public slotpages::SlotPages {
 protected:
  // Slots 1 to `games`, each holding the game of its number, in the documents folder from
  // `firstInDocuments` on; the games listed in `withoutThumbnail` have none.
  void Prepare(int games, const std::set<int>& withoutThumbnail, int firstInDocuments) {
    for (const path& folder : {dir.path() / "saved", Documents()}) {
      slotpages::fs::remove_all(folder);
      slotpages::fs::create_directories(folder);
    }
    for (int k = 1; k <= games; ++k) {
      const path folder = k >= firstInDocuments ? Documents() : dir.path() / "saved";
      SaveSlot(k, k >= firstInDocuments ? Documents() : path{});
      if (withoutThumbnail.count(k)) slotpages::fs::remove(folder / ("slot" + std::to_string(k) + ".bmp"));
    }
  }

  // Runs the operation with every file change after the first `allowed` refused, or in a child
  // killed by SIGKILL at the change after them. The changes asked for, when refused.
  std::vector<std::string> Run(Stop stop, std::size_t allowed, const Operation& operation) {
    std::vector<std::string> changes;
    if (stop == Stop::kRefused) {
      filestest::SetFileChangeHook([&](const char* from, const char* to) {
        changes.push_back(std::string(from) + (to ? " > " + std::string(to) : " removed"));
        return changes.size() <= allowed;
      });
      operation();
      filestest::SetFileChangeHook({});
      return changes;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      std::size_t made = 0;
      filestest::SetFileChangeHook([&](const char*, const char*) {
        if (++made > allowed) ::raise(SIGKILL);
        return true;
      });
      operation();
      ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ran to its end";
    return changes;
  }

  // The thumbnail the pages show for slot k ("saved\" first), or "" when it has none.
  std::string Thumbnail(int k) const {
    const std::string file = "slot" + std::to_string(k) + ".bmp";
    for (const path& folder : {dir.path() / "saved", Documents()})
      if (slotpages::fs::exists(folder / file)) return ReadBytes(folder / file);
    return "";
  }

  // A restart: the start-up's clean-up, then the load page's count. The slots must hold one of
  // `outcomes`, each game with its own thumbnail (none for those of `withoutThumbnail`; none
  // allowed for `mayLose`), no thumbnail after the last game and no temporary file.
  void ExpectListedAfterRestart(const Outcomes& outcomes, const std::set<int>& withoutThumbnail,
                                int mayLose) {
    RemoveInterruptedSaves();
    delete menu;
    menu = new PauseMenu;
    menu->OpenLoadPage();
    std::vector<int> listed;
    for (int k = 1; k <= menu->slotCount + 1; ++k) listed.push_back(GameIn(k));
    bool known = false;
    for (const std::vector<int>& outcome : outcomes) known = known || listed == outcome;
    EXPECT_TRUE(known) << ::testing::PrintToString(listed);
    for (std::size_t s = 0; s < listed.size(); ++s) {
      const int game = listed[s];
      const std::string own = withoutThumbnail.count(game) ? "" : "thumb " + std::to_string(game);
      const std::string shown = Thumbnail(static_cast<int>(s) + 1);
      EXPECT_TRUE(shown == own || (game == mayLose && shown.empty())) << "slot " << s + 1 << " shows " << shown;
      if (s < kSlotsPerPage) {
        EXPECT_EQ(menu->descriptions[s], "GAME " + std::to_string(game));
      }
    }
    for (int k = static_cast<int>(listed.size()) + 1; k <= 6; ++k) EXPECT_EQ(Thumbnail(k), "") << "slot " << k;
    for (const path& folder : {dir.path() / "saved", Documents()})
      for (const auto& entry : slotpages::fs::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }

  // Runs the operation whole, then stopped after each number of its file changes, both ways.
  // `expect` is told whether the operation ran whole.
  void ForEveryStop(const std::function<void()>& prepare, const Operation& operation,
                    const std::function<void(bool)>& expect) {
    prepare();
    const std::vector<std::string> changes = Run(Stop::kRefused, std::numeric_limits<std::size_t>::max(), operation);
    expect(true);
    for (Stop stop : {Stop::kRefused, Stop::kKilled}) {
      for (std::size_t allowed = 0; allowed < changes.size(); ++allowed) {
        SCOPED_TRACE((stop == Stop::kKilled ? "killed before " : "stopped before ") + changes[allowed]);
        prepare();
        Run(stop, allowed, operation);
        expect(false);
      }
    }
  }
};

TEST_F(InterruptedSlots, ADeletionCutShortIsFinishedByTheNextCount) {
  struct Case {
    const char* what;
    int games;
    std::set<int> withoutThumbnail;
    int firstInDocuments;
    int deleted;
  };
  const std::vector<Case> cases = {
      {"the second of four", 4, {}, 99, 2},
      {"the second of four, the third without a thumbnail", 4, {3}, 99, 2},
      {"the first of three, the last without a thumbnail", 3, {3}, 99, 1},
      {"the last of three", 3, {}, 99, 3},
      {"the first of three, the later ones in the documents folder", 3, {}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> before, after;
    for (int k = 1; k <= c.games; ++k) {
      before.push_back(k);
      if (k != c.deleted) after.push_back(k);
    }
    ForEveryStop(
        [&] {
          Prepare(c.games, c.withoutThumbnail, c.firstInDocuments);
          menu->OpenLoadPage();
          menu->selected = static_cast<std::int16_t>(c.deleted - 1);
        },
        [&] { menu->OnSlotPageClick(kSlotHitDelete, 1); },
        [&](bool whole) {
          ExpectListedAfterRestart(whole ? Outcomes{after} : Outcomes{before, after}, c.withoutThumbnail, c.deleted);
        });
  }
}

TEST_F(InterruptedSlots, ASaveOverASlotCutShortBeforeItsCaptureShowsNoPictureRatherThanTheOldOne) {
  // Without a device the capture writes nothing: the whole save ends between the save and it.
  ForEveryStop([&] { Prepare(3, {}, 99); },
               [&] {
                 menu->OpenSavePage();
                 Click(SlotPoint(1));
                 TheGameState->SetTag("game", 9);
                 Key(8);  // "GAME 2" becomes "GAME 9"
                 Key('9');
                 Key(kKeyEnter);
                 Key(kKeyEnter);  // yes, over it
               },
               [&](bool whole) {
                 ExpectListedAfterRestart(whole ? Outcomes{{1, 9, 3}} : Outcomes{{1, 2, 3}, {1, 9, 3}}, {9}, 2);
               });
}

}  // namespace
