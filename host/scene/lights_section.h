// The scene's "lights": light layers of the composition that holds the
// effect's layer, as a list of objects:
//
//   type               "parallel", "spot", "point" or "ambient" (required)
//   position           [x, y, z] composition pixels, z away from the viewer
//   point_of_interest  [x, y, z] the light looks at, or instead
//   orientation        [x, y, z] degrees
//   intensity          percent (100); negative lights darken
//   color              "#RRGGBB" or [a, r, g, b] (white)
//   cone_angle         spot: full cone angle in degrees, 0 to 180 (90)
//   cone_feather       spot: percent, 0 to 100 (50)
//   active             [start, end) seconds (always)
//   parent             {"scale": [x, y, z]} percent, a scaled parent layer
//   name               free text, for the reader
#pragma once

#include <string>
#include <vector>

#include "host/core/composition/composition.h"
#include "host/scene/json_field.h"

namespace host {

// Appends one light layer per entry to `composition`, in the list's order.
// Throws SceneError for a bad entry; notes clamped values in `warnings`.
void ReadLights(const JsonField& lights, Composition& composition,
                std::vector<std::string>& warnings);

// One entry of the list, for a caller that reads them one at a time.
CompositionLayer ReadLight(const JsonField& light, std::vector<std::string>& warnings);

}  // namespace host
