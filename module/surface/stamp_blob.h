// One blob into the influence field.
#pragma once

#include "module/common/host_maths.h"
#include "module/common/pixel_scale.h"
#include "module/common/point.h"
#include "module/surface/field_buffer.h"

namespace orbulet {

// Adds the kernel of one blob stretched from a to b (working units) into the
// field: an ellipse about the midpoint with half-axes r + |b - a| / 3 along
// the segment and r across it, valued s * (1 - d^2/r^2)^3. Reads the scale's
// stamp factors and the host's sqrt. Pixels outside the buffer are never
// touched.
void StampBlob(const HostMaths& maths, const PixelScale& scale, const Point& a,
               const Point& b, double s, double r, FieldBuffer& field);

}  // namespace orbulet
