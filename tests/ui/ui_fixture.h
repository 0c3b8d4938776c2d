// A current scene of clickable screen objects, the main queue and the interface, for the
// interface tests.
#pragma once

#include <cstdint>
#include <string>

#include "host/d3d8/d3d8_testing.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "support/scene_files.h"

// A screen object with a rectangle, events and a caption of its own choosing; counts its plays.
class Target : public SceneObject {
 public:
  Target(const char* objectName, RECT rect, const char* events, const char* caption, TypeTag tag = MakeTag("TGT "));
  void Play() override { ++plays; }
  int IsAbstract() override { return 0; }
  int plays = 0;
};

// Makes TheCurrentScene, TheEventQueue and (unless told otherwise) TheInterface, and deletes
// them again.
class InterfaceWorld {
 public:
  explicit InterfaceWorld(bool withInterface = true);
  ~InterfaceWorld();
  InterfaceWorld(const InterfaceWorld&) = delete;
  InterfaceWorld& operator=(const InterfaceWorld&) = delete;

  // Adds an object to the current scene (which owns it).
  Target* Add(const char* objectName, RECT rect, const char* events, const char* caption,
              TypeTag tag = MakeTag("TGT "));
  // One frame: the queue, then the overlay.
  void Frame(float dt);
  // The main queue's events as "verb|arg1|..." texts.
  std::string Pending() const;

  Scene* scene = nullptr;
};

// Updates the interface and draws it alone over the background colour; the frame read back.
d3d8test::Image DrawInterfaceFrame(IDirect3DDevice8* device, std::uint32_t background);
