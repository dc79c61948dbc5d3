#include "programs/orbulet/frame_check.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <system_error>

#include "host/files/output_collisions.h"
#include "host/image_io/image_format.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// Why files cannot be made in `folder` (made when missing, as the render
// does), or empty when they can.
std::string FolderProblem(const fs::path& folder) {
  fs::path existing = folder.empty() ? fs::path(".") : folder;
  std::error_code error;
  // The nearest folder that exists: the render makes the rest under it.
  while (!fs::exists(existing, error) && existing.parent_path() != existing) {
    existing = existing.has_parent_path() ? existing.parent_path() : fs::path(".");
  }
  if (!fs::is_directory(existing, error)) {
    return "cannot make the folder " + folder.string() + ": " + existing.string() +
           " is not a folder";
  }
  if (::access(existing.c_str(), W_OK | X_OK) != 0) {
    return "cannot write in " + existing.string() + ": " + std::generic_category().message(errno);
  }
  return {};
}

}  // namespace

std::vector<FrameCheck> CheckFrames(const host::Scene& scene, const fs::path& scene_file,
                                    const std::vector<int>& frames,
                                    const std::optional<host::FramePattern>& out) {
  std::vector<FrameCheck> checks;
  checks.reserve(frames.size());
  std::map<int, std::size_t> index_of_frame;
  for (const int frame : frames) {
    index_of_frame[frame] = checks.size();
    checks.push_back({frame, out ? out->Format(frame) : std::string(), {}});
  }
  if (scene.input_sequence) {
    for (const auto& [frame, reason] :
         scene.input_sequence->MissingFrames(frames, scene.render.rate)) {
      checks[index_of_frame.at(frame)].problems.push_back(reason);
    }
  }
  if (!out) return checks;
  // Inputs the outputs must not land on: the scene file, the input
  // picture, and every frame's input file (an output replacing one would
  // destroy the input of a rerun, or of a later frame reading the same
  // picture). Compared by the files the names reach, as the render compares
  // them, so that check refuses what render refuses.
  std::vector<host::PlannedFile> inputs{{scene_file, "the scene file"}};
  if (!scene.input_image.empty()) inputs.push_back({scene.input_image, "the input picture"});
  if (scene.input_sequence) {
    for (const int frame : frames) {
      inputs.push_back({scene.input_sequence->FileOf(frame),
                        "the input picture of frame " + std::to_string(frame)});
    }
  }
  std::vector<host::PlannedFile> outputs;
  outputs.reserve(checks.size());
  for (const FrameCheck& check : checks) {
    outputs.push_back({check.file, "frame " + std::to_string(check.frame)});
  }
  // Outputs in list order, so each collision names its frame.
  std::map<std::string, std::size_t> check_of;
  for (std::size_t i = 0; i < checks.size(); ++i) check_of[outputs[i].what] = i;
  for (const host::OutputCollision& collision : host::FindOutputCollisions(inputs, outputs)) {
    FrameCheck& check = checks[check_of.at(collision.output.what)];
    check.problems.push_back(collision.other_is_input
                                 ? check.file + " is " + collision.other.what +
                                       "; the render would replace it"
                                 : host::Describe(collision));
  }
  std::map<fs::path, std::string> folder_problems;
  const host::Depth depth = scene.render.depth;
  for (FrameCheck& check : checks) {
    const fs::path file = check.file;
    const host::ImageFormat* format = host::FormatOfPath(file);
    if (format == nullptr || !format->HoldsFrames(depth)) {
      check.problems.push_back(file.string() + ": a render of render.depth " +
                               std::to_string(host::BitDepthOf(depth)) + " is written as " +
                               host::FrameExtensionsText(depth));
    }
    const fs::path folder = file.parent_path();
    auto [known, added] = folder_problems.try_emplace(folder);
    if (added) known->second = FolderProblem(folder);
    if (!known->second.empty()) check.problems.push_back(known->second);
  }
  return checks;
}

}  // namespace cli
