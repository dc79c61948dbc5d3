/*
 * Finds outputs that would overwrite an input or an output of another kind before anything is
 * written. Each planned file is resolved to a path and, if it exists, to its device and inode,
 * then claims both. Inputs claim first, so an output that meets an earlier claim can be told apart
 * as hitting an input or another output.
 */
#include "host/files/output_collisions.h"

#include <sys/stat.h>

#include <map>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace host {
namespace {

namespace fs = std::filesystem;

// A file's identities: its resolved path, and its device and inode when it
// exists.
struct Target {
  std::string path;
  std::optional<std::pair<dev_t, ino_t>> node;
};

// Resolves folders once each: a plan of many frames has few.
class TargetResolver {
 public:
  Target Resolve(const fs::path& path) {
    Target target;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error).lexically_normal();
    const fs::path folder = absolute.parent_path();
    auto [entry, fresh] = folders_.try_emplace(folder.native());
    if (fresh) {
      // weakly_canonical accepts a folder that does not exist yet, resolving the part that does.
      const fs::path resolved = fs::weakly_canonical(folder, error);
      entry->second = error ? folder : resolved;
    }
    fs::path resolved = entry->second / absolute.filename();
    struct stat status {};
    // stat follows links, so the device and inode are those of the file that a link leads to.
    if (::stat(resolved.c_str(), &status) == 0) {
      target.node = std::make_pair(status.st_dev, status.st_ino);
      // A symbolic link names the file it points at.
      struct stat link {};
      if (::lstat(resolved.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        const fs::path followed = fs::canonical(resolved, error);
        if (!error) resolved = followed;
      }
    }
    target.path = resolved.native();
    return target;
  }

 private:
  std::unordered_map<std::string, fs::path> folders_;
};

}  // namespace

std::vector<OutputCollision> FindOutputCollisions(const std::vector<PlannedFile>& inputs,
                                                  const std::vector<PlannedFile>& outputs) {
  TargetResolver resolver;
  struct Claim {
    // Points into the caller's vectors, which outlive the claims; the reported collisions hold
    // copies.
    const PlannedFile* file;
    bool input;
  };
  std::unordered_map<std::string, Claim> by_path;
  std::map<std::pair<dev_t, ino_t>, Claim> by_node;
  const auto claim = [&](const PlannedFile& file, bool input) -> std::optional<Claim> {
    const Target target = resolver.Resolve(file.path);
    std::optional<Claim> earlier;
    // The path is tried first, as it also works for files not yet made. The inode then catches
    // hard links, whose paths differ.
    if (const auto found = by_path.find(target.path); found != by_path.end()) {
      earlier = found->second;
    } else if (target.node) {
      if (const auto node = by_node.find(*target.node); node != by_node.end()) {
        earlier = node->second;
      }
    }
    if (!earlier) {
      by_path.emplace(target.path, Claim{&file, input});
      if (target.node) by_node.emplace(*target.node, Claim{&file, input});
    }
    return earlier;
  };
  // The results are dropped because two inputs may well be the same file.
  for (const PlannedFile& input : inputs) claim(input, true);
  std::vector<OutputCollision> collisions;
  for (const PlannedFile& output : outputs) {
    const std::optional<Claim> earlier = claim(output, false);
    // Outputs with the same `what` may share a file: two called "a" pass, while "a" and then "b"
    // on one path are reported.
    if (earlier && (earlier->input || earlier->file->what != output.what)) {
      collisions.push_back({output, *earlier->file, earlier->input});
    }
  }
  return collisions;
}

std::string Describe(const OutputCollision& collision) {
  return collision.output.what + " (" + collision.output.path.string() + ") would replace " +
         collision.other.what + " (" + collision.other.path.string() + ")";
}

}  // namespace host
