// The plug-in property list a host reads from the module's resource before it
// calls the module, decoded, and checked against what global set-up reports:
// a host that trusted a list disagreeing with the module would set the module
// up with the wrong flags.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "sdk/effect_api.h"

namespace test_host {

class PiplError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PiplProperty {
  std::string vendor;  // four-character codes, e.g. "8BIM"
  std::string key;     // e.g. "eGLO"
  std::vector<std::uint8_t> data;  // without padding
};

// Decodes the resource's bytes (all numbers little-endian: a 16-bit format
// version, a 32-bit reserved word, the property count, then per property
// vendor, key, id, length, data padded to four bytes). Throws PiplError when
// the bytes end early or the format version is not 1.
std::vector<PiplProperty> DecodePipl(std::span<const std::uint8_t> bytes);

// What disagrees between the list and global set-up, one message each: the
// kind must be an effect, the x64 entry point MainEntry, and eVER, eGLO and
// eGL2 equal to my_version, out_flags and out_flags2. Empty when all agree.
std::vector<std::string> CheckPiplAgainstGlobalSetup(const std::vector<PiplProperty>& properties,
                                                     const PF_OutData& global);

// One line per property: vendor, key and the data as a number (four bytes)
// or as text.
std::string DescribePipl(const std::vector<PiplProperty>& properties);

}  // namespace test_host
