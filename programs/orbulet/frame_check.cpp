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
  while (!fs::exists(existing, error) && existing.has_parent_path() &&
         existing.parent_path() != existing) {
    existing = existing.parent_path();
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

std::vector<FrameCheck> CheckFrames(const host::Scene& scene, const std::vector<int>& frames,
                                    const std::optional<host::FramePattern>& out) {
  std::vector<FrameCheck> checks;
  checks.reserve(frames.size());
  std::map<int, std::size_t> index_of_frame;
  for (const int frame : frames) {
    index_of_frame[frame] = checks.size();
    checks.push_back({frame, out ? out->Format(frame) : std::string(), {}});
  }
  if (scene.missing_input_frames) {
    for (const auto& [frame, reason] : scene.missing_input_frames(frames)) {
      checks[index_of_frame.at(frame)].problems.push_back(reason);
    }
  }
  if (!out) return checks;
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
