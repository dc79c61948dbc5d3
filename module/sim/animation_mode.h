// The choices of the Animation and Influence Map popups, as their 1-based
// values. 7 and 12 are the Animation popup's separators: no motion rule.
#pragma once

namespace orbulet {

enum AnimationMode : int {
  ANIMATION_EXPLOSIVE = 1,
  ANIMATION_FRACTAL_EXPLOSIVE = 2,
  ANIMATION_TWIRL = 3,
  ANIMATION_TWIRLY = 4,
  ANIMATION_VORTEX = 5,
  ANIMATION_FIRE = 6,
  ANIMATION_DIRECTION = 8,
  ANIMATION_DIRECTION_NORMALIZED = 9,
  ANIMATION_BI_DIRECTIONAL = 10,
  ANIMATION_BI_DIRECTIONAL_NORMALIZED = 11,
  ANIMATION_JET = 13,
  ANIMATION_JET_SIDEWAYS = 14
};

// The life curve of the blob strength over the life fraction M.
enum InfluenceMap : int {
  INFLUENCE_BLOB_OUT = 1,        // 1 - M
  INFLUENCE_BLOB_IN = 2,         // M
  INFLUENCE_BLOB_IN_OUT = 3,     // 2M up to the middle of the life, then 2 - 2M
  INFLUENCE_BLOB_OUT_SHARP = 4,  // 3 - 3M, at most 1
  INFLUENCE_CONSTANT = 5         // 1
};

}  // namespace orbulet
