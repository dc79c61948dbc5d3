// Writes a scene in the flat form (host/flat_scene/flat_scene.h)
// that a host linking the host core alone reads: the Windows test host
// renders the same frames as the Linux tools from it, with no JSON or image
// library.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sdk/effect_api.h"
#include "host/scene/scene.h"

namespace host {

// Writes DIR/NAME.flat and DIR/NAME.layer (DIR is made when missing); the
// scene file lists `frames` as the frames to render. Throws
// std::runtime_error when a file cannot be written.
void WriteFlatScene(const Scene& scene, const std::vector<A_long>& frames,
                    const std::filesystem::path& dir, const std::string& name);

}  // namespace host
