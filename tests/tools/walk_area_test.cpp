// The data builder draws a scene's walk grid from polygons over the screen, through the scene's
// own camera, and refuses scenes whose player or follower would stand, or be walked by a script,
// where the player's input locks, or where two characters stand in each other's way: the real
// builder runs on sources the test writes.
#include <gtest/gtest.h>

#include <string>

#include "tools/data_builder.h"

namespace {

using Json = nlohmann::json;

// A beach seen from above and behind: the lower part of the screen is floor, its left end blocked
// (a hut), its right end restricted (rocks). Screen (400, 500) is the cell (32, 6), world
// (0, 1290); (100, 500) the cell (21, 6); (700, 500) the cell (42, 6); (400, 300) the sea. The
// hut's edge at x 210 passes between the centre of the cell (25, 6), at x 218, and its left corners.
class WalkArea : public ::testing::Test, protected DataBuilderRun {
 protected:
  void SetUp() override {
    manifest_ = {
        {"models", {{{"item", "models\\box_model.gr2"}, {"shape", "box"}}}},
        {"scenes", Json::array({"room.json"})},
    };
    room_ = {
        {"file", "scenes\\room.dk4"},
        {"name", "room"},
        {"camera", {{"position", {0, 840, 2800}}, {"orientation", {-0.3, 0, 0}}}},
        {"walk",
         {{"free", {Rect(0, 400, 800, 600)}}, {"blocked", {Rect(0, 400, 210, 600)}},
          {"restricted", {Rect(600, 400, 800, 600)}}}},
    };
  }
  static Json Rect(int left, int top, int right, int bottom) {
    return Json::array({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
  }
  // The player, standing at a ground point, with one object whose click runs `events`.
  BuildResult Build(Json position, const std::string& events) {
    room_["objects"] = {
        {{"type", "PCXX"}, {"name", "models\\box_model.gr2"}, {"position", position}},
        {{"type", "SPOT"}, {"name", "sign"}, {"rect", {0, 0, 10, 10}}, {"events", events}},
    };
    WriteJson("room.json", room_);
    return DataBuilderRun::Build(manifest_);
  }

  Json manifest_, room_;
};

TEST_F(WalkArea, APlayerStandsOnlyOnFreeFloor) {
  struct Case {
    Json position;
    bool refused;
  } const cases[] = {
      {{0, 0, 1290}, false},     // the middle of the floor
      {{-535, 0, 1285}, true},   // in the hut
      {{-325, 0, 1275}, true},   // half in the hut, though the cell's centre is outside it
      {{-275, 0, 1275}, false},  // the next cell, wholly outside
      {{535, 0, 1285}, true},    // on the rocks, before any "convert"
      {{0, 0, 85}, true},        // out at sea, in no polygon
      {{0, 0, 9000}, true},      // behind the camera, off the grid
  };
  for (const Case& c : cases) {
    BuildResult r = Build(c.position, "");
    EXPECT_EQ(r.status != 0, c.refused) << c.position.dump() << "\n" << r.said;
    if (c.refused) {
      EXPECT_NE(r.said.find("its place"), std::string::npos) << c.position.dump() << "\n" << r.said;
    }
  }
}

// Entering by an entry point walks the player 100 units ahead, here from the floor into the hut;
// a player marked as never walked in (one a mini-game steers) only has to stand on free floor.
TEST_F(WalkArea, TheWalkInFromAnEntryPointEndsOnFreeFloor) {
  for (const bool walksIn : {true, false}) {
    room_["objects"] = {{{"type", "PCXX"},
                         {"name", "models\\box_model.gr2"},
                         {"walkIn", walksIn},
                         {"entries", {{1, {-300, 0, 1290}, {0, -1.5708, 0}}}}}};
    WriteJson("room.json", room_);
    BuildResult r = DataBuilderRun::Build(manifest_);
    EXPECT_EQ(r.status != 0, walksIn) << r.said;
    EXPECT_EQ(r.said.find("the walk in from entry point 1") != std::string::npos, walksIn) << r.said;
  }
}

TEST_F(WalkArea, AScriptWalksOnlyToFreeOrConvertibleCells) {
  struct Case {
    const char* events;
    const char* refused;  // the walk the builder must report, or null
  } const cases[] = {
      {"walk 32 6,talk a", nullptr},
      {"run 32 6", nullptr},
      {"walk 42 6", nullptr},   // a restricted cell on the screen: "convert" frees it
      {"walk sign", nullptr},   // a walk to an object names no cell
      {"walk 21 6", "\"walk 21 6\""},
      {"sound click,walk 32 30", "\"walk 32 30\""},  // out at sea
      {"run 99 6", "\"walk 99 6\""},  // off the grid
  };
  manifest_["sounds"] = {{{"file", "sounds\\click.wav"}, {"click", {{"seconds", 0.05}}}}};
  manifest_["texts"] = {{{"file", "dialogue\\room.txt"}, {"lines", Json::array({"header"})}}};
  for (const Case& c : cases) {
    BuildResult r = Build({0, 0, 1290}, c.events);
    if (!c.refused) {
      EXPECT_EQ(r.status, 0) << c.events << "\n" << r.said;
    } else {
      EXPECT_NE(r.status, 0) << c.events;
      EXPECT_NE(r.said.find(std::string("(sign): ") + c.refused + " leads to no free cell"), std::string::npos)
          << c.events << "\n" << r.said;
    }
  }
}

// The player stands on the cell (32, 6); (33, 6) lies beside it, (32, 4) two rows nearer the
// camera, in front of it on the screen; a keeper stands on (36, 6).
TEST_F(WalkArea, CharactersStandApartWhereTheSceneAndItsScriptsPutThem) {
  struct Case {
    const char* what;
    Json other;  // a character beside the player at (0, 0, 1290)
    const char* events;  // the events of a sign
    const char* refused;  // what the builder reports, or null
  } const cases[] = {
      {"a follower three cells aside", {{"follows", true}, {"position", {150, 0, 1290}}}, "", nullptr},
      {"a follower a cell aside", {{"follows", true}, {"position", {50, 0, 1290}}}, "", "within a cell"},
      {"a follower in front", {{"follows", true}, {"position", {0, 0, 1390}}}, "", "overlap on the screen"},
      {"a hidden follower", {{"follows", true}, {"visible", "demo"}, {"position", {50, 0, 1290}}}, "", nullptr},
      {"a walk to beside a keeper", {{"position", {200, 0, 1290}}}, "walk 39 6", nullptr},
      {"a walk to the keeper's side", {{"position", {200, 0, 1290}}}, "walk 37 6", "within a cell"},
      {"a walk to before the keeper", {{"position", {200, 0, 1290}}}, "walk 36 4", "overlap on the screen"},
  };
  manifest_["texts"] = {{{"file", "dialogue\\room.txt"}, {"lines", Json::array({"header"})}}};
  for (const Case& c : cases) {
    Json other = {{"type", "NPCX"}, {"name", "models\\box_model.gr2"}};
    other.update(c.other);
    room_["objects"] = {
        {{"type", "PCXX"}, {"name", "models\\box_model.gr2"}, {"position", {0, 0, 1290}}},
        other,
        {{"type", "SPOT"}, {"name", "sign"}, {"rect", {0, 0, 10, 10}}, {"events", c.events}},
    };
    WriteJson("room.json", room_);
    BuildResult r = DataBuilderRun::Build(manifest_);
    EXPECT_EQ(r.status != 0, c.refused != nullptr) << c.what << "\n" << r.said;
    if (c.refused) {
      EXPECT_NE(r.said.find(c.refused), std::string::npos) << c.what << "\n" << r.said;
    }
  }
}

TEST_F(WalkArea, AnInventoryLayoutHoldsOnlyTheBarsRecords) {
  const Json layout = {
      {"file", "elements\\interface\\inventory\\inventory.dk4"},
      {"name", "inventory"},
      {"inventory", true},
      {"objects", {{{"type", "INVI"}, {"name", "models\\box_model.gr2"}}, {{"type", "SPOT"}, {"name", "sign"}}}},
  };
  manifest_["scenes"] = Json::array({"inventory.json"});
  WriteJson("inventory.json", layout);
  BuildResult r = DataBuilderRun::Build(manifest_);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.said.find("an inventory layout holds no SPOT object"), std::string::npos) << r.said;
}

}  // namespace
