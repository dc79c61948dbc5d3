// Whether the panel can hold a scene before it takes it. The panel keeps the
// scene's layer, the session's copy of it, the layer in the render's depth,
// the frame a render returns and its picture; while a scene replaces
// another, the old one is still held. The scene reader compares one layer
// with the machine's memory; a panel holding several copies must compare
// them all with what this process may really still take (available memory,
// its address-space and data limits, its control group's limit).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/core/session/owned_world.h"

namespace preview {

// The bytes this process may still allocate by every measure the system
// offers; nullopt when none says.
std::optional<std::uint64_t> MemoryWithinReach();

// Empty when the panel's copies of a width x height layer of `layer_depth`,
// rendered at `render_depth`, fit within `reach` bytes; else a message
// saying what they need.
std::string PanelMemoryProblem(long long width, long long height, host::Depth layer_depth,
                               host::Depth render_depth, std::optional<std::uint64_t> reach);

}  // namespace preview
