// Where the particle placement puts its blobs: the render stamps them into
// the field, tests keep them to look at positions.
#pragma once

#include "module/common/point.h"

namespace orbulet {

class BlobSink {
 public:
  // One blob from a (now) to b (when the shutter opened), working units.
  virtual void Stamp(const Point& a, const Point& b, double strength,
                     double radius) = 0;

 protected:
  ~BlobSink() = default;
};

}  // namespace orbulet
