// `orbulet flat SCENE --frames A-B --out DIR`: writes the scene in the flat
// form (DIR/NAME.flat and DIR/NAME.layer, NAME the scene file's name) that a
// host with the host core alone reads, such as the Windows test host.
#pragma once

#include <ostream>
#include <string>

namespace cli {

struct FlatOptions {
  std::string scene;
  std::string frames;  // "A-B" or "A": the frames the flat scene lists
  std::string out;     // folder, made when missing
};

// Throws CommandError for a bad frame range, or for more than one frame of a
// scene whose input changes per frame (the flat form holds one layer);
// SceneError for a scene that cannot render.
int RunFlat(const std::string& module_path, const FlatOptions& options, std::ostream& out,
            std::ostream& err);

}  // namespace cli
