/*
 * Checks the options, then the whole scene, then the listed frames, each stage running only when
 * the one before it passed. Bad options throw before the module is loaded. Scene problems and
 * warnings go to err and decide the exit status; the result for each frame goes to out, with a
 * closing summary on either stream.
 */
#include "programs/orbulet/check_command.h"

#include <stdexcept>
#include <vector>

#include "host/image_io/frame_pattern.h"
#include "host/render/effect_instance.h"
#include "host/scene/scene.h"
#include "host/scene/scene_check.h"
#include "programs/orbulet/command_error.h"
#include "programs/orbulet/frame_check.h"
#include "programs/orbulet/frame_list.h"
#include "programs/orbulet/exit_status.h"

namespace cli {

int RunCheck(const std::string& module_path, const CheckOptions& options, std::ostream& out,
             std::ostream& err) {
  const std::string& scene = options.scene;
  std::vector<int> frames;
  std::optional<host::FramePattern> pattern;
  if (options.out && !options.frames) throw CommandError("--out: needs --frames, the frames to check");
  if (options.frames) {
    // The parser reports a malformed list as invalid_argument; it is rethrown as a CommandError so
    // that the message names the option at fault.
    try {
      frames = FrameList::Parse(*options.frames).frames();
    } catch (const std::invalid_argument& error) {
      throw CommandError(std::string("--frames: ") + error.what());
    }
  }
  if (options.out) {
    try {
      pattern = host::FramePattern::Parse(*options.out);
    } catch (const std::invalid_argument& error) {
      throw CommandError(std::string("--out: ") + error.what());
    }
  }
  host::EffectInstance host(module_path);
  const host::SceneReport report = host::CheckSceneFile(scene, host.definitions(), options.edits);
  for (const std::string& problem : report.problems) {
    err << "error: " << problem << "\n";
  }
  for (const std::string& warning : report.warnings) {
    err << "warning: " << warning << "\n";
  }
  if (!report.problems.empty()) {
    err << scene << ": " << report.problems.size()
        << (report.problems.size() == 1 ? " problem" : " problems");
    // Edit problems are counted among the problems too. With 3 problems of which 1 is an edit's,
    // this adds "(1 from --set or --size)" and the status is kExitCannotRender; with 1 of 1 it is
    // kExitUsage.
    if (report.edit_problems > 0) {
      err << " (" << report.edit_problems << " from --set or --size)";
    }
    err << "; nothing would render\n";
    // When only the command line's edits are at fault, the file is fine.
    return report.edit_problems == report.problems.size() ? kExitUsage : kExitCannotRender;
  }
  if (options.frames) {
    // Loaded with the same edits as the check above, so the frames are judged against the scene as
    // the command line changed it.
    const host::Scene loaded = host::LoadScene(scene, host.definitions(), options.edits);
    std::vector<int> refused;
    for (const FrameCheck& check : CheckFrames(loaded, scene, frames, pattern)) {
      out << "frame " << check.frame << ": ";
      if (check.problems.empty()) {
        out << (pattern ? check.file : "input ok") << "\n";
        continue;
      }
      refused.push_back(check.frame);
      out << "cannot render:";
      for (std::size_t i = 0; i < check.problems.size(); ++i) {
        out << (i == 0 ? " " : "; ") << check.problems[i];
      }
      out << "\n";
    }
    if (!refused.empty()) {
      err << scene << ": " << refused.size() << " of " << frames.size()
          << (frames.size() == 1 ? " frame" : " frames") << " cannot render (";
      // Lists at most ten frame numbers: 12 refused frames print ten and then ", ...)", while
      // exactly 10 close with ")".
      for (std::size_t i = 0; i < refused.size() && i < 10; ++i) {
        err << (i == 0 ? "" : ", ") << refused[i];
      }
      err << (refused.size() > 10 ? ", ...)\n" : ")\n");
      return kExitCannotRender;
    }
  }
  out << scene << ": ok" << (report.warnings.empty() ? "" : " (with the warnings above)");
  if (options.frames) {
    out << "; all " << frames.size() << (frames.size() == 1 ? " frame" : " frames")
        << " can render";
  }
  out << "\n";
  return 0;
}

}  // namespace cli
