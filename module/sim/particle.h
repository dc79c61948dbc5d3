// The transient values of the one particle being placed: its draws and what
// follows from them and its batch.
#pragma once

#include "module/common/point.h"

namespace orbulet {

struct Particle {
  double batch_fraction;  // Q in [0, 1)
  Point disk;             // in the unit disk
  double spread;          // [-1, 1)
  double side;            // [-1, 1)
  double angle;           // [0, 512) + direction
  double speed;           // [0, 1)
  double size_jitter;     // [0, 0.5)
  double phase;           // [0, 512)
  Point emit;             // working units
  double direction;
  Point drift;  // the producer's motion over a frame, blended across the batch
};

}  // namespace orbulet
