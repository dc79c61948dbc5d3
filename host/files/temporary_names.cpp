/*
 * Builds the names of temporary files and folders and reads the writer's PID back out of them.
 * Both directions share Prefix, which holds the machine tag, so a name from another host, boot or
 * PID namespace fails at the first comparison and yields no PID. The readers consume a string_view
 * from the front, piece by piece, in the order the builders wrote it. A change to a builder's
 * format therefore needs the same change in its reader.
 */
#include "host/files/temporary_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace host {
namespace {

constexpr std::size_t kMaxHostLength = 64;

std::string HostName() {
  char buffer[256] = {};
  // One byte less than the buffer is offered, so the last stays zero and ends even a name that was
  // cut short.
  if (::gethostname(buffer, sizeof buffer - 1) != 0) buffer[0] = '\0';
  std::string name;
  for (const char* c = buffer; *c != '\0' && name.size() < kMaxHostLength; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    // A byte outside the allowed set becomes '_', so "my host" gives "my_host" and no '/' can get
    // into a file name.
    name += std::isalnum(byte) || byte == '.' || byte == '_' || byte == '-' ? *c : '_';
  }
  return name.empty() ? "unknown" : name;
}

// What a PID counts in: this boot of this machine (a PID from before a
// reboot is another process's) and this PID namespace (a container's PIDs
// are not the machine's).
std::uint32_t PidSpace() {
  // If the file cannot be opened it adds nothing, and the hash is made from what remains.
  std::ifstream boot("/proc/sys/kernel/random/boot_id");
  std::string identity{std::istreambuf_iterator<char>(boot), std::istreambuf_iterator<char>()};
  struct stat space {};
  if (::stat("/proc/self/ns/pid", &space) == 0) {
    identity += ":" + std::to_string(space.st_dev) + ":" + std::to_string(space.st_ino);
  }
  // FNV-1a: short, and the same wherever it is computed.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : identity) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  // Folds the upper half into the lower, so all 64 bits affect the 32 that are kept.
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::string Prefix(bool hidden) {
  return std::string(hidden ? ".orbulet-" : "orbulet-") + MachineTag() + "-";
}

// Reads a run of decimal digits at the front of `text` into `value`.
bool TakeNumber(std::string_view& text, unsigned long long& value) {
  // For an unsigned type from_chars accepts no sign or leading space, and reports a number too
  // large for the type as an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

// Leaves the text as it was when the front differs, so a caller can go on to try another form.
bool Take(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

// "PID-" after the prefix: the PID, when it is one.
std::optional<pid_t> TakeWriter(std::string_view& text) {
  unsigned long long pid = 0;
  // The upper bound keeps the cast to pid_t positive: 2147483647 passes, 2147483648 does not.
  if (!TakeNumber(text, pid) || pid == 0 || pid > 0x7fffffff || !Take(text, "-")) {
    return std::nullopt;
  }
  return static_cast<pid_t>(pid);
}

bool AllAlphanumeric(std::string_view text) {
  for (const char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

const std::string& MachineTag() {
  static const std::string tag = [] {
    char hex[9];
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::uint32_t space = PidSpace();
    // Takes the highest four bits first, with shifts 28, 24 and so on down to 0, so leading zeros
    // are kept and the tag has a fixed width.
    for (int i = 0; i < 8; ++i) hex[i] = kDigits[(space >> (28 - 4 * i)) & 0xf];
    hex[8] = '\0';
    return HostName() + "-" + hex;
  }();
  return tag;
}

std::string TemporaryFileName(pid_t writer, unsigned long counter) {
  return Prefix(true) + std::to_string(writer) + "-" + std::to_string(counter) + ".tmp";
}

// WriterOfTemporaryFile knows the name again only if the extension is a dot followed by letters
// and digits alone.
std::string TemporaryVideoName(pid_t writer, unsigned long counter,
                               const std::string& extension) {
  return Prefix(true) + std::to_string(writer) + "-video" + std::to_string(counter) + extension;
}

std::string PrivateFolderTemplate(pid_t writer) {
  return Prefix(false) + std::to_string(writer) + "-XXXXXX";
}

// After the prefix, "42-7.tmp" gives writer 42, counter 7 and the rest ".tmp"; "42-video7.mp4"
// takes the branch for videos. The counter is read only to check the form.
std::optional<pid_t> WriterOfTemporaryFile(std::string_view name) {
  if (!Take(name, Prefix(true))) return std::nullopt;
  const std::optional<pid_t> writer = TakeWriter(name);
  if (!writer) return std::nullopt;
  unsigned long long counter = 0;
  if (Take(name, "video")) {
    // videoN.EXT
    if (!TakeNumber(name, counter) || !Take(name, ".") || name.empty() ||
        !AllAlphanumeric(name)) {
      return std::nullopt;
    }
    return writer;
  }
  // The rest must be exactly ".tmp", so a longer name that merely starts like one of ours is
  // refused.
  if (!TakeNumber(name, counter) || name != ".tmp") return std::nullopt;
  return writer;
}

std::optional<pid_t> WriterOfPrivateFolder(std::string_view name) {
  if (!Take(name, Prefix(false))) return std::nullopt;
  const std::optional<pid_t> writer = TakeWriter(name);
  // mkdtemp's six letters and digits.
  if (!writer || name.size() != 6 || !AllAlphanumeric(name)) return std::nullopt;
  return writer;
}

}  // namespace host
