// A layer's layer-to-world matrix, in the row-vector convention of A_Matrix4
// (a point p maps to p x M): rows 0, 1 and 2 are the layer's x, y and z axes
// in world space, row 3 its position; the last column is (0, 0, 0, 1).
//
// The layer's axes come from its point of interest or its orientation:
// - Point of interest: z points from the position toward the point, so a
//   light shines along +z. x is perpendicular to z and to the composition's
//   y axis (down), chosen so that a light looking straight into the
//   composition (+z) gets the unturned axes; y = z x x completes the frame.
//   Looking straight up or down, x stays the composition's x axis. A point
//   of interest on the position gives the unturned axes.
// - Orientation: turns by the x angle, then the y angle, then the z angle,
//   each about the composition's own axis (x right, y down, z away) by the
//   right-hand rule, so +90 degrees about y turns +z to +x and +90 about x
//   turns +z to -y (up).
// Then the parent's scale multiplies every row's x, y and z elements by the
// parent's x, y and z scale factors, translation included, as a parent at
// the origin does: the length of the first column is then the parent's x
// scale, which a reader divides out to recover the unscaled axes.
#pragma once

#include "sdk/effect_api.h"
#include "host/core/composition/composition.h"

namespace host {

A_Matrix4 LayerToWorld(const CompositionLayer& layer);

}  // namespace host
