// `orbulet render SCENE --frames A-B --out PATTERN ...`: renders frames of a
// scene and writes one image per frame (and optionally its field buffer).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "effect_api.h"
#include "standalone/core/pixels/parallel_for.h"

namespace cli {

struct RenderOptions {
  std::string scene;
  std::string frames;                     // "A-B" or "A"
  std::string out;                        // file pattern, see FramePattern
  std::optional<std::string> dump_field;  // file pattern for the fields
  std::string path = "smart";             // "smart" or "plain"
  std::optional<std::string> region;      // "x0,y0,x1,y1" in layer pixels
  int threads = 0;                        // 0: every hardware thread
  // Makes the runner of the pixel rows for `threads`: the program's choice
  // (the command passes oneTBB's; tests keep the host core's own).
  std::function<std::unique_ptr<standalone::ParallelFor>(int threads)> make_runner =
      &standalone::MakeParallelFor;
};

// Everything the options say is checked before the first frame renders, so
// a refused command writes nothing. Throws CommandError on any failure.
int RunRender(const std::string& module_path, const RenderOptions& options, std::ostream& out,
              std::ostream& err);

// "x0,y0,x1,y1" (right and bottom exclusive) within a layer of the given
// size. Throws CommandError otherwise.
PF_LRect ParseRegion(const std::string& text, A_long layer_width, A_long layer_height);

}  // namespace cli
