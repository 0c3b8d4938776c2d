// The data builder reads a game's manifest together with the parts it names: each part's
// sections are built as the manifest's own, and names are checked across all of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "tools/data_builder.h"

namespace {

using Json = nlohmann::json;

class ManifestParts : public ::testing::Test, protected DataBuilderRun {};

TEST_F(ManifestParts, APartsSectionsAreBuiltAndItsNamesCheckedWithTheRest) {
  // The manifest's scene leads into the part's scene, whose picture the part makes.
  WriteJson("hall.json", {{"file", "scenes\\hall.dk4"}, {"name", "hall"}, {"events", Json::array({Json::array({"1", "scene cellar"})})}});
  WriteJson("cellar.json", {{"file", "scenes\\cellar.dk4"},
                            {"name", "cellar"},
                            {"objects", {{{"type", "2DOB"}, {"name", "pictures\\dark.tga"}}}}});
  WriteJson("parts/cellar.json",
            {{"pictures", {{{"file", "pictures\\dark.tga"}, {"width", 4}, {"height", 4}, {"ops", Json::array()}}}},
             {"scenes", {"cellar.json"}}});
  const Json manifest = {{"parts", {"parts/cellar.json"}},
                         {"scenes", {"hall.json"}},
                         {"locations", {{{"file", "scenes\\house.loc"},
                                         {"entries", {{1, "scenes\\hall.dk4"}, {0, "scenes\\cellar.dk4"}}}}}}};
  const BuildResult built = Build(manifest);
  EXPECT_EQ(built.status, 0) << built.said;
  for (const char* file : {"scenes/hall.dk4", "scenes/cellar.dk4", "pictures/dark.tga"})
    EXPECT_TRUE(std::filesystem::exists(out() / file)) << file;

  // Without the part the hall names a scene that is not there.
  const BuildResult alone = Build({{"scenes", {"hall.json"}}});
  EXPECT_NE(alone.status, 0);
  EXPECT_NE(alone.said.find("the scene cellar"), std::string::npos) << alone.said;
}

TEST_F(ManifestParts, AMissingPartFailsTheBuild) {
  const BuildResult built = Build({{"parts", {"parts/nowhere.json"}}});
  EXPECT_NE(built.status, 0);
  EXPECT_NE(built.said.find("nowhere.json"), std::string::npos) << built.said;
}

}  // namespace
