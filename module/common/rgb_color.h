// Red, green and blue of a light or a sum of light terms, in doubles where
// 1.0 is full intensity at every depth; a darkening light may go negative.
#pragma once

namespace orbulet {

struct RgbColor {
  double red;
  double green;
  double blue;
};

}  // namespace orbulet
