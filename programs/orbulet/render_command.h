// `orbulet render SCENE --frames LIST --out PATTERN ...`: renders frames of
// a scene and writes one image per frame (and optionally its field buffer,
// a contact sheet and a video).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "sdk/effect_api.h"
#include "host/core/pixels/parallel_for.h"
#include "host/scene/scene_edits.h"

namespace cli {

struct RenderOptions {
  std::string scene;
  std::string frames;                      // frame list, see FrameList
  // Only chunk `chunk` (from 0) of `chunk_size` frames of the list, for an
  // array scheduler's task; both or neither.
  std::optional<int> chunk_size;
  std::optional<long long> chunk;
  std::string out;                         // file pattern, see FramePattern
  std::optional<std::string> dump_field;   // file pattern for the fields
  std::string path = "smart";              // "smart" or "plain"
  std::optional<std::string> region;       // "x0,y0,x1,y1" in layer pixels
  int threads = 0;                         // 0: every core this process may use
  int jobs = 0;                            // frames at once; 0: every core this process may use
  bool quiet = false;                      // no progress and no file lines
  // "bar", "lines" or "json" (see JsonProgress); empty: the bar on a
  // terminal, lines elsewhere.
  std::string progress;
  // A frame whose files exist and decode whole is not rendered again (a
  // rerun or requeued task resumes where it stopped).
  bool skip_existing = false;
  std::optional<std::string> alpha;        // "straight" or "premultiplied"
  std::optional<std::string> colorspace;   // float files converted into it
  std::optional<std::string> compression;  // per format, see --compression
  bool half = false;                       // EXR: half floats
  std::optional<std::string> over;         // "#RRGGBB" or "input"
  std::optional<std::string> contact_sheet;
  std::optional<std::string> video;
  std::optional<std::string> video_codec;  // default: the video extension's
  // Makes the runner of the pixel rows for `threads`: the program's choice.
  // The command keeps the host core's own pool: it renders as fast as
  // oneTBB's here, and a command that needs no thread library of its own
  // loads none.
  std::function<std::unique_ptr<host::ParallelFor>(int threads)> make_runner =
      &host::MakeParallelFor;
  host::SceneEdits edits;           // --set and --size
};

// Everything the options say is checked before the first frame renders, so
// a refused command writes nothing (throws CommandError, or SceneError for
// the scene). Returns the exit status: 0 when every frame was written,
// 128 + the signal when interrupted, otherwise the failure's status by its
// cause (exit_status.h), with the message on `err`.
int RunRender(const std::string& module_path, const RenderOptions& options, std::ostream& out,
              std::ostream& err);

// "x0,y0,x1,y1" (right and bottom exclusive) within a layer of the given
// size. Throws CommandError otherwise.
PF_LRect ParseRegion(const std::string& text, A_long layer_width, A_long layer_height);

}  // namespace cli
