// The data builder refuses a mini-game's trigger that would go off for a steered player on a reset
// game state, where a return to the title leaves it: the real builder runs on sources the test
// writes.
#include <gtest/gtest.h>

#include <string>

#include "tools/data_builder.h"

namespace {

using Json = nlohmann::json;

class TriggerCheck : public ::testing::Test, protected DataBuilderRun {
 protected:
  // A cellar with `spot` after `before` other hot spots.
  BuildResult Build(const Json& spot, int before) {
    Json objects = Json::array();
    for (int i = 0; i < before; ++i)
      objects.push_back({{"type", "SPOT"}, {"name", "sign " + std::to_string(i)}, {"rect", {0, 0, 10, 10}}});
    objects.push_back(spot);
    WriteJson("cellar.json", {{"file", "scenes\\cellar.dk4"}, {"name", "cellar"}, {"objects", objects}});
    return DataBuilderRun::Build({{"scenes", Json::array({"cellar.json"})}});
  }
  static Json Trigger(const std::string& condition, const std::string& events = "tag out 1") {
    return {{"type", "SPOT"}, {"name", "ladder"}, {"rect", {50, 40, 100, 108}}, {"rules", Json::array({Json::array({condition, events})})}};
  }
};

TEST_F(TriggerCheck, ATriggerMustNotGoOffOnAResetGameState) {
  Json withDefault = Trigger("inrect, tag mazestatus");
  withDefault["events"] = "tag out 1";
  struct Case {
    Json spot;
    int before;
    bool refused;
  } const cases[] = {
      {Trigger("inrect"), 0, true},
      {Trigger("inrect, !tag cellardone"), 0, true},
      {Trigger("inrect, tag mazestatus, !tag cellardone"), 0, false},
      {Trigger("inrect, tag chasecount 10"), 0, false},
      {Trigger("inrect, !has chart"), 0, true},
      // The events of another rule or the default events go off as well.
      {withDefault, 0, true},
      // The steering looks at the first three hot spots only.
      {Trigger("inrect"), 3, false},
      // A hot spot without an "inrect" rule is no trigger: its click events are its own.
      {Json{{"type", "SPOT"}, {"name", "sign"}, {"rect", {0, 0, 10, 10}}, {"events", "tag read 1"}}, 0, false},
  };
  for (const Case& c : cases) {
    const BuildResult r = Build(c.spot, c.before);
    EXPECT_EQ(r.status != 0, c.refused) << c.spot.dump() << "\n" << r.said;
    EXPECT_EQ(r.said.find("on a reset game state") != std::string::npos, c.refused) << c.spot.dump() << "\n" << r.said;
  }
}

}  // namespace
