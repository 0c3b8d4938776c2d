// The points of the screen a step of play may name now, with what is there: the buttons of the
// open menu, else the options of a choice box, the open inventory bar's items and the scene's
// objects (pictures where they are drawn, characters where their bones are hit).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ScreenPoint {
  int x, y;
  std::string what;
};

std::vector<ScreenPoint> ScreenPoints();

// One point per answer that `hit` gives over the screen (the middle of where it gives it), named
// `layer` and the answer; -1 answers nothing.
void AddHitPoints(std::vector<ScreenPoint>& out, const char* layer, const std::function<int(int, int)>& hit);
