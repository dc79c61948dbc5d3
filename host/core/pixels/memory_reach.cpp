/*
 * Gathers what the system's limits still leave this process and checks planned allocations against
 * it. Each limit becomes an entry holding the bytes left, what it counts and a text for messages;
 * the reading functions work on that list, so one snapshot can answer several questions. On
 * systems other than Linux the list stays empty, so no reach is reported and the allocation check
 * passes.
 */
#include "host/core/pixels/memory_reach.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace host {
namespace {

#if defined(__linux__)

std::optional<std::uint64_t> NumberInFile(const std::string& path) {
  std::ifstream file(path);
  std::uint64_t value = 0;
  if (file >> value) return value;
  return std::nullopt;  // absent, or "max"
}

// "Key:   1234 kB" lines of /proc files, in bytes.
std::optional<std::uint64_t> KilobyteField(const std::string& path, const std::string& key) {
  // A file that cannot be opened yields no lines, so it ends in nullopt just as a missing key
  // does.
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    // Matching at position 0 with the colon included keeps a key from matching inside a line or as
    // the start of a longer key. "VmSize:   1234 kB" gives 1234 * 1024 = 1263616 bytes.
    if (line.rfind(key + ":", 0) != 0) continue;
    std::istringstream fields(line.substr(key.size() + 1));
    std::uint64_t kilobytes = 0;
    if (fields >> kilobytes) return kilobytes * 1024;
  }
  return std::nullopt;
}

// What a resource limit leaves beyond what the process already uses.
void AddResourceLimit(int resource, const char* status_key, MemoryLimit::Counts counts,
                      const char* name, const char* used_as, std::vector<MemoryLimit>& limits) {
  rlimit limit{};
  // An unlimited or unreadable resource adds no entry, so it can never be the smallest.
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
  // If the use cannot be read it counts as 0, and the whole limit is taken as left.
  const std::uint64_t used = KilobyteField("/proc/self/status", status_key).value_or(0);
  // Use may already exceed the limit, and the unsigned difference would then wrap to a huge
  // number, hence the 0. The parenthesis closed here is opened in `name`.
  limits.push_back({counts, limit.rlim_cur > used ? limit.rlim_cur - used : 0,
                    std::string("the ") + name + ", " + MemoryText(limit.rlim_cur) + " with " +
                        MemoryText(used) + " " + used_as + ")"});
}

// The control group's memory limit less its use (version 2, then 1), as
// the group sees itself from /proc/self/cgroup.
void AddGroupLimit(std::vector<MemoryLimit>& limits) {
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  while (std::getline(groups, line)) {
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    // Lines read "id:controllers:path". "0::/jobs" has its colons at 1 and 2, giving empty
    // controllers, which marks version 2, and the path "/jobs".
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
    if (limit && used && *limit < (std::uint64_t{1} << 62)) {
      limits.push_back({MemoryLimit::Counts::kResident, *limit > *used ? *limit - *used : 0,
                        "the control group's memory limit (" + MemoryText(*limit) + " with " +
                            MemoryText(*used) + " in use)"});
      // The first line that yields a usable limit ends the search, so at most one group entry is
      // added.
      return;
    }
  }
}

#endif

}  // namespace

std::vector<MemoryLimit> ReadMemoryLimits() {
  std::vector<MemoryLimit> limits;
#if defined(__linux__)
  AddResourceLimit(RLIMIT_AS, "VmSize", MemoryLimit::Counts::kAddressSpace,
                   "address-space limit (ulimit -v", "already mapped", limits);
  AddResourceLimit(RLIMIT_DATA, "VmData", MemoryLimit::Counts::kData,
                   "data limit (ulimit -d", "already in use", limits);
  AddGroupLimit(limits);
  // This figure is already what is left, so nothing is subtracted.
  if (const std::optional<std::uint64_t> available =
          KilobyteField("/proc/meminfo", "MemAvailable")) {
    limits.push_back({MemoryLimit::Counts::kResident, *available,
                      "the memory this machine has available"});
  }
#endif
  return limits;
}

std::optional<std::uint64_t> MemoryWithinReach(const std::vector<MemoryLimit>& limits) {
  std::optional<std::uint64_t> reach;
  // The first limit is compared with itself, so a result of 0 means nothing is left, while nullopt
  // means there was no limit.
  for (const MemoryLimit& limit : limits) reach = std::min(reach.value_or(limit.left), limit.left);
  return reach;
}

// The result points into `limits` and is valid only while that vector lives unchanged. List order
// decides which of several short limits is named.
const MemoryLimit* LimitShortOf(const std::vector<MemoryLimit>& limits, std::uint64_t resident,
                                std::uint64_t data, std::uint64_t address_space) {
  for (const MemoryLimit& limit : limits) {
    const std::uint64_t need = limit.counts == MemoryLimit::Counts::kAddressSpace ? address_space
                               : limit.counts == MemoryLimit::Counts::kData       ? data
                                                                                  : resident;
    if (need > limit.left) return &limit;
  }
  return nullptr;
}

void CheckAllocationFits(std::uint64_t bytes, const std::string& what) {
  const std::vector<MemoryLimit> limits = ReadMemoryLimits();
  // A new block is charged in full to all three measures. Nothing is reserved, so a later
  // allocation can still fail.
  if (const MemoryLimit* short_one = LimitShortOf(limits, bytes, bytes, bytes)) {
    throw MemoryShortError(what + " needs " + MemoryText(bytes) + ", more than the " +
                           MemoryText(short_one->left) + " that " + short_one->text + " leaves");
  }
}

std::string MemoryText(std::uint64_t bytes) {
  constexpr double kMebibyte = 1024.0 * 1024;
  char text[32];
  // 1610612736 bytes print as "1.5 GiB"; anything below 2^30 is rounded to whole MiB.
  if (bytes >= (std::uint64_t{1} << 30)) {
    std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / (kMebibyte * 1024));
  } else {
    std::snprintf(text, sizeof text, "%.0f MiB", static_cast<double>(bytes) / kMebibyte);
  }
  return text;
}

}  // namespace host
