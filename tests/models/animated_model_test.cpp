// Animated models: the counts Init finds, idle variations and blinks by their timers and weights,
// named animations with follow-ups, held poses, layer variants, sounds and substitutions,
// talking, expressions and the 'ANIM' chunk.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "gltf/gltf_builder.h"
#include "host/granny/granny_instance.h"
#include "models/animated_model.h"
#include "models/model_resource.h"
#include "platform/copy_text.h"
#include "platform/random.h"
#include "platform/resource_cache.h"
#include "platform/sound_system.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/scene_files.h"
#include "support/sound_loopback.h"
#include "support/wave_files.h"

namespace {

class AnimatedModelTest : public ::testing::Test {
 protected:
  // `stem` + "model.gr2" and one animation file per name, each one second long.
  void WriteModel(const std::string& stem, const std::vector<std::string>& animations) {
    Write(stem + "model.gr2", gltf::SkinnedFigure());
    for (const std::string& a : animations) Write(stem + a + ".gr2", gltf::FigureAnimation(a, 1.0f));
  }
  void Write(const std::string& path, const gltf::Asset& asset) {
    gltf::WriteFile(data_.Prepare(path), gltf::WriteGlb(asset));
  }
  // A non-player character's model, named and initialised as its Load would leave it.
  std::unique_ptr<AnimatedModel> Make(const std::string& name) {
    auto model = std::make_unique<AnimatedModel>();
    model->typeTag = kTagNpc;
    model->SetName(name.c_str());
    model->Init();
    return model;
  }
  static void Run(AnimatedModel& model, float seconds, float dt = 0.05f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) model.Update(dt);
  }
  static std::string Main(AnimatedModel& model) { return model.GetCurrentAnimation(); }
  // The queue runs an event of that verb and word, waiting for its notice.
  static void Await(EventQueue& queue, const char* verb, const char* word = nullptr) {
    queue.AddEvent(verb, word);
    queue.busy = 1;
    queue.current = &queue.pending.front();
  }
  // The first animation of a loaded record: what a control of that animation plays.
  static const granny_animation* AnimationOf(AnimatedModel& model, const char* name) {
    for (auto& record : model.Model()->animations)
      if (std::string(record->name) == name) return GrannyGetFileInfo(record->file)->Animations[0];
    return nullptr;
  }
  void AddSubstitution(AnimatedModel& model, const char* condition, const char* animation, const char* replacement) {
    auto rule = std::make_unique<AnimationSubstitution>();
    CopyText(rule->condition, condition);
    CopyText(rule->animation, animation);
    CopyText(rule->replacement, replacement);
    model.substitutions.push_back(std::move(rule));
  }

  TempDataDir data_;
  ResourceCache cache_;
  GameState state_;
};

TEST_F(AnimatedModelTest, InitCountsNumberedAnimationsUpToTheFirstGap) {
  struct Case {
    std::vector<std::string> animations;
    int idles, talkingIdles, blinks;
    bool layers;
  } cases[] = {
      {{"idle1", "idle2", "idle3", "idlet1", "idlet2", "blink1"}, 3, 2, 1, false},
      {{"idle1", "idle2", "idle4", "blink2"}, 2, 0, 0, false},
      {{"idle1", "idle1b", "walkb"}, 1, 0, 0, true},
      {{}, 0, 0, 0, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string stem = "npc" + std::to_string(n++) + "_";
    WriteModel(stem, c.animations);
    auto model = Make(stem + "model.gr2");
    EXPECT_EQ(model->idleCount, c.idles) << stem;
    EXPECT_EQ(model->talkingIdleCount, c.talkingIdles) << stem;
    EXPECT_EQ(model->blinkCount, c.blinks) << stem;
    EXPECT_EQ(model->hasLayerVariants, c.layers ? 1u : 0u) << stem;
    EXPECT_EQ(model->HasAnimation("walkb"), c.layers ? 1 : 0) << stem;  // preloaded with the variants
  }
}

TEST_F(AnimatedModelTest, BlinksComeEveryFiveToSevenSecondsWhileIdleOrWalking) {
  WriteModel("npc_", {"idle1", "blink1", "blink2", "pickuplow1"});
  auto model = Make("npc_model.gr2");
  model->SetActive(1);
  ASSERT_EQ(Main(*model), "idle1");
  std::vector<float> starts;
  float clock = 0;
  bool busy = false;
  while (clock < 80) {
    model->Update(0.05f);
    clock += 0.05f;
    const bool now = model->Model()->OverlayBusy();
    if (now && !busy) starts.push_back(clock);
    busy = now;
  }
  ASSERT_GE(starts.size(), 10u);
  bool seen[3] = {};
  for (std::size_t i = 1; i < starts.size(); ++i) {
    const float gap = starts[i] - starts[i - 1];
    const int whole = static_cast<int>(gap + 0.5f);
    EXPECT_GE(whole, 5) << gap;
    EXPECT_LE(whole, 7) << gap;
    if (whole >= 5 && whole <= 7) seen[whole - 5] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);

  // A range shorter than a second blinks at its minimum every time.
  model->blinkMinimum = 5;
  model->blinkMaximum = 5.5f;
  Run(*model, 2.5f);  // the last blink is over
  model->blinkTimer = 0.01f;
  Run(*model, 0.05f);
  EXPECT_FLOAT_EQ(model->blinkTimer, 5);
  // No blink over other animations.
  Run(*model, 2.5f);
  ASSERT_FALSE(model->Model()->OverlayBusy());
  model->PlayAnimation("pickuplow1", 1, 0);
  model->Blink();
  EXPECT_FALSE(model->Model()->OverlayBusy());
}

TEST_F(AnimatedModelTest, BlinkKindsFollowTheGenerator) {
  WriteModel("npc_", {"idle1", "blink1", "blink2"});
  WriteModel("one_", {"idle1", "blink1"});
  for (const char* name : {"npc_model.gr2", "one_model.gr2"}) {
    auto model = Make(name);
    model->SetActive(1);  // idle, and posed by its updates
    model->blinkTimer = 1000;  // only the blinks asked for here
    for (std::uint32_t seed = 1; seed < 12; ++seed) {
      SeedRandom(seed);
      int kind = Random() % 3;
      if (kind == 2 && model->blinkCount == 1) kind = 0;
      SeedRandom(seed);
      model->Blink();
      granny_control* blink = model->Model()->overlayControl;
      ASSERT_NE(blink, nullptr);
      EXPECT_EQ(GrannyGetControlLoopCount(blink), kind == 1 ? 2 : 1) << name << " " << seed;
      EXPECT_EQ(blink->animation, AnimationOf(*model, kind == 2 ? "blink2" : "blink1")) << name << " " << seed;
      model->Blink();  // the overlay is busy: nothing changes
      EXPECT_EQ(model->Model()->overlayControl, blink);
      Run(*model, 2.5f);  // the blink ends and is freed
      ASSERT_EQ(model->Model()->overlayControl, nullptr);
    }
  }
}

TEST_F(AnimatedModelTest, IdleVariationsByWeight) {
  struct Case {
    std::vector<std::string> idles;  // besides "idle1"
    std::int16_t weights[3];
    // For r = Random() % 100: chosen[0] below limits[0], chosen[1] below limits[1], else chosen[2].
    int limits[2];
    const char* chosen[3];
  } cases[] = {
      {{"idle2", "idle3", "idle4"}, {50, 30, 20}, {50, 80}, {"idle2", "idle3", "idle4"}},
      {{"idle2"}, {50, 30, 20}, {100, 100}, {"idle2", "", ""}},  // the last idle takes the rest
      {{"idle2", "idle3"}, {50, 30, 20}, {50, 100}, {"idle2", "idle3", ""}},
      {{}, {50, 30, 20}, {100, 100}, {"idle1", "", ""}},  // nothing else to show
      {{"idle2", "idle3", "idle4"}, {0, 30, 70}, {0, 30}, {"", "idle3", "idle4"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string stem = "npc" + std::to_string(n++) + "_";
    std::vector<std::string> animations = c.idles;
    animations.push_back("idle1");
    WriteModel(stem, animations);
    auto model = Make(stem + "model.gr2");
    std::copy(std::begin(c.weights), std::end(c.weights), model->idleWeights);
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
      model->PlayAnimation("idle1", 0, 0);
      SeedRandom(seed);
      const int r = Random() % 100;
      SeedRandom(seed);
      model->PlayRandomIdle();
      EXPECT_EQ(Main(*model), c.chosen[r < c.limits[0] ? 0 : r < c.limits[1] ? 1 : 2]) << stem << " r " << r;
    }
  }
}

TEST_F(AnimatedModelTest, TheIdleTimerStartsAVariationAndOnlyModelsWithIdlesCountIt) {
  WriteModel("npc_", {"idle1", "idle2"});
  auto model = Make("npc_model.gr2");
  model->SetActive(1);
  model->idleTimer = 0.1f;
  Run(*model, 0.15f);
  EXPECT_EQ(Main(*model), "idle2");
  EXPECT_GE(model->idleTimer, 7.8f);
  // Back to idle1 when the variation ends.
  Run(*model, 1.0f);
  EXPECT_EQ(Main(*model), "idle1");

  WriteModel("box_", {"open"});
  auto box = Make("box_model.gr2");
  const float timer = box->idleTimer;
  Run(*box, 20);
  EXPECT_EQ(box->idleTimer, timer);
}

TEST_F(AnimatedModelTest, AnAnimationEndsWithItsFollowUpThenTheIdleAndTellsItsQueue) {
  WriteModel("npc_", {"idle1", "pickuplow1", "pickuplow2", "wave"});
  auto model = Make("npc_model.gr2");
  model->SetActive(1);
  EventQueue queue;
  Await(queue, "anim", "pickuplow1");
  ASSERT_EQ(model->PlayAnimation("pickuplow1", 1, 0), 1);
  model->notifyQueue = &queue;
  std::vector<std::string> mains;
  for (int i = 0; i < 60; ++i) {
    model->Update(0.05f);
    if (mains.empty() || mains.back() != Main(*model)) mains.push_back(Main(*model));
  }
  EXPECT_EQ(mains, (std::vector<std::string>{"pickuplow1", "pickuplow2", "idle1"}));
  EXPECT_EQ(queue.busy, 0);
  EXPECT_TRUE(queue.pending.empty());
  EXPECT_EQ(model->notifyQueue, nullptr);

  // Holding the last pose: no follow-up, the end notice comes every update and keeps drawing
  // the idle timer anew, so no idle variation starts.
  ASSERT_EQ(model->PlayAnimation("wave", 1, 1), 1);
  Run(*model, 1.5f);
  EXPECT_EQ(Main(*model), "wave");
  model->idleTimer = 0.2f;
  Run(*model, 0.1f);
  EXPECT_GT(model->idleTimer, 7.0f);
  // Anything else played ends the hold.
  model->PlayAnimation("idle1", 0, 0);
  EXPECT_EQ(model->holdLastPose, 0u);
}

// A script's animation that another one cuts short (a walk's, a mini-game's, another script's)
// ends for the script too: its queue hears "anim" rather than wait for an end that never comes.
TEST_F(AnimatedModelTest, AnAnimationCutShortTellsTheQueueThatWaitedForIt) {
  WriteModel("npc_", {"idle1", "walk", "wave"});
  auto model = Make("npc_model.gr2");
  model->SetActive(1);
  for (const auto& [next, loops] : {std::pair{"walk", 0.0}, std::pair{"idle1", 1.0}}) {
    EventQueue queue;
    Await(queue, "anim", "wave");
    ASSERT_EQ(model->PlayAnimation("wave", 3, 0), 1);
    model->notifyQueue = &queue;
    Run(*model, 0.2f);
    ASSERT_EQ(queue.busy, 1);
    model->PlayAnimation(next, loops, 0);
    EXPECT_EQ(queue.busy, 0) << next;
    EXPECT_TRUE(queue.pending.empty()) << next;
    EXPECT_EQ(model->notifyQueue, nullptr) << next;
  }
  // A queue waiting for something else than an animation keeps waiting.
  EventQueue walker;
  Await(walker, "walk");
  model->notifyQueue = &walker;
  model->PlayAnimation("walk", 0, 0);
  EXPECT_EQ(walker.busy, 1);
  EXPECT_EQ(model->notifyQueue, &walker);
}

// The finished animation's end notice comes every update while its follow-up is missing: the
// model resource remembers the miss rather than looking for the files again each time, until a
// new model file is read.
TEST_F(AnimatedModelTest, AMissingFollowUpIsLookedForOncePerModelFile) {
  WriteModel("npc_", {"pickuplow1"});
  auto model = Make("npc_model.gr2");
  model->SetActive(1);
  ASSERT_EQ(model->PlayAnimation("pickuplow1", 1, 0), 1);
  Run(*model, 1.5f);
  ASSERT_EQ(Main(*model), "pickuplow1");
  // Files that turn up now are not looked for (as a sign that nothing looks any more).
  for (const char* name : {"pickuplow2", "idle1"}) Write(std::string("npc_") + name + ".gr2", gltf::FigureAnimation(name, 1.0f));
  Run(*model, 0.5f);
  EXPECT_EQ(Main(*model), "pickuplow1");
  EXPECT_EQ(model->HasAnimation("pickuplow2"), 0);
  EXPECT_EQ(model->HasAnimation("idle1"), 0);
  EXPECT_EQ(model->PlayAnimation("idle1", 0, 0), 0);

  model.reset();  // its model file goes with it
  model = Make("npc_model.gr2");
  EXPECT_EQ(model->PlayAnimation("pickuplow2", 1, 0), 1);
}

TEST_F(AnimatedModelTest, AModelThatNeverPlayedIsPosedAQuarterSecondIn) {
  WriteModel("npc_", {"idle1"});
  auto model = Make("npc_model.gr2");
  EXPECT_EQ(model->PlayAnimation("dance", 1, 0), 0);  // missing, yet posed
  EXPECT_FLOAT_EQ(model->Model()->clock, 0.25f);
  EXPECT_EQ(model->PlayAnimation("idle1", 0, 0), 1);
  EXPECT_FLOAT_EQ(model->Model()->clock, 0.5f);
  EXPECT_EQ(model->PlayAnimation("idle1", 0, 0), 1);
  EXPECT_FLOAT_EQ(model->Model()->clock, 0.5f);
  EXPECT_EQ(model->PlayAnimation("dance", 1, 0), 0);
  EXPECT_EQ(Main(*model), "idle1");
  // Without a model nothing is played.
  AnimatedModel bare;
  EXPECT_EQ(bare.PlayAnimation("idle1", 0, 0), 0);
  EXPECT_EQ(Main(bare), "");
  EXPECT_EQ(bare.SetExpression("happy"), 0);
}

TEST_F(AnimatedModelTest, AnimationSubstitutionsReplaceWhatPlaysButNotItsName) {
  WriteModel("npc_", {"idle1", "walk", "sneak", "blink1"});
  auto model = Make("npc_model.gr2");
  AddSubstitution(*model, "tag quiet", "walk", "sneak");
  AddSubstitution(*model, "", "walk", "steps.wav");  // a sound substitution changes no animation
  ASSERT_EQ(model->PlayAnimation("walk", 0, 0), 1);
  EXPECT_EQ(model->Model()->mainChannel.control->animation, AnimationOf(*model, "walk"));  // "quiet" not set
  TheGameState->SetTag("quiet", 1);
  ASSERT_EQ(model->PlayAnimation("WALK", 0, 0), 1);
  EXPECT_EQ(model->Model()->mainChannel.control->animation, AnimationOf(*model, "sneak"));
  EXPECT_EQ(Main(*model), "WALK");  // what the blink rule and the scripts see
  model->Blink();
  EXPECT_TRUE(model->Model()->OverlayBusy());
}

TEST_F(AnimatedModelTest, LayerVariantsPlayTheirBPartOnTheLayerChannel) {
  WriteModel("npc_", {"idle1", "idle1b", "walk", "walkb", "run"});
  auto model = Make("npc_model.gr2");
  ASSERT_EQ(model->hasLayerVariants, 1u);
  EXPECT_EQ(model->PlayAnimation("walk", 0, 0), 1);
  EXPECT_STREQ(model->Model()->layerChannel.name, "walkb");
  EXPECT_EQ(model->PlayAnimation("walk", 0, 0), 0);  // the layer plays it already
  EXPECT_EQ(model->PlayAnimation("run", 0, 0), 1);   // no "runb": the layer falls back to idle1b
  EXPECT_STREQ(model->Model()->layerChannel.name, "idle1b");
  EXPECT_EQ(Main(*model), "run");
  EXPECT_EQ(model->PlayAnimation("dance", 0, 0), 0);  // nor again while it is on idle1b
}

TEST_F(AnimatedModelTest, TalkingSwitchesBetweenTheIdleAndTheTalkingIdle) {
  WriteModel("npc_", {"idle1", "idlet1", "talk", "wave"});
  auto model = Make("npc_model.gr2");
  model->SetActive(1);
  model->StartTalking();
  EXPECT_EQ(model->IsTalking(), 1);
  EXPECT_EQ(Main(*model), "idlet1");
  model->StopTalking();
  EXPECT_EQ(model->IsTalking(), 0);
  EXPECT_EQ(Main(*model), "idle1");
  // Over another animation the talk runs alone, and the end of that animation goes to the
  // talking idle.
  model->PlayAnimation("wave", 1, 0);
  model->StartTalking();
  EXPECT_EQ(Main(*model), "wave");
  Run(*model, 1);
  EXPECT_EQ(Main(*model), "idlet1");
  model->StopTalking();
  // With the idle substituted the talking idle is not put over it.
  AddSubstitution(*model, "", "idle1", "wave");
  model->PlayAnimation("idle1", 0, 0);
  model->StartTalking();
  EXPECT_EQ(Main(*model), "idle1");
}

TEST_F(AnimatedModelTest, ExpressionsMapToMorphRanges) {
  WriteModel("npc_", {"idle1"});
  auto model = Make("npc_model.gr2");
  struct Case {
    const char* name;
    std::int16_t first, last;
  } cases[] = {{"pirate", 1, 10}, {"Stinky", 91, 99}, {"old", 101, 109}, {"shrug", 1, 10}, {"happy", 41, 50}};
  ModelResource& resource = *model->Model();
  EXPECT_EQ(model->SetExpression("none"), 0);  // nothing to run back
  for (const Case& c : cases) {
    EXPECT_EQ(model->SetExpression(c.name), 1);
    EXPECT_EQ(resource.morphFirstFrame, c.first) << c.name;
    EXPECT_EQ(resource.morphLastFrame, c.last) << c.name;
    EXPECT_FLOAT_EQ(resource.morphStep, 0.01f);
    EXPECT_EQ(resource.instances[0].meshes[0].morphFrame, c.first);
  }
  EXPECT_EQ(model->SetExpression("none"), 1);
  EXPECT_EQ(resource.morphDirection, -1);
}

TEST_F(AnimatedModelTest, ActivationPlaysTheIdleUnlessThePlayerStartsItsOwn) {
  WriteModel("npc_", {"idle1"});
  auto model = Make("npc_model.gr2");
  model->blendTime = 0.4f;
  model->SetActive(1);
  EXPECT_EQ(Main(*model), "idle1");
  EXPECT_FLOAT_EQ(model->Model()->blendTime, 0.4f);
  EXPECT_FLOAT_EQ(model->Model()->clock, 0.5f);  // the first pose, then the activation's own

  WriteModel("hero_", {"idle1"});
  auto hero = Make("hero_model.gr2");
  hero->isDefaultPlayer = 1;
  hero->SetActive(1);
  EXPECT_EQ(Main(*hero), "");
}

TEST_F(AnimatedModelTest, CharactersAreCharacterTaggedModelsThatTalkOrWalk) {
  WriteModel("talker_", {"talk"});
  WriteModel("walker_", {"walk"});
  WriteModel("statue_", {"idle1"});
  struct Case {
    TypeTag tag;
    const char* name;
    int character;
  } cases[] = {
      {kTagNpc, "talker_model.gr2", 1}, {kTagPlayer, "walker_model.gr2", 1}, {kTagNpc, "statue_model.gr2", 0},
      {kTagDoor, "talker_model.gr2", 0}, {kTagItem, "walker_model.gr2", 0},
  };
  for (const Case& c : cases) {
    auto model = Make(c.name);
    model->typeTag = c.tag;
    EXPECT_EQ(model->IsCharacter(), c.character) << c.name;
  }
}

class AnimationSoundTest : public AnimatedModelTest {
 protected:
  void SetUp() override {
    UseLoopbackAudio();
    SoundSetting = 10;
    sound_ = std::make_unique<SoundSystem>();
    ASSERT_EQ(TheSoundSystem->Init(nullptr), 0);
    for (const char* file : {"npc_walk.wav", "npc_sneak.wav", "npc_wave.wav", "steps.wav", "npc_walkb.wav"})
      data_.WriteText(file, WaveBytes(1, 16, 22050, 22050 * 3, 8000));
  }
  void TearDown() override { sound_.reset(); }
  std::unique_ptr<SoundSystem> sound_;
};

TEST_F(AnimationSoundTest, TheAnimationSoundIsNamedAfterTheModelAndMayBeSubstituted) {
  WriteModel("npc_", {"idle1", "walk", "sneak", "wave"});
  auto model = Make("npc_model.gr2");
  model->SetActive(1);
  ASSERT_EQ(model->PlayAnimation("walk", 0, 0), 1);
  EXPECT_STREQ(model->ambientSound, "npc_walk.wav");
  EXPECT_EQ(model->ambientSoundMode, 1u);  // loops with the animation
  EXPECT_EQ(TheSoundSystem->IsPlaying("npc_walk.wav"), 1);
  ASSERT_EQ(model->PlayAnimation("wave", 1, 0), 1);
  EXPECT_EQ(TheSoundSystem->IsPlaying("npc_walk.wav"), 0);  // the old sound stops
  EXPECT_EQ(TheSoundSystem->IsPlaying("npc_wave.wav"), 1);
  EXPECT_EQ(model->ambientSoundMode, 0u);
  Run(*model, 1);  // its end stops it
  EXPECT_EQ(TheSoundSystem->IsPlaying("npc_wave.wav"), 0);

  // An animation substitution names the sound after what plays; a sound substitution replaces it.
  AddSubstitution(*model, "", "walk", "sneak");
  model->PlayAnimation("walk", 0, 0);
  EXPECT_STREQ(model->ambientSound, "npc_sneak.wav");
  AddSubstitution(*model, "", "walk", "steps.wav");
  model->PlayAnimation("walk", 0, 0);
  EXPECT_STREQ(model->ambientSound, "steps.wav");
  EXPECT_EQ(TheSoundSystem->IsPlaying("steps.wav"), 1);
  // A sound that cannot be played leaves no name; a hidden model plays none.
  model->PlayAnimation("idle1", 0, 0);
  EXPECT_STREQ(model->ambientSound, "");
  model->Hide();
  model->PlayAnimation("wave", 1, 0);
  EXPECT_EQ(TheSoundSystem->IsPlaying("npc_wave.wav"), 0);
}

// The record of an animated model: 'MODL', then 'ANIM' with the substitutions as its last fields.
class AnimatedRecordTest : public AnimatedModelTest {
 protected:
  std::unique_ptr<AnimatedModel> Loaded(const std::string& bytes) {
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fseek(file, 4, SEEK_SET);
    auto model = std::make_unique<AnimatedModel>();
    model->Load(file);
    std::fclose(file);
    return model;
  }
};

TEST_F(AnimatedRecordTest, SavedAndLoadedAgainIsTheSameRecord) {
  WriteModel("npc_", {"idle1", "idle2", "blink1"});
  AnimatedModel model;
  model.SetName("npc_model.gr2");
  model.blendTime = 0.3f;
  model.blinkMinimum = 2, model.blinkMaximum = 3, model.idleMinimum = 4, model.idleMaximum = 9;
  model.idleWeights[0] = 10, model.idleWeights[1] = 20, model.idleWeights[2] = 70;
  AddSubstitution(model, "tag night", "walk", "sneak");
  AddSubstitution(model, "", "walk", "steps.wav");
  const std::string bytes = RecordBytes(model);
  const std::size_t chunk = bytes.find("MINA");
  ASSERT_NE(chunk, std::string::npos);
  EXPECT_EQ(bytes[chunk + 4], 10);  // eight fields and two substitutions
  EXPECT_EQ(bytes.size(), chunk + 6 + 5 * 4 + 3 * 2 + 2 * 384);

  auto copy = Loaded(bytes);
  EXPECT_FLOAT_EQ(copy->blendTime, 0.3f);
  EXPECT_EQ(copy->idleWeights[2], 70);
  ASSERT_EQ(copy->substitutions.size(), 2u);
  EXPECT_STREQ(copy->substitutions.front()->condition, "tag night");
  EXPECT_STREQ(copy->substitutions.back()->replacement, "steps.wav");
  EXPECT_EQ(copy->idleCount, 2);  // Init ran
  EXPECT_EQ(copy->blinkCount, 1);
  EXPECT_EQ(RecordBytes(*copy), bytes);
}

TEST_F(AnimatedRecordTest, CountsBoundTheFieldsAndTheSubstitutions) {
  WriteModel("npc_", {"idle1"});
  AnimatedModel model;
  model.SetName("npc_model.gr2");
  model.blendTime = 0.3f;
  model.idleWeights[2] = 70;
  AddSubstitution(model, "", "walk", "sneak");
  AddSubstitution(model, "", "run", "sneak");
  const std::string bytes = RecordBytes(model);
  const std::size_t chunk = bytes.find("MINA");
  struct Case {
    std::uint8_t count;
    float blend;
    std::int16_t weight4;
    std::size_t substitutions;
  } cases[] = {
      {1, 0.3f, 20, 0},   // the blend time alone
      {8, 0.3f, 70, 0},   // the fixed fields
      {9, 0.3f, 70, 1},   // and one substitution
      {0, 0.3f, 70, 0},   // "all" reads the fixed fields; the list is as long as the count says
  };
  for (const Case& c : cases) {
    std::string changed = bytes;
    changed[chunk + 4] = static_cast<char>(c.count);
    auto copy = Loaded(changed);
    EXPECT_FLOAT_EQ(copy->blendTime, c.blend) << int(c.count);
    EXPECT_EQ(copy->idleWeights[2], c.weight4) << int(c.count);
    EXPECT_EQ(copy->substitutions.size(), c.substitutions) << int(c.count);
    EXPECT_EQ(copy->idleCount, 1) << int(c.count);
  }
  // Without the chunk the defaults stay, and Init still runs.
  auto bare = Loaded(bytes.substr(0, chunk));
  EXPECT_FLOAT_EQ(bare->blendTime, 0.15f);
  EXPECT_EQ(bare->idleCount, 1);
  // A substitution cut by the end of the file is dropped.
  auto cut = Loaded(bytes.substr(0, bytes.size() - 10));
  EXPECT_EQ(cut->substitutions.size(), 1u);
}

}  // namespace
