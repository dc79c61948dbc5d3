/*
 * Decodes a binary property list, compares it with what global set-up reported, and prints it as
 * text. DecodePipl walks the bytes with a bounds-checked reader and yields the properties that the
 * other two functions take. Damaged bytes throw PiplError, whereas disagreements are collected as
 * messages, so that one run shows them all.
 */
#include "programs/windows_test_host/pipl_properties.h"

#include <cstdio>
#include <optional>

namespace test_host {
namespace {

// A cursor over bytes it does not own, which must outlive it. Need comes before each advance, so
// offset_ never passes the end.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint32_t Read(std::size_t size) {
    Need(size);
    std::uint32_t value = 0;
    // Little-endian, so the bytes 01 00 read as 1; size must be at most 4 to fit the result.
    for (std::size_t i = 0; i < size; ++i) value |= std::uint32_t{bytes_[offset_ + i]} << (8 * i);
    offset_ += size;
    return value;
  }
  std::vector<std::uint8_t> Bytes(std::size_t size) {
    Need(size);
    std::vector<std::uint8_t> data(bytes_.begin() + offset_, bytes_.begin() + offset_ + size);
    offset_ += size;
    return data;
  }
  void Skip(std::size_t size) {
    Need(size);
    offset_ += size;
  }

 private:
  void Need(std::size_t size) const {
    // Comparing with what remains avoids the overflow that offset_ + size could have with a huge
    // length from the file; the subtraction cannot wrap because offset_ stays within the span.
    if (bytes_.size() - offset_ < size) {
      throw PiplError("the property list ends early, at byte " + std::to_string(offset_));
    }
  }
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

// A four-character code stored as a little-endian number: its most
// significant byte is the first character.
std::string CodeText(std::uint32_t code) {
  std::string text(4, ' ');
  // 0x65464B54 gives "eFKT", though its bytes lie in the list as 54 4B 46 65.
  for (int i = 0; i < 4; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>(code >> (24 - 8 * i));
  return text;
}

std::optional<std::uint32_t> NumberOf(const PiplProperty& property) {
  if (property.data.size() != 4) return std::nullopt;
  // The top byte is widened before the shift, since shifting a value of 128 or more by 24 would
  // not fit an int.
  return property.data[0] | property.data[1] << 8 | property.data[2] << 16 |
         std::uint32_t{property.data[3]} << 24;
}

const PiplProperty* Find(const std::vector<PiplProperty>& properties, const std::string& key) {
  for (const PiplProperty& property : properties) {
    // The first match wins. The pointer is into the caller's vector and lasts only while that is
    // left unchanged.
    if (property.vendor == "8BIM" && property.key == key) return &property;
  }
  return nullptr;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

std::vector<PiplProperty> DecodePipl(std::span<const std::uint8_t> bytes) {
  Reader reader(bytes);
  const std::uint32_t version = reader.Read(2);
  if (version != 1) throw PiplError("property list format version " + std::to_string(version) + ", expected 1");
  reader.Read(4);  // reserved
  const std::uint32_t count = reader.Read(4);
  std::vector<PiplProperty> properties;
  // The vector grows as entries are decoded, so an overstated count ends in PiplError when the
  // bytes run out, not in a huge allocation up front.
  for (std::uint32_t i = 0; i < count; ++i) {
    PiplProperty property;
    property.vendor = CodeText(reader.Read(4));
    property.key = CodeText(reader.Read(4));
    reader.Read(4);  // id
    const std::uint32_t length = reader.Read(4);
    property.data = reader.Bytes(length);
    // Data is padded to a multiple of four: length 10 skips 2 bytes, and the outer % 4 makes
    // length 8 skip none instead of 4.
    reader.Skip((4 - length % 4) % 4);
    properties.push_back(std::move(property));
  }
  return properties;
}

std::vector<std::string> CheckPiplAgainstGlobalSetup(const std::vector<PiplProperty>& properties,
                                                     const PF_OutData& global) {
  std::vector<std::string> problems;
  const PiplProperty* kind = Find(properties, "kind");
  // An empty optional is unequal to any number, so a kind that is not four bytes long is reported
  // as well.
  if (kind == nullptr || NumberOf(*kind) != 0x65464B54u) problems.push_back("kind is not 'eFKT' (an effect)");
  const PiplProperty* entry = Find(properties, "8664");
  const std::string entry_text = entry ? std::string(entry->data.begin(), entry->data.end()) : "";
  // sizeof counts the terminating zero, so the property must hold ten bytes, the zero included.
  if (entry_text != std::string("MainEntry", sizeof "MainEntry")) {
    problems.push_back("the x64 entry point is not \"MainEntry\"");
  }
  const struct {
    const char* key;
    std::uint32_t reported;
    const char* field;
  } numbers[] = {{"eVER", global.my_version, "my_version"},
                 {"eGLO", static_cast<std::uint32_t>(global.out_flags), "out_flags"},
                 {"eGL2", static_cast<std::uint32_t>(global.out_flags2), "out_flags2"}};
  for (const auto& number : numbers) {
    const PiplProperty* property = Find(properties, number.key);
    const std::optional<std::uint32_t> value = property ? NumberOf(*property) : std::nullopt;
    // A property that is absent or not four bytes long has no value, so it differs from whatever
    // was reported and is shown as "missing".
    if (value != number.reported) {
      std::string problem = number.key;
      problem += " is ";
      problem += value ? Hex(*value) : std::string("missing");
      problem += ", global set-up reports ";
      problem += number.field;
      problem += ' ';
      problem += Hex(number.reported);
      problems.push_back(std::move(problem));
    }
  }
  return problems;
}

std::string DescribePipl(const std::vector<PiplProperty>& properties) {
  std::string text;
  for (const PiplProperty& property : properties) {
    text += property.vendor + " " + property.key + " ";
    if (const std::optional<std::uint32_t> number = NumberOf(property)) {
      text += Hex(*number);
    } else {
      for (const std::uint8_t byte : property.data) {
        // Bytes outside printable ASCII appear as a backslash and their decimal value, so the
        // entry point's final zero shows as \0.
        if (byte >= 0x20 && byte < 0x7F) {
          text += static_cast<char>(byte);
        } else {
          text += '\\';
          text += std::to_string(byte);
        }
      }
    }
    text += "\n";
  }
  return text;
}

}  // namespace test_host
