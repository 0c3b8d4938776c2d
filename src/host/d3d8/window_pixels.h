// The pixels of a window as the X server holds them. The window is redirected through the
// Composite extension, so the server keeps its contents whole whatever covers it, and the image
// a swap showed can be read back when it is asked for instead of being copied every frame.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

class WindowPixels {
 public:
  // Null where the window is not an X11 window or the server has no Composite extension.
  static std::unique_ptr<WindowPixels> Attach(SDL_Window* window);
  ~WindowPixels();
  WindowPixels(const WindowPixels&) = delete;
  WindowPixels& operator=(const WindowPixels&) = delete;

  // Whether the server shows the window now, so that it can be read.
  bool Viewable();
  // The top-left width x height pixels as A8R8G8B8 (alpha 255), rows from the top; false when
  // the server refuses.
  bool Read(int width, int height, std::vector<std::uint32_t>& pixels);

 private:
  WindowPixels() = default;
  struct X;
  std::unique_ptr<X> x_;
};
