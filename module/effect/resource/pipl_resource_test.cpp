// Decodes the plug-in property list from its resource script and checks it
// against what the module itself reports, so the two can never drift apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/effect_api.h"
#include "module/effect/main_entry.h"

namespace {

// Joins the path at compile time, so ORBULET_SOURCE_DIR must be defined as a string literal. A
// file that cannot be opened gives an empty string, which Compile then reports through ok.
std::string ReadScript() {
  std::ifstream file(ORBULET_SOURCE_DIR "/module/effect/resource/VQOrbulet_pipl.rc");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The script without its // and /* */ comments.
std::string StripComments(const std::string& script) {
  std::string code;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script.compare(i, 2, "//") == 0) {
      // Leaves i on the newline, which is then copied below, so words on neighbouring lines stay
      // apart. A comment on a last line without a newline ends the scan.
      i = script.find('\n', i);
      if (i == std::string::npos) break;
    } else if (script.compare(i, 2, "/*") == 0) {
      // Skips to the closing mark; a block comment that is never closed drops the rest of the
      // script.
      i = script.find("*/", i);
      if (i == std::string::npos) break;
      // i stands on the star; this step reaches the slash and the loop's own increment passes it.
      ++i;
      continue;
    }
    code += script[i];
  }
  return code;
}

// The parsed script. bytes may be incomplete or wrong when ok is false, so test ok before
// decoding.
struct Resource {
  std::vector<std::string> header;  // the words before BEGIN
  std::vector<std::uint8_t> bytes;
  bool ok = true;
};

// The data of the script's one resource: comma-separated numbers, those with
// an L suffix 32-bit, plain ones 16-bit, both little-endian.
Resource Compile(const std::string& script) {
  const std::string code = StripComments(script);
  Resource resource;
  const std::size_t begin = code.find("BEGIN");
  const std::size_t end = code.find("END", begin);
  if (begin == std::string::npos || end == std::string::npos) {
    resource.ok = false;
    return resource;
  }
  std::istringstream header(code.substr(0, begin));
  // Splits at white space, so an additional word before BEGIN makes the header comparison fail.
  for (std::string word; header >> word;) resource.header.push_back(word);
  // 5 is the length of "BEGIN"; the body runs up to, but not including, "END".
  std::istringstream body(code.substr(begin + 5, end - begin - 5));
  for (std::string item; std::getline(body, item, ',');) {
    std::istringstream trimmed(item);
    std::string token, extra;
    trimmed >> token >> extra;
    // A trailing comma leaves an empty item, which adds no bytes.
    if (token.empty()) continue;
    if (!extra.empty()) resource.ok = false;  // two values without a comma
    const bool is_long = token.back() == 'L';
    if (is_long) token.pop_back();
    std::size_t used = 0;
    // Base 0 accepts decimal and 0x notation. Text that is no number at all makes stoul throw,
    // which fails the test.
    const unsigned long value = std::stoul(token, &used, 0);
    // Rejects leftover characters after the number, and values too large for their width, instead
    // of cutting them off.
    if (used != token.size() || value > (is_long ? 0xFFFFFFFFul : 0xFFFFul)) resource.ok = false;
    // Emits the low byte first: 0x1234 becomes 34 12, and 1L becomes 01 00 00 00.
    for (int i = 0; i < (is_long ? 4 : 2); ++i) resource.bytes.push_back((value >> (8 * i)) & 0xFF);
  }
  return resource;
}

// One decoded entry; data holds the bytes of the stated length without the padding after them.
struct Property {
  std::string vendor, key;
  std::uint32_t id;
  std::vector<std::uint8_t> data;
};

// Reads the bytes from front to back. A read past the end sets ok_ to false for good and leaves
// the position alone, so a caller can make several reads and test ok() once afterwards. It refers
// to the vector without copying it, so the vector must outlive the reader.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  std::size_t left() const { return bytes_.size() - at_; }
  // Reads a little-endian number of at most 4 bytes: 02 00 gives 2. The 0 returned on failure can
  // also be a real value; only ok() tells them apart.
  std::uint32_t U(int size) {
    if (left() < static_cast<std::size_t>(size)) {
      ok_ = false;
      return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < size; ++i) v |= std::uint32_t{bytes_[at_++]} << (8 * i);
    return v;
  }
  // A four-character code stored as a little-endian number: its most
  // significant byte is the first character.
  std::string Code() {
    // "8BIM" is the number 0x3842494D, whose bytes lie in the data as 4D 49 42 38.
    const std::uint32_t v = U(4);
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  }
  // Taking 0 bytes succeeds with an empty vector, as happens for a property without padding.
  std::vector<std::uint8_t> Take(std::size_t n) {
    if (left() < n) {
      ok_ = false;
      return {};
    }
    std::vector<std::uint8_t> out(bytes_.begin() + at_, bytes_.begin() + at_ + n);
    at_ += n;
    return out;
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// A property of another length yields a marker value that matches none of the numbers expected
// below.
std::uint32_t Number(const Property& p) {
  if (p.data.size() != 4) return 0xDEADBEEF;
  // The top byte is widened first, because shifting an int by 24 could run into its sign bit.
  return p.data[0] | p.data[1] << 8 | p.data[2] << 16 | std::uint32_t{p.data[3]} << 24;
}
// The first byte is the length and must account for the rest exactly: "VQ Orbulet" takes 1 + 10 =
// 11 bytes.
std::string PascalString(const Property& p) {
  if (p.data.empty() || p.data[0] + 1u != p.data.size()) return "<malformed>";
  return std::string(p.data.begin() + 1, p.data.end());
}
// Requires a closing zero byte and drops it from the result.
std::string CString(const Property& p) {
  if (p.data.empty() || p.data.back() != 0) return "<malformed>";
  return std::string(p.data.begin(), p.data.end() - 1);
}

TEST(PiplResourceTest, DecodesToTheTwelvePropertiesTheModuleReports) {
  const Resource resource = Compile(ReadScript());
  ASSERT_TRUE(resource.ok) << "not a list of numbers";
  EXPECT_EQ(resource.header, (std::vector<std::string>{"16000", "PIPL"}));
  Reader reader(resource.bytes);
  EXPECT_EQ(reader.U(2), 1u) << "format version";
  EXPECT_EQ(reader.U(4), 0u);
  const std::uint32_t count = reader.U(4);
  // Stops here on a wrong count, which would otherwise drive the loop below.
  ASSERT_EQ(count, 12u);
  std::vector<Property> properties;
  for (std::uint32_t i = 0; i < count && reader.ok(); ++i) {
    Property p;
    p.vendor = reader.Code();
    p.key = reader.Code();
    p.id = reader.U(4);
    const std::uint32_t length = reader.U(4);
    p.data = reader.Take(length);
    // Data is padded to a multiple of 4: a length of 11 is followed by (4 - 3) % 4 = 1 byte, a
    // length of 4 by none.
    const std::vector<std::uint8_t> padding = reader.Take((4 - length % 4) % 4);
    EXPECT_EQ(std::count(padding.begin(), padding.end(), 0), std::ptrdiff_t(padding.size()))
        << p.key;
    properties.push_back(p);
  }
  ASSERT_TRUE(reader.ok()) << "the property list runs past its data";
  EXPECT_EQ(reader.left(), 0u) << "data after the last property";

  const std::vector<std::string> keys = {"kind", "name", "catg", "8664", "ePVR", "eSVR",
                                         "eVER", "eINF", "eGLO", "eGL2", "eMNA", "aeFL"};
  // Must hold before the properties are indexed by position.
  ASSERT_EQ(properties.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(properties[i].key, keys[i]) << "property " << i;
    EXPECT_EQ(properties[i].vendor, "8BIM") << keys[i];
    EXPECT_EQ(properties[i].id, 0u) << keys[i];
  }
  auto code = [](const Property& p) {
    const std::uint32_t v = Number(p);
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  EXPECT_EQ(code(properties[0]), "eFKT");
  EXPECT_EQ(PascalString(properties[1]), "VQ Orbulet");
  EXPECT_EQ(PascalString(properties[2]), "$$$/AE/Effect/Category/Simulation=Simulation");
  EXPECT_EQ(CString(properties[3]), "MainEntry");
  EXPECT_EQ(Number(properties[4]), 0x00020000u) << "2.0";
  EXPECT_EQ(Number(properties[5]), 0x000D0000u) << "13.0";
  EXPECT_EQ(Number(properties[7]), 0u);
  EXPECT_EQ(PascalString(properties[10]), "VQ Orbulet");
  EXPECT_EQ(Number(properties[11]), 0u);

  PF_OutData out_data{};
  PF_InData in_data{};
  // Runs the real global set-up, so version and flags are compared with what the module reports at
  // run time, not with a second set of literals.
  ASSERT_EQ(MainEntry(PF_Cmd_GLOBAL_SETUP, &in_data, &out_data, nullptr, nullptr, nullptr),
            PF_Err_NONE);
  EXPECT_EQ(Number(properties[6]), out_data.my_version) << "eVER";
  EXPECT_EQ(Number(properties[8]), static_cast<std::uint32_t>(out_data.out_flags)) << "eGLO";
  EXPECT_EQ(Number(properties[9]), static_cast<std::uint32_t>(out_data.out_flags2)) << "eGL2";
}

}  // namespace
