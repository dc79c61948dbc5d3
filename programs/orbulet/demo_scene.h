// The scene `orbulet demo` renders, built in so that it needs no file: a
// generated colourful layer (the blobs show it through their lighting) and
// a Producer that moves across it.
#pragma once

#include <nlohmann/json.hpp>

#include "host/core/session/owned_world.h"

namespace cli {

inline constexpr A_long kDemoWidth = 960;
inline constexpr A_long kDemoHeight = 540;
inline constexpr int kDemoFrames = 90;  // three seconds at 30 fps

// The scene document: a transparent layer of the demo's size, which the
// caller replaces with DemoLayer().
nlohmann::json DemoSceneDocument();

// Diagonal bands of hue over a soft vertical light ramp, 8 bits, opaque.
host::OwnedWorld DemoLayer();

}  // namespace cli
