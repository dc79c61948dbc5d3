// A position or offset in the plane: a producer or light position, a blob's
// end, the offset between buffer and layer. Which units (host pixels or
// working units) is said where each is held.
#pragma once

namespace orbulet {

struct Point {
  double x;
  double y;
};

}  // namespace orbulet
