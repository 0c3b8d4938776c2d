// An invisible clickable area of a scene: while the mouse is over its screen rectangle it shows
// another object of the scene and plays a hover sound; a click plays a click sound. It has no
// picture of its own, so it is found by the scene's rectangle pass, never by a picture hit test.
#pragma once

#include <cstdint>
#include <cstdio>

#include "objects2d/object2d.h"

class Hotspot : public Object2D {
 public:
  Hotspot();
  ~Hotspot() override;

  // Scrolling, then the hover test against the mouse.
  void Update(float dt) override;
  // The click: the hover sound stops and the click sound plays.
  void Play() override;
  int IsAbstract() override;
  void Save(std::FILE* file) override;
  void Load(std::FILE* file) override;
  int SetImage(const char* file) override;  // loads nothing

  char linkedObject[256] = "";
  char hoverSound[256] = "";
  char clickSound[256] = "";
  std::uint32_t hoverSoundLoop = 0;
  std::uint32_t hovering = 0;

 private:
  void ShowLinked(bool show);
};

SceneObject* CreateHotspot();
