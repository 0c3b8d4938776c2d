#include "models/door_object.h"

#include <strings.h>

#include <cstdio>

#include "models/model_resource.h"
#include "platform/copy_text.h"
#include "platform/names.h"
#include "platform/sound_system.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "state/game_state.h"

namespace {

// Lets the main channel's control go; the door then rests in its unanimated pose.
void FreeMainControl(ModelResource* model) {
  if (!model || !model->mainChannel.control) return;
  GrannyFreeControl(model->mainChannel.control);
  model->mainChannel.control = nullptr;
}

}  // namespace

SceneObject* CreateDoorObject() { return new DoorObject; }

DoorObject* FindDoor(Scene* scene, const char* namePart, std::int16_t instance) {
  if (!scene) return nullptr;
  SceneObject* door = scene->FindObject(namePart, instance, kTagDoor);
  if (!door) door = scene->FindObject("", 1, kTagDoor);
  return dynamic_cast<DoorObject*>(door);
}

DoorObject::DoorObject() {
  typeTag = kTagDoor;
  showShadow = 0;
  blendTime = 0.01f;
}

DoorObject::~DoorObject() = default;

// Cut to the tag's field the same way when set and when read, so long names still match.
void DoorObject::OpenTag(char (&out)[64]) {
  char door[256], scene[256];
  FileNamePart(door, name);
  FileNamePart(scene, TheCurrentScene ? TheCurrentScene->name : "");
  char tag[sizeof door + sizeof scene];
  std::snprintf(tag, sizeof tag, "%s %s", door, scene);
  CopyText(out, tag);
}

int DoorObject::IsOpen() {
  char tag[64];
  OpenTag(tag);
  return TheGameState && TheGameState->GetTag(tag) == 1 ? 1 : 0;
}

int DoorObject::IsAnimating() {
  ModelResource* model = Model();
  return model && model->mainChannel.control ? 1 : 0;
}

void DoorObject::StopAnimation() { DropAnimation(); }

// The animation ends cut short: a script that waits for it goes on, as nothing else will tell it.
void DoorObject::DropAnimation() {
  FreeMainControl(Model());
  ReportDone("open");
  ReportDone("close");
}

// An open door is shown open at once: "open" played and posed five seconds in.
void DoorObject::SetActive(int on) {
  const bool opened = on && IsOpen();
  ModelResource* model = Model();
  if (on && !opened && model && model->mainChannel.control && !GrannyControlIsComplete(model->mainChannel.control))
    DropAnimation();  // a closed door drops a half-played animation
  AnimatedModel::SetActive(on);
  Update(0.01f);
  if (opened && model && !model->mainChannel.control) {
    PlayAnimation("open", 1, 0);
    Update(5.0f);
  }
}

// Told one blend time before the end; no idle follows.
void DoorObject::OnAnimationFinished(const char* animation, int) {
  char tag[64];
  OpenTag(tag);
  if (::strcasecmp(animation, "open") == 0) {
    ReportDone("open");
    if (stayOpen && TheGameState) TheGameState->SetTag(tag, 1);
  } else if (::strcasecmp(animation, "close") == 0) {
    ReportDone("close");
    if (TheGameState) TheGameState->RemoveTag(tag);
    FreeMainControl(Model());
  }
  if (TheSoundSystem) TheSoundSystem->Stop(animation);
}
