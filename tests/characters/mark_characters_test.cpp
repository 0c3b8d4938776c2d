// The planner's grid copy and the cells a scene blocks round its characters.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "characters/path_planner.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"

namespace {

class MarkCharacters : public ::testing::Test {
 protected:
  void SetUp() override { planner.Init(); }

  // The list and its count are kept by hand and must grow together. A depth of 0 leaves z in
  // charge of the cell. Cells are 50 units wide with the origin in (32, 32), x counting up and z
  // down: (500, 500) falls into 32 + 10 and 32 - 10, cell (42, 22).
  SceneObject* Add(TypeTag tag, float x, float z, float depth = 0) {
    auto* object = new SceneObject();
    object->typeTag = tag;
    object->position[0] = x;
    object->position[2] = z;
    object->sortDepth = depth;
    scene.objects->objects.push_back(object);
    ++scene.objects->count;
    return object;
  }

  std::set<std::pair<int, int>> BlockedCells() const {
    std::set<std::pair<int, int>> cells;
    for (int x = 0; x < kWalkGridSize; ++x)
      for (int y = 0; y < kWalkGridSize; ++y)
        if (planner.grid.At(x, y) == kCellBlocked) cells.insert({x, y});
    return cells;
  }

  // The three by three cells expected round a character, cut off at the grid's edge: round (0, 0)
  // four remain.
  static std::set<std::pair<int, int>> Block(int cx, int cy) {
    std::set<std::pair<int, int>> cells;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (cx + dx >= 0 && cx + dx < 64 && cy + dy >= 0 && cy + dy < 64) cells.insert({cx + dx, cy + dy});
    return cells;
  }

  PathPlanner planner;
  Scene scene;
};

TEST_F(MarkCharacters, BlocksRoundVisibleCharactersButTheExceptedOnes) {
  Add(kTagPlayer, 0, 0);                          // cell (32, 32)
  SceneObject* walker = Add(kTagNpc, 500, 500);   // excepted
  SceneObject* target = Add(kTagPlayer, -500, 0); // excepted
  // -420 / 50 = -8.4, so the row is 32 + 8.4, cut to 40; the z of 9999 would lie off the grid.
  Add(kTagNpc, 600, 9999, -420)->visible = 1;     // the sort depth stands in for z: cell (44, 40)
  Add(kTagNpc, 300, 300)->visible = 0;            // hidden
  Add(kTagItem, -300, -300);                      // not a character
  Add(kTagNpc, -1600, 1600);                      // corner cell (0, 0)
  Add(kTagNpc, 5000, 0);                          // off the grid on x
  scene.MarkCharactersOnGrid(walker, target);

  std::set<std::pair<int, int>> want = Block(32, 32);
  want.merge(Block(44, 40));
  want.merge(Block(0, 0));
  // Comparing whole sets also catches cells wrongly blocked for the hidden, excepted and off-grid
  // objects or the item.
  EXPECT_EQ(BlockedCells(), want);
}

// The walker's own cells stay as the grid has them, however near the others stand: the cell it
// stands in (where its path starts) and the cell of its sort depth (where the marks count it).
TEST_F(MarkCharacters, TheWalkersOwnCellsAreNeverMarkedForItsRequest) {
  SceneObject* walker = Add(kTagPlayer, 50, 0, -50);  // stands in (33, 32), counted at (33, 33)
  Add(kTagNpc, 0, 0);                                 // the follower beside him: (32, 32)
  Add(kTagNpc, 100, -100);                            // (34, 34)
  scene.MarkCharactersOnGrid(walker, nullptr);
  std::set<std::pair<int, int>> want = Block(32, 32);
  want.merge(Block(34, 34));
  want.erase({33, 32});
  want.erase({33, 33});
  EXPECT_EQ(BlockedCells(), want);
  // Marked for somebody else's request they count as any other.
  scene.MarkCharactersOnGrid(nullptr, nullptr);
  EXPECT_EQ(planner.grid.At(33, 32), kCellBlocked);
}

TEST_F(MarkCharacters, WithoutExceptionsEveryVisibleCharacterCounts) {
  Add(kTagPlayer, 0, 0);
  Add(kTagNpc, 500, 500);  // cell (42, 22)
  scene.MarkCharactersOnGrid(nullptr, nullptr);
  std::set<std::pair<int, int>> want = Block(32, 32);
  want.merge(Block(42, 22));
  EXPECT_EQ(BlockedCells(), want);
}

TEST_F(MarkCharacters, CopyOfTheCurrentScenesGridThenMarks) {
  scene.camera.grid.At(3, 7) = kCellRestricted;
  scene.camera.grid.At(63, 63) = kCellBlocked;
  // The copy has to overwrite this cell, or characters of an earlier request would keep blocking.
  planner.SetCell(10, 10, kCellBlocked);  // left from an earlier request
  TheCurrentScene = &scene;
  planner.CopyWalkGrid();
  // Cleared again because the scene ends with this test, and the next one relies on there being no
  // current scene.
  TheCurrentScene = nullptr;
  EXPECT_EQ(std::memcmp(planner.grid.cells, scene.camera.grid.cells, sizeof planner.grid.cells), 0);

  // The walker's caller contract: copy, mark the others, free a scripted goal, search.
  Add(kTagNpc, 0, 0);
  scene.MarkCharactersOnGrid(nullptr, nullptr);
  PathPoint out[kPathPointRoom];
  EXPECT_EQ(planner.FindPath(20, 32, 31, 32, 0, out, 1), kPathNone);
  // The character in (32, 32) also blocks its neighbour (31, 32), the goal. Freeing it has to come
  // after the marking, which would block it again.
  planner.SetCell(31, 32, kCellFree);
  EXPECT_GT(planner.FindPath(20, 32, 31, 32, 0, out, 1), 0);
}

TEST_F(MarkCharacters, NoPlannerNoCurrentScene) {
  Add(kTagPlayer, 0, 0);
  planner.SetCell(5, 5, kCellBlocked);
  planner.CopyWalkGrid();  // no current scene: the grid stays
  EXPECT_EQ(planner.grid.At(5, 5), kCellBlocked);
  Scene other;
  auto* object = new SceneObject();
  object->typeTag = kTagPlayer;
  other.objects->objects.push_back(object);
  ++other.objects->count;
  // Marking goes through this global, not through the fixture's planner, which still exists and
  // can be inspected afterwards.
  ThePathPlanner = nullptr;
  other.MarkCharactersOnGrid(nullptr, nullptr);  // nothing to mark on
  EXPECT_EQ(planner.grid.At(32, 32), 0);
}

}  // namespace
