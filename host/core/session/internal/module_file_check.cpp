/*
 * Decides from a file's size and ELF headers whether the parts a loader maps lie inside it, and
 * returns the first problem as text. The fixed header is read first; its identity and byte order
 * are settled before its offsets are used. Both tables are then held against the file size, and
 * last the program headers are read and each load segment is checked.
 */
#include "host/core/session/internal/module_file_check.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace host {
namespace {

// ELF64 layout (the System V gABI): the fields read here and their offsets.
constexpr std::size_t kHeaderSize = 64;
constexpr unsigned char kMagic[] = {0x7F, 'E', 'L', 'F'};
constexpr std::size_t kClassOffset = 4;    // 2: 64-bit
constexpr std::size_t kDataOffset = 5;     // 1: little-endian, 2: big-endian
constexpr std::size_t kTypeOffset = 16;    // 3: shared object
constexpr std::size_t kPhOffOffset = 32;
constexpr std::size_t kShOffOffset = 40;
constexpr std::size_t kPhEntSizeOffset = 54;
constexpr std::size_t kPhNumOffset = 56;
constexpr std::size_t kShEntSizeOffset = 58;
constexpr std::size_t kShNumOffset = 60;
constexpr std::size_t kProgramHeaderSize = 56;
constexpr std::uint32_t kLoadSegment = 1;
constexpr std::size_t kSegmentOffsetOffset = 8;
constexpr std::size_t kSegmentFileSizeOffset = 32;

// Copies rather than casts, because an entry's position comes from the file and may not be aligned
// for T. The bytes are taken in native order.
template <typename T>
T Read(const unsigned char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Written as a subtraction because offset + size could wrap around. In a file of 100 bytes, offset
// 90 with size 20 fails as 20 > 10; an offset past the end fails before the subtraction is
// reached.
bool Within(std::uint64_t offset, std::uint64_t size, std::uint64_t file_size) {
  return offset <= file_size && size <= file_size - offset;
}

}  // namespace

std::string ModuleFileProblem(const std::filesystem::path& path) {
  std::error_code error;
  const std::uint64_t file_size = std::filesystem::file_size(path, error);
  if (error) {
    return "cannot read its size: " + error.message();
  }
  std::ifstream file(path, std::ios::binary);
  unsigned char header[kHeaderSize];
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) {
    return "too short for a shared library (" + std::to_string(file_size) + " bytes)";
  }
  const unsigned char native_data = std::endian::native == std::endian::little ? 1 : 2;
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) {
    return "not a shared library (no ELF header)";
  }
  // The type is a two-byte field, so it is read only once the byte order is known to be native.
  if (header[kClassOffset] != 2 || header[kDataOffset] != native_data ||
      Read<std::uint16_t>(header + kTypeOffset) != 3) {
    return "not a 64-bit shared library for this machine";
  }
  const auto ph_offset = Read<std::uint64_t>(header + kPhOffOffset);
  const auto ph_entry = Read<std::uint16_t>(header + kPhEntSizeOffset);
  const auto ph_count = Read<std::uint16_t>(header + kPhNumOffset);
  const auto sh_offset = Read<std::uint64_t>(header + kShOffOffset);
  const auto sh_entry = Read<std::uint16_t>(header + kShEntSizeOffset);
  const auto sh_count = Read<std::uint16_t>(header + kShNumOffset);
  const std::string truncated =
      "cut short (" + std::to_string(file_size) + " bytes): its ";
  // Entries may be larger than 56 bytes but not smaller, or the field reads in the loop could
  // leave the table. The count is multiplied in 64 bits because 65535 * 65535 overflows int.
  if (ph_entry < kProgramHeaderSize ||
      !Within(ph_offset, std::uint64_t{ph_entry} * ph_count, file_size)) {
    return truncated + "program headers lie past the end";
  }
  // A file without a section table passes when offset and count are both 0.
  if (!Within(sh_offset, std::uint64_t{sh_entry} * sh_count, file_size)) {
    return truncated + "section table lies past the end";
  }
  // The size was just held against the file's, so a damaged count cannot ask for more memory than
  // the file is long.
  std::vector<unsigned char> table(std::size_t{ph_entry} * ph_count);
  file.seekg(static_cast<std::streamoff>(ph_offset));
  if (!file.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size()))) {
    return truncated + "program headers cannot be read";
  }
  for (std::size_t i = 0; i < ph_count; ++i) {
    const unsigned char* entry = table.data() + i * ph_entry;
    // Only the bytes a segment takes from the file count; other segment types are passed over.
    if (Read<std::uint32_t>(entry) == kLoadSegment &&
        !Within(Read<std::uint64_t>(entry + kSegmentOffsetOffset),
                Read<std::uint64_t>(entry + kSegmentFileSizeOffset), file_size)) {
      return truncated + "loaded segments lie past the end";
    }
  }
  return {};
}

}  // namespace host
