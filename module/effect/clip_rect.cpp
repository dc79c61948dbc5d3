/*
 * Cuts a rectangle to bounds edge by edge, which keeps the order of opposite edges.
 */
#include "module/effect/clip_rect.h"

#include <algorithm>

namespace orbulet {

bool IsEmptyRect(const PF_LRect& rect) {
  return rect.left >= rect.right || rect.top >= rect.bottom;
}

void ClipRect(const PF_LRect& bounds, PF_LRect& rect) {
  // std::clamp needs its low limit not above its high one, so inverted bounds leave here.
  if (IsEmptyRect(bounds)) {
    rect = bounds;
    return;
  }
  rect.left = std::clamp(rect.left, bounds.left, bounds.right);
  rect.right = std::clamp(rect.right, bounds.left, bounds.right);
  rect.top = std::clamp(rect.top, bounds.top, bounds.bottom);
  rect.bottom = std::clamp(rect.bottom, bounds.top, bounds.bottom);
}

}  // namespace orbulet
