// The inventory's own work: layout files, the bar's places, taking, the verbs, "has", recipes and
// saved games, with real models and pictures on the device.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "app/settings.h"
#include "app/window.h"
#include "inventory_stage.h"
#include "objects2d/animation2d.h"
#include "platform/copy_text.h"
#include "platform/sound_system.h"
#include "scene/location.h"
#include "scene/record_io.h"
#include "script/condition.h"
#include "script/event_queue.h"
#include "state/save_game_file.h"
#include "support/event_queue_view.h"
#include "support/image_files.h"
#include "support/sound_loopback.h"
#include "support/user_folders.h"
#include "support/wave_files.h"
#include "ui/interface.h"

namespace {

namespace fs = std::filesystem;

// Runs the inventory on real layout files and models, through direct calls, mouse presses and
// script verbs. LoadLayout fills the bar with item models and frames, adding an item creates a
// slot, and Relayout gives the slots in the bar their places; a layout is therefore loaded before
// items are inserted when places matter. A take or a verb starts in an event queue, and Run moves
// that queue and the interface, and with it the bar, forward together. Results are read from the
// slots, the scene's items, the tags and the queue. The stage owns its scene, so the global scene
// list is emptied after each test without deleting anything.
class InventoryTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a device.
  void SetUp() override { ASSERT_TRUE(stage.ok()) << stage.why(); }
  void TearDown() override { TheLoadedScenes.clear(); }  // the stage's scene is its own
  Inventory& bar() { return *stage.inventory; }
  void Insert(std::initializer_list<const char*> names) {
    // With 0 the item goes straight into the bar; 1 would start a take. One Relayout after the
    // loop places them all.
    for (const char* name : names) bar().AddItem(name, 0);
    bar().Relayout();
  }
  // The main queue and the overlay for `seconds`, in frames of dt.
  void Run(float seconds, float dt = 0.05f) {
    // The small margin absorbs rounding in the summed float steps, so that Run(0.1f) is two frames
    // of 0.05 s and not three.
    for (float t = 0; t < seconds - 1e-4f; t += dt) stage.world->Frame(dt);
  }
  std::string Pending() const { return stage.world->Pending(); }
  // An item lying in the current scene.
  ItemObject* SceneItem(const char* name) {
    auto* item = static_cast<ItemObject*>(stage.world->scene->objects->CreateObject(kTagItem, 1));
    // The object carries the full model path while the bar's slot is called just "key"; this is
    // the name by which a scene item is recognised as owned.
    item->SetName(("items\\" + std::string(name) + "_model.gr2").c_str());
    item->SetActive(1);
    return item;
  }
  std::vector<std::int16_t> States() {
    std::vector<std::int16_t> out;
    // The states come in slot order, which is the order in which the items were added, and used
    // items are included.
    for (const auto& slot : bar().slots) out.push_back(slot->state);
    return out;
  }

  ScopedUserFolders folders;
  InventoryStage stage;
};

// An ingredient is recognised by a part of its name, in any case, so a full model path works as
// well as the bare word. 0 means no recipe. "scoop" with "wood" fails, yet tar on either of them
// gives recipe 4, and recipe 7 can be reached by two different pairs.
TEST(Recipes, EachPairInEitherOrderAndTheFirstThatFitsWins) {
  struct Case {
    const char* a;
    const char* b;
    int recipe;
  } cases[] = {
      {"items\\brush_model.gr2", "items\\paste_model.gr2", 1}, {"PASTE", "Brush", 1},
      {"horseshoe", "thread", 2},  {"tongs", "icecream", 3},   {"scoop", "wood", 0},
      {"scoop", "tarwood", 4},     {"tarscoop", "wood", 4},    {"ampa", "speaker", 5},
      {"vactube", "ampa", 6},      {"ampspeak", "vactube", 7}, {"speaker", "ampvac", 7},
      {"ampspeak", "speaker", 0},  {"brush", "brush", 0},      {"key", "paste", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Inventory::FindRecipe(c.a, c.b), c.recipe) << c.a << " + " << c.b;
}

// Frames are 128 wide and stand 120 apart, so three take 368 and start at (800 - 368) / 2 = 216.
// Models count from the middle of the screen: the first frame's centre is 280, which is -120 from
// 400, and 4 more gives -116.
TEST_F(InventoryTest, ThreeItemsTakeTheirPlacesAndTheirRectanglesMatchTheFrames) {
  stage.light.light.Diffuse = {0.25f, 0.5f, 1, 0};
  const float ambient[3] = {0.25f, 0.5f, 0.75f};
  auto key = stage.BarItem("key"), rope = stage.BarItem("rope"), lamp = stage.BarItem("lamp");
  auto frame = InventoryStage::Frame();
  // The same frame record is written three times and gives three separate frames, one for each
  // item.
  stage.WriteLayout("scenes\\hall_inventory.dk4", {key.get(), rope.get(), lamp.get(), frame.get(), frame.get(),
                                                   frame.get()}, ambient);
  bar().LoadLayout("scenes\\hall_inventory.dk4");
  ASSERT_EQ(bar().frames.size(), 3u);
  ASSERT_EQ(bar().itemModels.size(), 3u);
  EXPECT_EQ(bar().itemModels[0]->inInventory, 1u);
  EXPECT_EQ(bar().itemModels[0]->active, 1u);
  EXPECT_EQ(bar().frames[0]->active, 1u);
  EXPECT_FLOAT_EQ(bar().barLight.light.Diffuse.g, 0.5f);
  EXPECT_EQ(bar().barLight.lightIndex, kBarLightIndex);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(bar().ambientColour[i], ambient[i]);
  ASSERT_NE(bar().backdrop, nullptr);
  // The backdrop is 200 x 200 and centred on the 800 x 600 screen, which gives 300 and 200.
  EXPECT_EQ(bar().backdrop->position[0], 300);
  EXPECT_EQ(bar().backdrop->position[1], 200);

  Insert({"key", "rope", "lamp"});
  const char* names[] = {"key", "rope", "lamp"};
  const float frameX[] = {216, 336, 456}, modelX[] = {-116, 4, 124};
  for (int i = 0; i < 3; ++i) {
    InventorySlot* slot = stage.Slot(names[i]);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->state, kSlotInBar);
    EXPECT_EQ(slot->frame, bar().frames[static_cast<std::size_t>(i)].get()) << names[i];
    EXPECT_EQ(slot->model, bar().itemModels[static_cast<std::size_t>(i)].get()) << names[i];
    EXPECT_EQ(slot->frame->position[0], frameX[i]) << names[i];
    EXPECT_EQ(slot->frame->position[1], 0) << names[i];
    EXPECT_EQ(slot->model->position[0], modelX[i]) << names[i];
    EXPECT_EQ(slot->model->position[1], 236) << names[i];
  }
  // A slot answers for its frame less 4 pixels at the left, top and right, so neighbours meet
  // without overlapping: the key covers x from 220 to 339 and the rope starts at 340. Rows 4 to
  // 123 count; 3 and 124 miss.
  struct Probe {
    std::int16_t x, y;
    const char* slot;
  } probes[] = {{219, 64, nullptr}, {220, 64, "key"}, {339, 123, "key"}, {340, 4, "rope"}, {460, 64, "lamp"},
                {579, 64, "lamp"},  {580, 64, nullptr}, {300, 3, nullptr}, {300, 124, nullptr}};
  auto check = [&](const char* when) {
    for (const Probe& p : probes)
      EXPECT_EQ(bar().SlotAt(p.x, p.y), p.slot ? stage.Slot(p.slot) : nullptr) << when << " " << p.x << "," << p.y;
  };
  check("in the bar");
  bar().Toggle();
  ASSERT_EQ(bar().OnBarPress(400, 64, 0), stage.Slot("rope")->model);
  EXPECT_EQ(stage.Slot("rope")->state, kSlotHeld);
  check("with the middle one held, which keeps its place");
  // A fourth item finds no free frame and shows none.
  bar().ReturnHeldItem();
  // Adding a name that is already owned makes another slot, which is why the last slot is checked
  // and not the one found by name.
  Insert({"lamp"});
  EXPECT_EQ(bar().slots.back()->frame, nullptr);
}

// With nothing in the bar, opening it centres the first frame alone, at (800 - 128) / 2 = 336.
TEST_F(InventoryTest, AnEmptyOpenBarShowsItsFirstFrameCentred) {
  stage.LoadBar({"key"});
  EXPECT_EQ(bar().IsBarEmpty(), 1);
  bar().Toggle();
  EXPECT_EQ(bar().open, 1);
  EXPECT_EQ(bar().frames[0]->position[0], (800 - kFrameSide) / 2);
  EXPECT_EQ(bar().frames[0]->position[1], 0);
  bar().Toggle();
  EXPECT_EQ(bar().open, 0);
}

// Layout paths are compared whatever their case. For the layout already loaded nothing is read
// again, so the owned items stay and the models are not doubled; a different path replaces models
// and frames and drops the owned items.
TEST_F(InventoryTest, TheSameLayoutKeepsTheOwnedItemsAndAnotherDropsThem) {
  stage.LoadBar({"key"});
  Insert({"key"});
  bar().LoadLayout("SCENES\\Bar_Inventory.dk4");
  EXPECT_NE(stage.Slot("key"), nullptr);
  ASSERT_EQ(bar().itemModels.size(), 1u);

  auto lamp = stage.BarItem("lamp");
  auto frame = InventoryStage::Frame();
  stage.WriteLayout("scenes\\cellar_inventory.dk4", {lamp.get(), frame.get()});
  bar().LoadLayout("scenes\\cellar_inventory.dk4");
  EXPECT_TRUE(bar().slots.empty());
  ASSERT_EQ(bar().itemModels.size(), 1u);
  EXPECT_STREQ(bar().itemModels[0]->name, "items\\lamp_model.gr2");
  EXPECT_EQ(bar().frames.size(), 1u);
}

// A layout file that is missing or damaged is told once on standard error; without frames the bar
// refuses to open, so the message says that too.
TEST_F(InventoryTest, ABarWithoutFramesRefusesToOpenAndADamagedLayoutSaysSo) {
  const std::string light = RecordBytes(stage.light);
  const std::string item = RecordBytes(*stage.BarItem("key"));
  const std::string frame = RecordBytes(*InventoryStage::Frame());
  // The end mark DONE with its four bytes in reverse order, as the file holds it.
  const std::string done = "ENOD";
  // A file that lacks only its end mark still gives a usable bar and is merely reported as
  // damaged. When no frame could be read, the message adds that the bar cannot open.
  enum Said { kNothing, kDamaged, kCannotOpen };
  struct Case {
    const char* what;
    bool write;
    std::string bytes;
    std::size_t items, frames;
    Said said;
  } cases[] = {
      {"no file", false, "", 0, 0, kCannotOpen},
      {"an empty file", true, "", 0, 0, kCannotOpen},
      {"items only", true, light + item + done, 1, 0, kCannotOpen},
      {"cut before the frames", true, light + item + frame.substr(0, 3), 1, 0, kCannotOpen},
      {"cut inside the first item", true, light + item.substr(0, item.size() / 2), 1, 0, kCannotOpen},
      {"no end mark", true, light + item + frame, 1, 1, kDamaged},
      {"unknown words between records", true, "JUNK" + light + "ABCD" + item + frame + done, 1, 1, kNothing},
      {"records after the end mark", true, light + done + item + frame, 0, 0, kCannotOpen},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own path, because loading the current path again does nothing and a path
    // already reported stays silent.
    const std::string path = "scenes\\case" + std::to_string(++n) + "_inventory.dk4";
    if (c.write) stage.dir.WriteText(path, c.bytes);
    // An item is owned before each load to show that even a missing or damaged layout drops what
    // the previous one held.
    Insert({"key"});
    testing::internal::CaptureStderr();
    bar().LoadLayout(path.c_str());
    bar().layoutPath[0] = '\0';  // as after another location's layout: the file is read again
    bar().LoadLayout(path.c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string line = "The inventory layout file \"" + path + "\" is missing or damaged" +
                             (c.said == kCannotOpen ? ": the inventory bar cannot open" : "") + ".\n";
    // Two loads must yield a single line: the second reads the file again but does not repeat the
    // message.
    EXPECT_EQ(said, c.said == kNothing ? "" : line) << c.what;
    EXPECT_TRUE(bar().slots.empty()) << c.what;
    EXPECT_EQ(bar().itemModels.size(), c.items) << c.what;
    EXPECT_EQ(bar().frames.size(), c.frames) << c.what;
    bar().Toggle();
    EXPECT_EQ(bar().open, c.frames ? 1 : 0) << c.what;
    // The bar is closed again so that the next Toggle is an opening one.
    if (bar().open) bar().Toggle();
  }
}

// A name matches when either text contains the other: "key" is part of "brass key", and "ropes"
// contains "rope". "keys" is neither, so it fails. A used item still counts as owned.
TEST_F(InventoryTest, HasAnswersForPartsAndWholesOfOwnedNamesUsedOnesToo) {
  stage.LoadBar({"key"});
  Insert({"brass key", "rope"});
  bar().UseItem("rope");
  struct Case {
    const char* text;
    int has;
  } cases[] = {{"key", 1},  {"BRASS", 1}, {"brass key", 1}, {"the brass key of the hall", 1},
               {"rope", 1}, {"ropes", 1}, {"lamp", 0},      {"keys", 0}};
  for (const Case& c : cases) EXPECT_EQ(bar().HasItem(c.text), c.has) << c.text;
  EXPECT_EQ(EvalCondition("has ropes"), 1);
  EXPECT_EQ(EvalCondition("has lamp"), 0);
  EXPECT_EQ(EvalCondition("!has lamp"), 1);

  // A new game owns nothing; without an inventory nothing is owned.
  stage.state->Reset();
  EXPECT_TRUE(bar().slots.empty());
  EXPECT_EQ(EvalCondition("has key"), 0);
  Insert({"key"});
  stage.inventory.reset();
  EXPECT_EQ(TheInventory, nullptr);
  EXPECT_EQ(EvalCondition("has key"), 0);
}

TEST_F(InventoryTest, SceneItemsHideWhileTheBarOwnsThemWhateverTheirCondition) {
  stage.LoadBar({"key"});
  ItemObject* key = SceneItem("key");
  // The tag is never set, so this condition always holds and only ownership can hide the item.
  CopyText(key->visibilityCondition, "!tag never");
  EXPECT_EQ(key->visible, 1u);
  Insert({"key"});
  key->SetActive(1);
  EXPECT_EQ(key->visible, 0u);
  bar().UseItem("key");
  // Refresh works out the visibility again. A used item is still owned, so the scene item stays
  // hidden until the slot itself is removed.
  key->Refresh();
  EXPECT_EQ(key->visible, 0u);
  bar().RemoveItem("key");
  key->Refresh();
  EXPECT_EQ(key->visible, 1u);
}

// The take holds its script until the item lands: after 2.65 s it is still arriving and the tag is
// absent, and by 2.95 s it is in the bar and the tag is set. Meanwhile the model spins at the
// centre of the screen, and the player cannot act.
TEST_F(InventoryTest, TakingShowsTheItemInTheCentreForItsTimeAndThenTheScriptGoesOn) {
  UseLoopbackAudio();
  SoundSetting = 10;
  SoundSystem sound;
  ASSERT_EQ(sound.Init(nullptr), 0);
  stage.dir.WriteText("sounds\\inventory.wav", WaveBytes(1, 16, 22050, 22050 * 4, 8000));
  stage.LoadBar({"key", "rope"});
  Insert({"rope"});
  ItemObject* lying = SceneItem("key");
  TheEventQueue->QueueEvents("take key, tag done 1", nullptr, 0);
  stage.world->Frame(0.05f);
  InventorySlot* key = stage.Slot("key");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->state, kSlotTaking);
  EXPECT_EQ(bar().activeSlot, key);
  // The frame is reserved when the take starts: the rope holds the first, so the key gets the
  // second.
  EXPECT_EQ(key->frame, bar().frames[1].get());
  EXPECT_EQ(key->model->spinning, 1u);
  EXPECT_EQ(key->model->position[0], 0);
  EXPECT_EQ(key->model->position[1], 0);
  // The item in the scene disappears at the start of the take and not when it lands.
  EXPECT_EQ(lying->visible, 0u);
  EXPECT_EQ(sound.IsPlaying("inventory.wav"), 1);
  EXPECT_EQ(TheInterface->CanInteract(), 0);

  Run(2.6f);
  EXPECT_EQ(key->state, kSlotTaking);
  EXPECT_EQ(stage.state->GetTag("done"), kAbsentTag);
  Run(0.3f);
  EXPECT_EQ(key->state, kSlotInBar);
  EXPECT_EQ(bar().activeSlot, nullptr);
  EXPECT_EQ(key->model->spinning, 0u);
  EXPECT_EQ(key->model->position[0], 64);  // the second of two places
  EXPECT_EQ(stage.state->GetTag("done"), 1);

  // Switching away from the game lands an arriving item at once.
  TheEventQueue->QueueEvents("take rope, tag done 2", nullptr, 0);
  stage.world->Frame(0.05f);
  ASSERT_EQ(bar().slots.back()->state, kSlotTaking);
  WindowProc(nullptr, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(bar().slots.back()->state, kSlotInBar);
  stage.world->Frame(0.05f);
  EXPECT_EQ(stage.state->GetTag("done"), 2);
}

// Whatever ends a take early has to release the queue waiting for it, or the script would hang.
// The key ends up gone, used or in the bar, depending on what cut the take short.
TEST_F(InventoryTest, ATakeCutShortStillLetsItsScriptGoOn) {
  stage.LoadBar({"key", "rope"});
  struct Case {
    const char* what;
    std::function<void()> cut;
    std::int16_t keyState;  // 0: the key is gone
  } cases[] = {
      {"removed", [&] { bar().RemoveItem("key"); }, 0},
      {"a new game", [&] { stage.state->Reset(); }, 0},
      {"another layout", [&] { bar().LoadLayout("scenes\\none_inventory.dk4"); }, 0},
      {"used", [&] { bar().UseItem("key"); }, kSlotUsed},
      {"the bar closed", [&] { bar().Toggle(), bar().Toggle(); }, kSlotInBar},
      {"another take", [&] { bar().AddItem("rope", 1); }, kSlotInBar},
      {"the bar closed for a mini-game", [&] { bar().Toggle(), TheInterface->CloseInventory(); }, kSlotInBar},
  };
  for (const Case& c : cases) {
    // The case with another layout leaves a bar without this one's models, so the layout is loaded
    // afresh for every case.
    stage.LoadBar({"key", "rope"});
    // The reset also clears the tag "done"; left over from the case before, it would let a hanging
    // script pass.
    stage.state->Reset();
    TheEventQueue->ClearEvents();
    TheEventQueue->QueueEvents("take key, tag done 1", nullptr, 0);
    stage.world->Frame(0.05f);
    ASSERT_TRUE(bar().TakeRunning()) << c.what;
    c.cut();
    InventorySlot* key = stage.Slot("key");
    EXPECT_EQ(key ? key->state : 0, c.keyState) << c.what;
    stage.world->Frame(0.05f);
    EXPECT_EQ(stage.state->GetTag("done"), 1) << c.what;
  }
  // A take whose queue goes away first ends quietly.
  stage.state->Reset();
  auto* other = new EventQueue;
  other->QueueEvents("take key", nullptr, 0);
  other->Update(0.05f);
  ASSERT_TRUE(bar().TakeRunning());
  delete other;
  // This runs past the end of the take, the moment at which the deleted queue would otherwise be
  // told.
  Run(3);
  EXPECT_EQ(stage.Slot("key")->state, kSlotInBar);
}

// A take without an item name (a script of another queue) names nothing to wait for.
TEST_F(InventoryTest, AnEmptyTakeCompletesAtOnceAndLeavesTheRunningTakeAlone) {
  stage.LoadBar({"key"});
  TheEventQueue->QueueEvents("take key, tag done 1", nullptr, 0);
  stage.world->Frame(0.05f);
  ASSERT_TRUE(bar().TakeRunning());
  // The second queue must neither wait nor take over the notice that the main queue is waiting
  // for: "done" is still set after the key lands.
  EventQueue other;
  other.QueueEvents("take, tag other 1", nullptr, 0);
  for (int i = 0; i < 3; ++i) other.Update(0.05f);
  EXPECT_EQ(stage.state->GetTag("other"), 1);
  EXPECT_TRUE(bar().TakeRunning());
  Run(3);
  EXPECT_EQ(stage.Slot("key")->state, kSlotInBar);
  EXPECT_EQ(stage.state->GetTag("done"), 1);
}

// Verbs that name nothing, or an item that is not owned, complete without effect, so the whole
// list runs out within half a second.
TEST_F(InventoryTest, TheVerbsInsertRemoveReplaceAndUseItems) {
  stage.LoadBar({"key", "rope", "lamp"});
  TheEventQueue->QueueEvents("insert key, insert rope, insert lamp, use rope, take, remove nothing, use nothing", nullptr,
                             0);
  Run(0.5f);
  EXPECT_TRUE(TheEventQueue->pending.empty());
  EXPECT_EQ(States(), (std::vector<std::int16_t>{kSlotInBar, kSlotUsed, kSlotInBar}));
  EXPECT_EQ(stage.Slot("rope")->frame, nullptr);
  // Using the rope leaves two items, which close up to the two-item places -56 and 64. The lamp
  // keeps the frame it was given with three items in the bar; only the frame's position changes.
  EXPECT_EQ(stage.Slot("key")->model->position[0], -56);
  EXPECT_EQ(stage.Slot("lamp")->model->position[0], 64);
  EXPECT_EQ(stage.Slot("lamp")->frame, bar().frames[2].get());

  TheEventQueue->QueueEvents("replace rope", nullptr, 0);
  Run(0.1f);
  EXPECT_EQ(stage.Slot("rope")->state, kSlotInBar);
  // Replacing puts the used item back into its old slot, between the other two, and gives it the
  // first free frame, the one it had released.
  EXPECT_EQ(stage.Slot("rope")->frame, bar().frames[1].get());
  EXPECT_EQ(stage.Slot("rope")->model->position[0], 4);

  TheEventQueue->QueueEvents("remove key", nullptr, 0);
  Run(0.1f);
  EXPECT_EQ(stage.Slot("key"), nullptr);
  EXPECT_EQ(bar().itemModels.size(), 3u);  // the model stays in the layout
  EXPECT_EQ(stage.Slot("rope")->model->position[0], -56);
  EXPECT_EQ(EvalCondition("has key"), 0);
  EXPECT_EQ(EvalCondition("has rope"), 1);
}

// Six events get twelve frames. A take that waited for an item to arrive would never let the tag
// be reached.
TEST(InventoryVerbs, WithoutAnInventoryEveryVerbCompletesAtOnce) {
  InterfaceWorld world(false);
  GameState state;
  TheEventQueue->QueueEvents("take key, insert key, remove key, replace key, use key, tag done 1", nullptr, 0);
  for (int i = 0; i < 12; ++i) world.Frame(0.01f);
  EXPECT_EQ(state.GetTag("done"), 1);
}

// The places of three items are centred on 280, 400 and 520, so 280 + 120 * n presses item n.
// Either ingredient may be the held one.
TEST_F(InventoryTest, CombiningMakesTheResultInTheFirstFreeFrameFromEitherSide) {
  stage.LoadBar({"brush", "paste", "key", "brushpaste"}, 5);
  for (int held : {0, 1}) {
    stage.state->Reset();
    TheEventQueue->ClearEvents();
    Insert({"brush", "paste", "key"});
    // A successful combination leaves the bar open, so an unconditional Toggle would close it in
    // the second round.
    if (!bar().open) bar().Toggle();
    const int target = 1 - held;
    ASSERT_NE(bar().OnBarPress(static_cast<std::int16_t>(280 + 120 * held), 64, 0), nullptr);
    EXPECT_EQ(bar().DropHeldItem(static_cast<std::int16_t>(280 + 120 * target), 64), nullptr);
    InventorySlot* made = stage.Slot("brushpaste");
    ASSERT_NE(made, nullptr) << held;
    EXPECT_EQ(made->state, kSlotInBar);
    // The result gets the fourth frame although the ingredients end without frames: theirs were
    // still taken when the result was added. On screen it stands second, after the key.
    EXPECT_EQ(made->frame, bar().frames[3].get());
    EXPECT_EQ(made->model, bar().itemModels[3].get());
    EXPECT_EQ(made->model->position[0], 64);
    for (const char* used : {"brush", "paste"}) {
      EXPECT_EQ(stage.Slot(used)->state, kSlotUsed) << used;
      EXPECT_EQ(stage.Slot(used)->frame, nullptr) << used;
    }
    EXPECT_EQ(bar().open, 1);
    EXPECT_EQ(bar().activeSlot, nullptr);
    EXPECT_EQ(Pending(), "talk|o|gamegendk");
  }
}

// After the first recipe only the tube and the new part remain, centred on 340 and 460, which is
// why the second press and drop use other places than the first. The final item stands alone at 4.
TEST_F(InventoryTest, AChainOfRecipesEndsInTheLastAndEveryIngredientStillCounts) {
  stage.LoadBar({"ampa", "speaker", "vactube", "ampspeak", "superamp"}, 5);
  Insert({"ampa", "speaker", "vactube"});
  bar().Toggle();
  // The speaker onto the amplifier, then the tube onto what they made.
  ASSERT_NE(bar().OnBarPress(400, 64, 0), nullptr);
  bar().DropHeldItem(280, 64);
  EXPECT_EQ(Pending(), "talk|i|chap8gen");
  ASSERT_NE(bar().OnBarPress(340, 64, 0), nullptr);
  EXPECT_EQ(bar().activeSlot, stage.Slot("vactube"));
  bar().DropHeldItem(460, 64);
  EXPECT_EQ(Pending(), "talk|g|chap8gen");
  EXPECT_EQ(States(), (std::vector<std::int16_t>{kSlotUsed, kSlotUsed, kSlotUsed, kSlotUsed, kSlotInBar}));
  EXPECT_EQ(stage.Slot("superamp")->model->position[0], 4);
  // All five names still count, although four of the slots are used up.
  for (const char* name : {"ampa", "speaker", "vactube", "ampspeak", "superamp"})
    EXPECT_EQ(bar().HasItem(name), 1) << name;
}

// Dropping an item on its own place is no attempt to combine and leaves the bar open and the queue
// untouched. On another item without a recipe it goes back as well, but the bar closes and a
// refusal line locks the queue.
TEST_F(InventoryTest, NoRecipePlaysTheRefusalAndClosesTheBarWhileItsOwnPlaceJustTakesItBack) {
  stage.LoadBar({"key", "rope"});
  Insert({"key", "rope"});
  bar().Toggle();
  ItemObject* key = stage.Slot("key")->model;
  const float home = key->position[0];
  ASSERT_EQ(bar().OnBarPress(340, 64, 0), key);
  // A held model sits exactly on the cursor, 340 - 400 = -60, without the 4 pixels added for its
  // place in the bar.
  EXPECT_EQ(key->position[0], -60);
  EXPECT_EQ(bar().DropHeldItem(345, 70), nullptr);
  EXPECT_EQ(stage.Slot("key")->state, kSlotInBar);
  EXPECT_EQ(key->position[0], home);
  EXPECT_EQ(bar().open, 1);
  EXPECT_EQ(Pending(), "");

  ASSERT_EQ(bar().OnBarPress(340, 64, 0), key);
  EXPECT_EQ(bar().DropHeldItem(460, 64), nullptr);
  EXPECT_EQ(stage.Slot("key")->state, kSlotInBar);
  EXPECT_EQ(key->position[0], home);
  EXPECT_EQ(bar().open, 0);
  EXPECT_TRUE(std::regex_match(Pending(), std::regex("talk\\|[h-n]\\|gamegendk"))) << Pending();
  EXPECT_EQ(TheEventQueue->inputLocked, 1);
}

TEST_F(InventoryTest, ASavedGameBringsBackTheItemsInTheirStatesAndTheirSceneItemsStayHidden) {
  fs::create_directories("saved");
  CopyText(TheLocationName, "Chapter1Room");
  // The scene is given a name and listed as loaded so that the loaded game can find it again and
  // make it current.
  Scene* room = stage.world->scene;
  CopyText(room->name, "scenes\\room.dk4");
  TheLoadedScenes.push_back(room);
  stage.LoadBar({"key", "rope", "lamp"});
  ItemObject* lying = SceneItem("key");
  bar().AddItem("key", 1);
  // This lands the take at once, so the key is saved as an item in the bar.
  bar().FinishTakeOrReturn();
  Insert({"rope", "lamp"});
  bar().UseItem("rope");
  ASSERT_EQ(stage.state->SaveGame("slot1", "three things"), 1);
  SaveGameFile file;
  const auto bytes = ReadFileBytes("saved/slot1.dk4");
  ASSERT_TRUE(ParseSaveGameFile(bytes.data(), bytes.size(), file));
  ASSERT_EQ(file.items.size(), 3u);
  EXPECT_STREQ(file.items[1].name, "rope");
  EXPECT_EQ(file.items[1].state, kSlotUsed);

  stage.state->Reset();
  // The key shows again after the reset, so its being hidden at the end must come from the
  // restored items.
  room->RefreshAll();
  EXPECT_EQ(lying->visible, 1u);
  // The bar is opened on purpose: applying the loaded game has to close it.
  bar().Toggle();
  ASSERT_EQ(stage.state->LoadGame("slot1"), 1);
  TheEventQueue->ClearEvents();
  // LoadGame only reads the file here; the "load" event then puts its contents into effect.
  TheEventQueue->AddEvent("load");
  TheEventQueue->Update(0.01f);
  EXPECT_EQ(bar().open, 0);
  EXPECT_EQ(States(), (std::vector<std::int16_t>{kSlotInBar, kSlotUsed, kSlotInBar}));
  EXPECT_EQ(stage.Slot("key")->frame, bar().frames[0].get());
  EXPECT_EQ(stage.Slot("rope")->frame, nullptr);
  // Frames are handed out anew on loading. The lamp had the third frame before the save, but the
  // used rope takes none now, so the lamp gets the second.
  EXPECT_EQ(stage.Slot("lamp")->frame, bar().frames[1].get());
  EXPECT_EQ(stage.Slot("lamp")->model->position[0], 64);
  EXPECT_EQ(TheCurrentScene, room);
  EXPECT_EQ(lying->visible, 0u);
}

// A take or a hold cannot be resumed from a file, so those states, like the unknown 77, come back
// as lying in the bar, while "used" is kept. Six items are saved and five return, the nameless one
// being dropped.
TEST_F(InventoryTest, SavedItemsOfPassingStatesComeBackIntoTheBarAndNamelessOnesNot) {
  fs::create_directories("saved");
  stage.LoadBar({"a", "b", "c", "d", "e"});
  SaveGameFile file;
  const std::pair<const char*, std::uint16_t> saved[] = {
      {"a", kSlotTaking}, {"b", kSlotHeld}, {"c", 77}, {"", kSlotInBar}, {"d", kSlotUsed}, {"e", kSlotInBar}};
  for (const auto& [name, state] : saved) {
    SavedItem& item = file.items.emplace_back();
    CopyText(item.name, name);
    item.state = state;
  }
  WriteFileBytes("saved/odd.dk4", SerializeSaveGameFile(file));
  ASSERT_EQ(stage.state->LoadGame("odd"), 1);
  stage.state->ApplyLoadedGame();
  EXPECT_EQ(States(), (std::vector<std::int16_t>{kSlotInBar, kSlotInBar, kSlotInBar, kSlotUsed, kSlotInBar}));
  // The first three items take frames 0 to 2 and the used one takes none, so the last gets frame
  // 3, the final one of the layout's four.
  EXPECT_EQ(stage.Slot("e")->frame, bar().frames[3].get());
}

}  // namespace
