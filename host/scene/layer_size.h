// How large a layer the scene reader accepts: every side within
// kMaxLayerSide and its pixels within the machine's memory, checked before
// anything is allocated, so that a huge size gives a message saying what it
// needs instead of a failed allocation.
#pragma once

#include <string>

#include "host/core/session/owned_world.h"

namespace host {

// Far beyond any layer a host makes, small enough for 32-bit pixel counts.
inline constexpr long long kMaxLayerSide = 30000;

// "30000 x 30000 pixels at 8 bits, which need 3.4 GiB for the layer alone"
std::string LayerMemoryText(long long width, long long height, Depth depth);

// Empty when a layer of the size fits; otherwise why not, for a message.
std::string LayerSizeProblem(long long width, long long height, Depth depth);

}  // namespace host
