// The bar under the player's hands, through the window procedure: the right button and the I key,
// picking an item up, its caption while dragged, using it on a scene object and combining it with
// another item.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "app/window.h"
#include "characters/walking_character.h"
#include "inventory_stage.h"
#include "platform/copy_text.h"
#include "script/event_queue.h"
#include "support/user_folders.h"
#include "ui/interface.h"

namespace {

// Both rectangles start at y 300, clear of the bar's items at the top, and they do not overlap.
// The point (700, 550) lies in neither and serves as empty ground.
constexpr RECT kDoorRect = {100, 300, 300, 500};
constexpr RECT kLampRect = {400, 300, 600, 500};

// Ownership of the rule passes to the object. The condition names the verb and, if wanted, the
// partner: "use door" fits one object, a bare "use" fits whatever is tried.
void AddCaptionRule(SceneObject& object, const char* condition, const char* caption) {
  auto rule = std::make_unique<ObjectCaptionRule>();
  CopyText(rule->condition, condition);
  CopyText(rule->caption, caption);
  object.captionRules.push_back(std::move(rule));
}

void AddEventRule(SceneObject& object, const char* condition, const char* events) {
  auto rule = std::make_unique<ObjectEventRule>();
  CopyText(rule->condition, condition);
  CopyText(rule->events, events);
  object.eventRules.push_back(std::move(rule));
}

// Drives the bar by window messages instead of calling it directly, so the tests also cover how
// WindowProc and the interface share input between the bar and the scene.
class InventoryInput : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test touches a stage whose device
  // did not open.
  void SetUp() override { ASSERT_TRUE(stage.ok()) << stage.why(); }
  Inventory& bar() { return *stage.inventory; }
  static void Send(UINT message, WPARAM wParam, int x = 0, int y = 0) {
    WindowProc(nullptr, message, wParam, MAKELPARAM(x, y));
  }
  // The mouse moves there and a frame passes.
  void MoveTo(int x, int y) {
    Send(WM_MOUSEMOVE, 0, x, y);
    // The frame is needed because the object under the mouse is picked in the interface's update,
    // not by the move message alone.
    stage.world->Frame(0.02f);
  }
  void Press(int x, int y) { Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y); }
  void Release(int x, int y) { Send(WM_LBUTTONUP, 0, x, y); }
  void RightClick() {
    Send(WM_RBUTTONDOWN, MK_RBUTTON);
    Send(WM_RBUTTONUP, 0);
  }
  std::string Caption() {
    char text[256];
    TheInterface->BuildUseCaption(text);
    return text;
  }
  // Writes and loads a layout of these items and four frames.
  void LoadLayout(const std::vector<ItemObject*>& items) {
    std::vector<SceneObject*> records(items.begin(), items.end());
    auto frame = InventoryStage::Frame();
    // The same frame is listed four times; WriteLayout only reads it, so one object can supply all
    // four records.
    for (int i = 0; i < 4; ++i) records.push_back(frame.get());
    stage.WriteLayout("scenes\\hall_inventory.dk4", records);
    bar().LoadLayout("scenes\\hall_inventory.dk4");
  }
  void Insert(std::initializer_list<const char*> names) {
    // With 0 the items go straight in without the take being played, and one Relayout afterwards
    // gives them their places.
    for (const char* name : names) bar().AddItem(name, 0);
    bar().Relayout();
  }

  // Declared before the stage, so the folders exist before the stage is built and outlast it.
  ScopedUserFolders folders;
  InventoryStage stage;
};

TEST_F(InventoryInput, TheRightButtonAndTheIKeyOpenAndCloseTheBarWhenThePlayerMayAct) {
  stage.LoadBar({"key"});
  Insert({"key"});
  RightClick();
  EXPECT_EQ(bar().open, 1);
  RightClick();
  EXPECT_EQ(bar().open, 0);
  Send(WM_KEYDOWN, 'I');
  EXPECT_EQ(bar().open, 1);
  // A left press off the items closes it.
  Press(400, 400);
  EXPECT_EQ(bar().open, 0);
  Send(WM_KEYDOWN, 'I');
  EXPECT_EQ(bar().open, 1);
  Send(WM_KEYDOWN, 'I');
  EXPECT_EQ(bar().open, 0);

  // Not while the script holds the input, nor during a mini-game.
  TheEventQueue->inputLocked = 1;
  RightClick();
  Send(WM_KEYDOWN, 'I');
  EXPECT_EQ(bar().open, 0);
  TheEventQueue->inputLocked = 0;
  // The lock was opened just before, so only the mini-game can keep the bar shut here. The tag's
  // value of 0 is enough.
  stage.state->SetTag("guitarstatus", 0);
  RightClick();
  Send(WM_KEYDOWN, 'I');
  EXPECT_EQ(bar().open, 0);

  // Opening and closing stop the player where he is.
  auto* hero = static_cast<WalkingCharacter*>(stage.world->scene->objects->CreateObject(kTagPlayer, 1));
  hero->isDefaultPlayer = 1;
  // The bar is closed at this point, so the first round opens it and the second closes it. The
  // walk is set anew each time to show that both stop it.
  for (int i = 0; i < 2; ++i) {
    hero->state = kWalking;
    bar().Toggle();
    EXPECT_EQ(hero->state, kWalkIdle) << i;
  }
}

TEST_F(InventoryInput, AnItemDraggedOntoASceneObjectRunsItsUseRuleAndTheCaptionSaysWhatItWouldDo) {
  auto key = stage.BarItem("key");
  CopyText(key->defaultCaption, "Brass key");
  AddCaptionRule(*key, "use door", "Unlock the door");
  LoadLayout({key.get()});
  Target* door = stage.world->Add("door", kDoorRect, "", "Door");
  AddEventRule(*door, "use key", "tag opened 1");
  // This rule is for another item. It must neither run nor change the result when the key is
  // dropped on the door.
  AddEventRule(*door, "use lamp", "tag lit 1");
  Target* lamp = stage.world->Add("lamp", kLampRect, "", "Lamp");
  AddCaptionRule(*lamp, "use", "on the lamp");
  Insert({"key"});

  RightClick();
  // A single item is centred, so the key lies under x 400.
  MoveTo(400, 64);
  ItemObject* model = stage.Slot("key")->model;
  EXPECT_EQ(TheInterface->objectUnderCursor, model);
  EXPECT_EQ(model->spinning, 1u);  // examined
  EXPECT_EQ(Caption(), "");        // nothing is dragged yet
  Press(400, 64);
  EXPECT_EQ(stage.Slot("key")->state, kSlotHeld);
  MoveTo(200, 400);
  // The dragged model stays the object under the cursor even above the door; the door is found
  // separately when the caption is built or the item is released.
  EXPECT_EQ(TheInterface->objectUnderCursor, model);
  // Model positions count from (400, 300) with y upwards, so the mouse at (200, 400) gives 200 -
  // 400 = -200 and 300 - 400 = -100.
  EXPECT_EQ(model->position[0], -200);  // on the cursor
  EXPECT_EQ(model->position[1], -100);
  // The key has a rule for this very door, and its text stands alone as the whole caption.
  EXPECT_EQ(Caption(), "Unlock the door");
  MoveTo(500, 400);
  // No rule of the key names the lamp, so its default caption "Brass key" is joined with the
  // lamp's own "on the lamp".
  EXPECT_EQ(Caption(), "Brass key on the lamp");
  MoveTo(700, 550);
  EXPECT_EQ(Caption(), "");
  // Building a caption must leave no item in use behind, or conditions asked later would still see
  // the key.
  EXPECT_EQ(TheInterface->itemInUse, nullptr);

  MoveTo(200, 400);
  Release(200, 400);
  // A successful use spends the item, shuts the bar and hands the door's script to the locked
  // queue.
  EXPECT_EQ(stage.Slot("key")->state, kSlotUsed);
  EXPECT_EQ(bar().open, 0);
  EXPECT_EQ(stage.world->Pending(), "tag|opened|1");
  EXPECT_EQ(TheEventQueue->owner, door);
  EXPECT_EQ(TheEventQueue->inputLocked, 1);
  EXPECT_EQ(TheInterface->itemInUse, nullptr);
}

TEST_F(InventoryInput, ACharacterTakesWhatIsGivenWhenItHasAUseCaption) {
  auto key = stage.BarItem("key");
  AddCaptionRule(*key, "give", "Give the key to");
  LoadLayout({key.get()});
  auto* smith = new RecordingObject(kTagNpc, 0);
  smith->character = 1;
  smith->hitAll = 1;
  smith->active = 1;
  stage.world->scene->objects->objects.push_back(smith);
  // The object is added by hand, so the count has to be raised along with the list.
  ++stage.world->scene->objects->count;
  Insert({"key"});
  RightClick();
  Press(400, 64);
  MoveTo(300, 300);
  EXPECT_EQ(Caption(), "");  // a character that says nothing to it is passed over
  AddCaptionRule(*smith, "use", "the smith");
  // The item's side is looked up under "give" for a character, while the character's side stays
  // under "use". No frame is needed, because the caption is built afresh at each call.
  EXPECT_EQ(Caption(), "Give the key to the smith");
}

TEST_F(InventoryInput, AnItemDraggedOntoAnotherCombinesThem) {
  auto brush = stage.BarItem("brush"), paste = stage.BarItem("paste"), key = stage.BarItem("key");
  // The product has to be in the layout although the player does not own it yet; its name is the
  // two item names joined.
  auto made = stage.BarItem("brushpaste");
  CopyText(paste->defaultCaption, "Tube of paste");
  AddCaptionRule(*brush, "combine paste", "Squeeze the paste onto the brush");
  AddCaptionRule(*key, "combine", "with the key");
  LoadLayout({brush.get(), paste.get(), key.get(), made.get()});
  Insert({"brush", "paste", "key"});
  RightClick();
  // Three items stand 120 apart at 280, 400 and 520, so this press picks up the paste, the middle
  // one.
  Press(400, 64);
  MoveTo(400, 70);
  EXPECT_EQ(Caption(), "Tube of paste");  // over its own place
  MoveTo(520, 64);
  // The layout has no item made of paste and key, so there is no target, yet the caption still
  // joins both texts.
  EXPECT_EQ(bar().CombineTarget(), nullptr);
  EXPECT_EQ(Caption(), "Tube of paste with the key");
  MoveTo(280, 64);
  EXPECT_EQ(bar().CombineTarget(), stage.Slot("brush")->model);
  EXPECT_EQ(Caption(), "Squeeze the paste onto the brush");
  Release(280, 64);
  ASSERT_NE(stage.Slot("brushpaste"), nullptr);
  EXPECT_EQ(stage.Slot("brushpaste")->state, kSlotInBar);
  EXPECT_EQ(stage.Slot("paste")->state, kSlotUsed);
  EXPECT_EQ(bar().open, 1);
  // The letter o lies just past the range h to n of the refusals for "combine", so this is not a
  // refusal.
  EXPECT_EQ(stage.world->Pending(), "talk|o|gamegendk");
}

TEST_F(InventoryInput, AnItemLetGoOverNothingGoesBackQuietlyAndOneThatEveryObjectDeclinesIsRefused) {
  stage.LoadBar({"key"});
  Target* lamp = stage.world->Add("lamp", kLampRect, "", "Lamp");
  // The lamp has a rule, but only for the rope, so it is a real target that declines the key.
  AddEventRule(*lamp, "use rope", "tag tied 1");
  Insert({"key"});
  RightClick();
  Press(400, 64);
  MoveTo(700, 550);
  Release(700, 550);
  EXPECT_EQ(stage.Slot("key")->state, kSlotInBar);
  // The model is back at its place in the frame instead of at the cursor's position.
  EXPECT_EQ(stage.Slot("key")->model->position[0], 4);
  EXPECT_EQ(bar().open, 1);
  EXPECT_EQ(stage.world->Pending(), "");

  Press(400, 64);
  MoveTo(500, 400);
  Release(500, 400);
  EXPECT_EQ(stage.Slot("key")->state, kSlotInBar);
  EXPECT_EQ(bar().open, 0);
  // The letter varies within a to g, the range for "use", so a pattern is compared and not a fixed
  // line.
  EXPECT_TRUE(std::regex_match(stage.world->Pending(), std::regex("talk\\|[a-g]\\|gamegendk")))
      << stage.world->Pending();
}

TEST_F(InventoryInput, APressDuringATakeIsSwallowedAndWithCtrlEndsIt) {
  stage.LoadBar({"key"});
  // A take run by a queue of its own leaves the player's input free.
  EventQueue other;
  other.QueueEvents("take key", nullptr, 0);
  other.Update(0.02f);
  ASSERT_TRUE(bar().TakeRunning());
  Press(400, 300);
  stage.world->Frame(0.02f);
  EXPECT_TRUE(bar().TakeRunning());
  Send(WM_LBUTTONUP, 0, 400, 300);
  Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 400, 300);
  stage.world->Frame(0.02f);
  EXPECT_FALSE(bar().TakeRunning());
  EXPECT_EQ(stage.Slot("key")->state, kSlotInBar);
  // The test does not update this queue again, so its emptiness shows that ending the take
  // completed the event for the queue that started it.
  EXPECT_TRUE(other.pending.empty());
}

}  // namespace
