#pragma once

namespace orbulet {

// Channel depth of the output world; every routine that touches pixels exists
// once per depth.
enum class PixelDepth { DEPTH_8, DEPTH_16, DEPTH_FLOAT };

}  // namespace orbulet
