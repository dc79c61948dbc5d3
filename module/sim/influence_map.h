// The choices of the Influence Map popup, as their 1-based values: the life
// curve of the blob strength over the life fraction M.
#pragma once

namespace orbulet {

enum InfluenceMap : int {
  INFLUENCE_BLOB_OUT = 1,        // 1 - M
  INFLUENCE_BLOB_IN = 2,         // M
  INFLUENCE_BLOB_IN_OUT = 3,     // 2M up to the middle of the life, then 2 - 2M
  INFLUENCE_BLOB_OUT_SHARP = 4,  // 3 - 3M, at most 1
  INFLUENCE_CONSTANT = 5         // 1
};

}  // namespace orbulet
