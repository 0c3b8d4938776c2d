// Locations, scenes, the camera and lights.
#include <strings.h>

#include <cstdint>
#include <cstdlib>

#include "app/log.h"
#include "models/light_object.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/verbs.h"
#include "ui/interface.h"

namespace {

// A number word of the "scene" verb: 1 when the word is empty.
std::int16_t NumberOrOne(const char* word) { return static_cast<std::int16_t>(word[0] ? std::atoi(word) : 1); }

}  // namespace

void VerbConvert(EventQueue& queue, const EventRecord& event) {
  if (TheCurrentScene) TheCurrentScene->camera.Convert(1);
  CompleteAtOnce(queue, event);
}

// The first word is not used; the second names the light by its caption.
void VerbLight(EventQueue& queue, const EventRecord& event) {
  SceneObject* found = TheCurrentScene ? TheCurrentScene->FindLight(event.arg2) : nullptr;
  if (auto* light = dynamic_cast<LightObject*>(found)) {
    if (strcasecmp(event.arg3, "on") == 0)
      light->TurnOn();
    else if (strcasecmp(event.arg3, "off") == 0)
      light->TurnOff();
  }
  CompleteAtOnce(queue, event);
}

void VerbLocation(EventQueue& queue, const EventRecord& event) {
  if (GiveToMainQueue(queue, event)) return;
  if (!LocationExists(event.arg1)) {
    // Loading it would drop the scenes on screen for none: the current scene stays.
    if (TheCurrentScene)
      Log("location %s refused: no location file names a scene of it", event.arg1);
    else
      ReportUnshownLocation(event.arg1, "no location file names a scene of it");
    CompleteAtOnce(queue, event);
    return;
  }
  const std::int16_t progress = BeginLocationLoad(event.arg1, event.arg3, event.arg4);
  if (progress >= 100) {
    CompleteAtOnce(queue, event);
    return;
  }
  // The queue's poll loads the rest, one scene file per frame.
  if (TheInterface) TheInterface->SetLoadingPercent(progress);
}

void VerbScene(EventQueue& queue, const EventRecord& event) {
  SwitchScene(event.arg1, NumberOrOne(event.arg2), NumberOrOne(event.arg3));
  CompleteAtOnce(queue, event);
}

void VerbUpdate(EventQueue& queue, const EventRecord& event) {
  if (TheCurrentScene) TheCurrentScene->RefreshAll();
  CompleteAtOnce(queue, event);
}

void VerbUpdatemusic(EventQueue& queue, const EventRecord& event) {
  if (TheCurrentScene) TheCurrentScene->UpdateMusic();
  CompleteAtOnce(queue, event);
}
