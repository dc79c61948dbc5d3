// `orbulet check SCENE [--set ...] [--size WxH]`: reads a scene the way
// render does and lists every problem and warning at once, each with the
// file and the key; exits non-zero when any problem would refuse it.
#pragma once

#include <ostream>
#include <string>

#include "host/scene/scene_edits.h"

namespace cli {

int RunCheck(const std::string& module_path, const std::string& scene,
             const host::SceneEdits& edits, std::ostream& out, std::ostream& err);

}  // namespace cli
