/*
 * Drives the demo game to its beach scene and keeps it busy there, one frame at a time. Open must
 * succeed first, since it finds the two walkers that KeepBusy and Busy depend on. After that a
 * frame is KeepBusy, Update, Render and Present, while Beginnings condenses the scene's state into
 * one number that a caller compares before and after a frame.
 */
#include "support/beach_scene.h"

#include <string>

#include "app/device.h"
#include "app/main_loop.h"
#include "app/render.h"
#include "characters/walking_character.h"
#include "dialogue/dialogue.h"
#include "host/granny/granny_instance.h"
#include "models/model_resource.h"
#include "platform/random.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object_list.h"
#include "script/event_queue.h"
#include "support/app_window.h"
#include "support/demo_game.h"

namespace {

// Dekkel walks back and forth between the hut door and the brush, cells the beach's own scripts
// walk him to; Orlisa follows him.
constexpr int kWestX = 21, kWestZ = 12, kEastX = 34, kEastZ = 8;
constexpr float kFrameSeconds = 1.0f / 60;

Dialogue* SceneDialogue() { return TheCurrentScene ? TheCurrentScene->dialogue : nullptr; }

}  // namespace

BeachScene::BeachScene() = default;

// Defined here, where DemoGame is a complete type, because deleting it through game_ requires
// that.
BeachScene::~BeachScene() = default;

bool BeachScene::Open(std::string* why) {
  game_ = std::make_unique<DemoGame>();
  if (!game_->Open(why)) return false;
  // Straight into the first chapter, as a new game goes; the same world every run.
  TheEventQueue->ClearEvents();
  TheEventQueue->QueueEvents("script chap1start", nullptr, 0);
  SeedRandom(1);
  // Stops as soon as a line is being spoken; 600 frames of 1/60 s give the scene ten seconds of
  // its own time to get there.
  for (int frame = 0; frame < 600 && !(TheCurrentScene && SceneDialogue() && SceneDialogue()->IsBusy()); ++frame) {
    PumpWindowMessages();
    Update(kFrameSeconds);
    Render();
    Present();
  }
  if (!TheCurrentScene || !SceneDialogue()) return *why = "the beach did not open", false;
  // Either cast gives null when the scene has no such character or it is of another type, so both
  // are checked before use.
  dekkel_ = dynamic_cast<WalkingCharacter*>(TheCurrentScene->GetPlayer());
  orlisa_ = dynamic_cast<WalkingCharacter*>(TheCurrentScene->GetFollowingNpc());
  if (!dekkel_ || !orlisa_) return *why = "the beach has no Dekkel and Orlisa", false;
  // The walk and the line start at different moments, so frames run until Busy sees both walkers
  // moving and a line spoken in the same frame.
  for (int frame = 0; frame < 600 && !Busy(); ++frame) {
    KeepBusy();
    Update(kFrameSeconds);
    Render();
    Present();
  }
  if (!Busy()) return *why = "Dekkel and Orlisa did not walk while a line was spoken", false;
  return true;
}

void BeachScene::Update(float dt) { FrameUpdate(dt); }
void BeachScene::Render() { RenderFrame(TheDevice); }
void BeachScene::Present() { TheDevice->Present(nullptr, nullptr, nullptr, nullptr); }

void BeachScene::KeepBusy() {
  if (!TheCurrentScene || !dekkel_) return;
  if (dekkel_->state == kWalkIdle) {
    // An even count sends him east to (34, 8), an odd one back west to (21, 12).
    const bool west = walks_++ % 2;
    dekkel_->WalkTo(static_cast<std::int16_t>(west ? kWestX : kEastX), static_cast<std::int16_t>(west ? kWestZ : kEastZ), 1,
                    nullptr);
  }
  if (Dialogue* dialogue = SceneDialogue(); dialogue && !dialogue->IsBusy()) dialogue->Start(0);
}

bool BeachScene::Busy() const {
  return dekkel_ && orlisa_ && dekkel_->state != kWalkIdle && orlisa_->state != kWalkIdle && SceneDialogue() &&
         SceneDialogue()->IsBusy();
}

void BeachScene::PlayMovie() {
  TheEventQueue->ClearEvents();
  TheEventQueue->AddEvent("movie", "intro");
}

namespace {

struct Digest {
  std::uint64_t value = 1469598103934665603ull;
  void Add(std::uint64_t v) {
    // Takes the lowest byte first, so 0x0102 goes in as 02, 01 and six zeros; the order of the Add
    // calls matters too.
    for (int i = 0; i < 8; ++i, v >>= 8) value = (value ^ (v & 0xFF)) * 1099511628211ull;
  }
  void Add(const void* p) { Add(reinterpret_cast<std::uintptr_t>(p)); }
  // Text counts by its characters, pointers by their address alone. The text must not be null.
  void Add(const char* text) {
    for (; *text; ++text) Add(static_cast<std::uint64_t>(*text));
  }
  void Add(const EventQueue& queue) {
    Add(queue.current);
    Add(static_cast<std::uint64_t>(queue.pending.size()));
    Add(static_cast<std::uint64_t>(queue.busy));
  }
};

void AddModel(Digest& d, const ModelResource* model) {
  if (!model) return;
  for (const AnimationRecord* channel : {&model->mainChannel, &model->layerChannel}) {
    d.Add(channel->control);
    d.Add(channel->name);
  }
  d.Add(model->overlayControl);
  d.Add(model->talkControl);
  for (std::int32_t i = 0; i < model->instanceCount; ++i)
    if (const granny_model_instance* instance = model->instances[i].instance)
      d.Add(static_cast<std::uint64_t>(instance->controls.size()));
}

}  // namespace

// Only equality between two results means anything: an animation control or event that goes away
// changes the number just as a new one does.
std::uint64_t BeachScene::Beginnings() const {
  Digest d;
  if (TheEventQueue) d.Add(*TheEventQueue);
  if (!TheCurrentScene) return d.value;
  if (Dialogue* dialogue = SceneDialogue()) {
    d.Add(dialogue->line);
    d.Add(static_cast<std::uint64_t>(dialogue->linesPlayed));
    d.Add(dialogue->startQueue);
    d.Add(dialogue->endQueue);
  }
  for (SceneObject* object : TheCurrentScene->objects->objects) {
    AnimatedModel* model = AsAnimatedModel(object);
    if (!model) continue;
    AddModel(d, model->Model());
    AddModel(d, model->Shadow());
    if (WalkingCharacter* walker = AsWalkingCharacter(object)) {
      // Both halves are cut to 16 bits first, so a negative one cannot spill into the other: 34
      // and 8 pack to 2228232.
      d.Add(static_cast<std::uint64_t>(static_cast<std::uint16_t>(walker->lastGoal[0])) << 16 |
            static_cast<std::uint16_t>(walker->lastGoal[1]));
      d.Add(static_cast<std::uint64_t>(walker->state));
      if (walker->idleQueue) d.Add(*walker->idleQueue);
    }
  }
  return d.value;
}
