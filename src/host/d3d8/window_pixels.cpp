/*
 * Redirects an X11 window through Composite and copies its contents out with XGetImage. Attach
 * makes the only instances, so the other methods can rely on x_ being filled. The redirect,
 * unredirect and image requests run through WithoutXErrors, which turns asynchronous X errors into
 * a bool by way of the shared g_failed flag. A failed Read also resets the answer that Viewable
 * remembers.
 */
#include "host/d3d8/window_pixels.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <bit>
#include <cstring>

struct WindowPixels::X {
  Display* display = nullptr;
  Window window = 0;
  bool seenViewable = false;
};

namespace {

bool g_failed = false;
int NoteFailure(Display*, XErrorEvent*) {
  g_failed = true;
  return 0;
}

// Runs `request` with X errors noted instead of ending the program; true when none came.
template <typename Request>
bool WithoutXErrors(Display* display, Request request) {
  // Errors of earlier requests must arrive before the handler is swapped, or they would be blamed
  // on this request.
  XSync(display, False);
  g_failed = false;
  auto previous = XSetErrorHandler(NoteFailure);
  request();
  // Requests are only queued, so their errors have to be drawn in while NoteFailure is still
  // installed.
  XSync(display, False);
  XSetErrorHandler(previous);
  return !g_failed;
}

// An n-bit channel at `mask` widened to 8 bits.
std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
  // An empty mask has no bits, and the scaling below would divide by zero.
  if (!mask) return 0;
  const int shift = std::countr_zero(mask), bits = std::popcount(mask);
  const std::uint32_t v = static_cast<std::uint32_t>((pixel & mask) >> shift);
  // Narrow fields are scaled with rounding: 5-bit 16 gives (16 * 255 + 15) / 31 = 132. Wide ones
  // keep their top 8 bits.
  return bits >= 8 ? v >> (bits - 8) : (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
}

}  // namespace

std::unique_ptr<WindowPixels> WindowPixels::Attach(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version to know which layout of info the caller was built with, so it must be
  // set before the query.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = info.info.x11.display;
  int event = 0, error = 0, major = 0, minor = 2;
  if (!display || !XCompositeQueryExtension(display, &event, &error) ||
      !XCompositeQueryVersion(display, &major, &minor) || (major == 0 && minor < 2))
    return nullptr;
  const Window xWindow = info.info.x11.window;
  if (!WithoutXErrors(display, [&] { XCompositeRedirectWindow(display, xWindow, CompositeRedirectAutomatic); }))
    return nullptr;
  std::unique_ptr<WindowPixels> pixels(new WindowPixels);
  pixels->x_ = std::make_unique<X>();
  pixels->x_->display = display;
  pixels->x_->window = xWindow;
  return pixels;
}

WindowPixels::~WindowPixels() {
  // The mode has to match the one Attach redirected with. The display is borrowed from SDL, so
  // this must run before SDL closes it.
  if (x_) WithoutXErrors(x_->display, [&] { XCompositeUnredirectWindow(x_->display, x_->window, CompositeRedirectAutomatic); });
}

bool WindowPixels::Viewable() {
  // Once seen viewable, the window is not asked about again until a Read fails, which saves a
  // round trip to the server.
  if (x_->seenViewable) return true;
  XWindowAttributes attributes;
  x_->seenViewable = XGetWindowAttributes(x_->display, x_->window, &attributes) && attributes.map_state == IsViewable;
  return x_->seenViewable;
}

bool WindowPixels::Read(int width, int height, std::vector<std::uint32_t>& pixels) {
  XImage* image = nullptr;
  if (!WithoutXErrors(x_->display, [&] {
        image = XGetImage(x_->display, x_->window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                          AllPlanes, ZPixmap);
      }) ||
      !image) {
    if (image) XDestroyImage(image);
    x_->seenViewable = false;
    return false;
  }
  pixels.resize(static_cast<size_t>(width) * height);
  // This layout already matches A8R8G8B8 words on a little-endian host, so whole rows can be
  // copied; others go pixel by pixel through the masks.
  const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                     image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = &pixels[static_cast<size_t>(y) * width];
    if (plain) {
      // Rows are copied singly because bytes_per_line may include padding.
      std::memcpy(row, image->data + static_cast<size_t>(y) * image->bytes_per_line, static_cast<size_t>(width) * 4);
      for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
      continue;
    }
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      row[x] = 0xFF000000u | (Channel(p, image->red_mask) << 16) | (Channel(p, image->green_mask) << 8) |
               Channel(p, image->blue_mask);
    }
  }
  XDestroyImage(image);
  return true;
}
