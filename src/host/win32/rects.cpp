// Rectangle helpers: right and bottom edges are outside the rectangle.
#include <algorithm>

#include "host/win32/window.h"

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (rect == nullptr) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

// A rectangle with its edges swapped counts as empty too, as does a null pointer.
BOOL IsRectEmpty(const RECT* rect) {
  if (rect == nullptr) return TRUE;
  return (rect->right <= rect->left || rect->bottom <= rect->top) ? TRUE : FALSE;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
  // Built in a local, so `out` may be one of the inputs. {0,0,10,10} and {5,5,20,20} give
  // {5,5,10,10}; rectangles that merely touch give all zeros and FALSE.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *out = r;
  return TRUE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
  if (rect == nullptr) return FALSE;
  // With left 0 and right 10, x = 9 is inside and x = 10 is not, so neighbours sharing an edge do
  // not both claim a point.
  return (point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom) ? TRUE
                                                                                                              : FALSE;
}
