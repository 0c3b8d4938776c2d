// A door: an animated model that scripts open and close. It tells the waiting event when its
// animation has run, can stay open across visits through a game-state tag of its own per scene
// file, and shows itself open again when its scene is entered.
#pragma once

#include <cstdint>

#include "models/animated_model.h"

class Scene;

class DoorObject : public AnimatedModel {
 public:
  DoorObject();
  ~DoorObject() override;

  void SetActive(int on) override;
  void OnAnimationFinished(const char* animation, int isFlipbook) override;

  int IsOpen();
  // Whether the main channel holds a control, and letting it go.
  int IsAnimating();
  void StopAnimation();
  // "<door file> <scene file>": the tag that records the door open in this scene.
  void OpenTag(char (&out)[64]);

  std::uint32_t stayOpen = 0;  // an ended "open" records the door as open

 private:
  // Lets the main channel's control go, and tells a script that waits for it.
  void DropAnimation();
};

SceneObject* CreateDoorObject();

// The instance-th door of the scene whose name contains `namePart`, else the scene's first door.
DoorObject* FindDoor(Scene* scene, const char* namePart, std::int16_t instance);
