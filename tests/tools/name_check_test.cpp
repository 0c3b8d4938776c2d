// The data builder refuses data whose scenes, scripts and locations name files or scenes that it
// did not build: the real builder runs on sources the test writes.
#include <gtest/gtest.h>

#include <string>

#include "tools/data_builder.h"

namespace {

using Json = nlohmann::json;

// A list of one [condition, text] rule (a braced pair alone would read as an object).
Json Rule(const char* condition, const char* text) { return Json::array({Json::array({condition, text})}); }

// A small game: a click sound, a picture, a script, a location and two scenes, "room" (whose
// entry events and objects each case sets) and "other".
class NameCheck : public ::testing::Test, protected DataBuilderRun {
 protected:
  void SetUp() override {
    manifest_ = {
        {"sounds", {{{"file", "sounds\\click.wav"}, {"click", {{"seconds", 0.05}}}}}},
        {"pictures", {{{"file", "pictures\\wall.tga"}, {"width", 4}, {"height", 4}, {"ops", Json::array()}}}},
        {"texts", {{{"file", "scripts\\go.txt"}, {"lines", Json::array({"sound click", "scene other"})}}}},
        {"scenes", Json::array({"room.json", "other.json"})},
        {"locations", {{{"file", "scenes\\town.loc"}, {"entries", {{1, "scenes\\room.dk4"}, {0, "*scenes\\other.dk4"}}}}}},
    };
    room_ = {{"file", "scenes\\room.dk4"}, {"name", "room"}, {"objects", Json::array()}};
    WriteJson("other.json", Json{{"file", "scenes\\other.dk4"}, {"name", "other"}});
  }

  BuildResult Build() {
    WriteJson("room.json", room_);
    return DataBuilderRun::Build(manifest_);
  }

  Json manifest_, room_;
};

struct EventCase {
  const char* events;   // the room's entry events
  const char* missing;  // the name the builder must report, or null when the data is whole
};

TEST_F(NameCheck, EventsOfAScene) {
  const EventCase cases[] = {
      {"sound click,sounda click loop,musica click", nullptr},
      {"sound CLICK", nullptr},  // names match in any case, as the game opens them
      {"sound sounds\\click.wav", "sounds\\sounds\\click.wav.wav"},
      {"script go", nullptr},
      {"script gone", "scripts\\gone.txt"},
      {"scene oth", nullptr},  // a scene is found by a part of its name
      {"scene elsewhere", "the scene elsewhere"},
      {"location town 0", nullptr},
      {"location scenes\\town.loc", nullptr},  // the location file named by its path
      {"location harbour", "scenes\\harbour.loc"},
      {"location town 0 dusk", "elements\\interface\\loading\\dusk.dk4"},
      {"location town 0 0 cellar", "the scene cellar"},
      {"movie intro", "movies\\intro.bik"},
      {"talk a", "dialogue\\room.txt"},  // the scene's own dialogue
      {"talka ab gamegen", "dialogue\\gamegen.txt"},
      {"retalk b", "dialogue\\room.txt"},
      {"wait 1,,fade in", nullptr},  // verbs that name nothing, and an empty event
  };
  for (const EventCase& c : cases) {
    room_["events"] = Rule("1", c.events);
    BuildResult r = Build();
    if (!c.missing) {
      EXPECT_EQ(r.status, 0) << c.events << "\n" << r.said;
    } else {
      EXPECT_NE(r.status, 0) << c.events;
      EXPECT_NE(r.said.find(std::string("scenes\\room.dk4 (entry events) names ") + c.missing), std::string::npos)
          << c.events << "\n" << r.said;
    }
  }
}

TEST_F(NameCheck, TheSceneDialogueAndAConvertedScriptCountAsBuilt) {
  manifest_["texts"] = {{{"file", "scripts\\go.txt"}, {"lines", Json::array({"sound click"})}, {"converted", true}},
                        {{"file", "dialogue\\room.txt"}, {"lines", Json::array({"header"})}}};
  room_["events"] = Rule("1", "script go,talk a");
  BuildResult r = Build();
  EXPECT_EQ(r.status, 0) << r.said;
}

TEST_F(NameCheck, ScriptLinesObjectsMusicAndLocations) {
  manifest_["texts"][0]["lines"] = Json::array({"sound click", "sound clank", "scene other, talk a"});
  manifest_["locations"][0]["entries"].push_back(Json::array({0, "scenes\\attic.dk4"}));
  room_["music"] = Rule("1", "sounds\\music_room.wav");
  room_["objects"] = {
      {{"type", "2DOB"}, {"name", "pictures\\wall.tga"}, {"events", "sound bang"}},
      {{"type", "2DOB"}, {"name", "pictures\\door.tga"}},
      {{"type", "2DAN"}, {"name", "pictures\\waves01.tga"}},
      {{"type", "SPOT"}, {"name", "shell"}, {"rules", Rule("1", "scene nowhere")}},
  };
  BuildResult r = Build();
  EXPECT_NE(r.status, 0);
  for (const char* said : {
           "scripts\\go.txt line 2 names sounds\\clank.wav",
           "scenes\\town.loc names scenes\\attic.dk4",
           "scenes\\room.dk4 (music) names sounds\\music_room.wav",
           "scenes\\room.dk4 (pictures\\wall.tga) names sounds\\bang.wav",
           "scenes\\room.dk4 (pictures\\door.tga) names pictures\\door.tga",
           "scenes\\room.dk4 (pictures\\waves01.tga) names pictures\\waves01.tga",
           "scenes\\room.dk4 (shell) names the scene nowhere",
       })
    EXPECT_NE(r.said.find(said), std::string::npos) << said << "\n" << r.said;
  // A script line is one event: the comma is part of its words, so "other," names no scene.
  EXPECT_NE(r.said.find("scripts\\go.txt line 3 names the scene other,"), std::string::npos) << r.said;
  EXPECT_EQ(r.said.find("line 1"), std::string::npos) << r.said;
}

}  // namespace
