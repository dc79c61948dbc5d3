#include "programs/orbulet/preview/panel_memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace preview {
namespace {

std::optional<std::uint64_t> NumberInFile(const std::string& path) {
  std::ifstream file(path);
  std::uint64_t value = 0;
  if (file >> value) return value;
  return std::nullopt;  // absent, or "max"
}

// "Key:   1234 kB" lines of /proc files, in bytes.
std::optional<std::uint64_t> KilobyteField(const std::string& path, const std::string& key) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind(key + ":", 0) != 0) continue;
    std::istringstream fields(line.substr(key.size() + 1));
    std::uint64_t kilobytes = 0;
    if (fields >> kilobytes) return kilobytes * 1024;
  }
  return std::nullopt;
}

// What a resource limit leaves beyond what the process already uses.
std::optional<std::uint64_t> LimitLeft(int resource, const char* status_key) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const std::uint64_t used = KilobyteField("/proc/self/status", status_key).value_or(0);
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

// The control group's memory limit less its use (version 2, then 1), as
// the group sees itself from /proc/self/cgroup.
std::optional<std::uint64_t> GroupLeft() {
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  while (std::getline(groups, line)) {
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    std::optional<std::uint64_t> limit;
    std::optional<std::uint64_t> used;
    if (controllers.empty()) {
      limit = NumberInFile("/sys/fs/cgroup" + path + "/memory.max");
      used = NumberInFile("/sys/fs/cgroup" + path + "/memory.current");
    } else if (controllers == "memory") {
      limit = NumberInFile("/sys/fs/cgroup/memory" + path + "/memory.limit_in_bytes");
      used = NumberInFile("/sys/fs/cgroup/memory" + path + "/memory.usage_in_bytes");
    }
    // Version 1 says "no limit" with a number near 2^63.
    if (limit && used && *limit < (std::uint64_t{1} << 62)) return *limit > *used ? *limit - *used : 0;
  }
  return std::nullopt;
}

std::string Gibibytes(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f GiB", bytes / (1024.0 * 1024 * 1024));
  return text;
}

}  // namespace

std::optional<std::uint64_t> MemoryWithinReach() {
  std::optional<std::uint64_t> reach;
  for (const std::optional<std::uint64_t> measure :
       {KilobyteField("/proc/meminfo", "MemAvailable"), LimitLeft(RLIMIT_AS, "VmSize"),
        LimitLeft(RLIMIT_DATA, "VmData"), GroupLeft()}) {
    if (measure) reach = reach ? std::min(*reach, *measure) : *measure;
  }
  return reach;
}

std::string PanelMemoryProblem(long long width, long long height, host::Depth layer_depth,
                               host::Depth render_depth, std::optional<std::uint64_t> reach) {
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  // The scene's layer and the session's copy; the layer in the render's
  // depth, the frame and the picture made of it.
  const double need = pixels * (2.0 * host::BytesPerPixel(layer_depth) +
                                3.0 * host::BytesPerPixel(render_depth));
  if (!reach || need <= static_cast<double>(*reach)) return {};
  return std::to_string(width) + " x " + std::to_string(height) + " pixels: the panel needs " +
         Gibibytes(need) + " for its copies of the layer and the frame, more than the " +
         Gibibytes(static_cast<double>(*reach)) + " this process may still use";
}

}  // namespace preview
