// A blob sink for tests: keeps every stamp the simulation hands it, in order,
// so a test can look at particle positions instead of field values.
#pragma once

#include <vector>

#include "module/sim/blob_sink.h"

namespace orbulet::testing {

struct Stamp {
  Point a, b;
  double strength, radius;
};

class CaptureSink final : public BlobSink {
 public:
  void Stamp(const Point& a, const Point& b, double strength,
             double radius) override {
    stamps.push_back({a, b, strength, radius});
  }
  std::vector<testing::Stamp> stamps;
};

}  // namespace orbulet::testing
