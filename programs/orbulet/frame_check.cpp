#include "programs/orbulet/frame_check.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <system_error>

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
  // Inputs the outputs must not land on: the scene file, and every frame's
  // input file (an output replacing one would destroy the input of a rerun,
  // or of a later frame reading the same picture).
  std::map<fs::path, int> inputs;
  const auto key = [](const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return (error ? path : absolute).lexically_normal();
  };
  inputs.emplace(key(scene_file), -1);
  if (scene.input_sequence) {
    for (const int frame : frames) inputs.emplace(key(scene.input_sequence->FileOf(frame)), frame);
  }
  std::map<fs::path, std::string> folder_problems;
  const host::Depth depth = scene.render.depth;
  for (FrameCheck& check : checks) {
    const fs::path file = check.file;
    if (const auto input = inputs.find(key(file)); input != inputs.end()) {
      check.problems.push_back(file.string() + " is " +
                               (input->second < 0 ? std::string("the scene file")
                                                  : "the input picture of frame " +
                                                        std::to_string(input->second)) +
                               "; the render would replace it");
    }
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
