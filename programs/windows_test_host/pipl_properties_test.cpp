/*
 * Builds property lists byte by byte, decodes them with DecodePipl and checks the result against
 * one fixed global set-up record. The builder gathers properties in a body and writes the header
 * only when the bytes are asked for, because the header holds the property count. ModuleList
 * supplies a list that agrees with that record but lacks eGL2, which its callers add, alter or
 * leave out.
 */
#include "programs/windows_test_host/pipl_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_host {
namespace {

// Builds property-list bytes as a resource compiler lays them out.
class PiplBytes {
 public:
  PiplBytes& Number(const char* key, std::uint32_t value) {
    return Add(key, {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                     std::uint8_t(value >> 24)});
  }
  // The terminating zero counts as data, so "MainEntry" is stored with length 10 and two padding
  // bytes follow it.
  PiplBytes& Text(const char* key, const std::string& text) {
    std::vector<std::uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return Add(key, data);
  }
  // The header takes 10 bytes (version 2, reserved word 4, count 4), which is why padding is
  // counted from the start of the body and not of the whole list.
  std::vector<std::uint8_t> Bytes(std::uint16_t version = 1) const {
    std::vector<std::uint8_t> bytes = {std::uint8_t(version), std::uint8_t(version >> 8)};
    Put(bytes, 0);
    Put(bytes, count_);
    bytes.insert(bytes.end(), body_.begin(), body_.end());
    return bytes;
  }

 private:
  static void Put(std::vector<std::uint8_t>& bytes, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
  }
  // The first character goes into the highest byte, so Put stores a code reversed: "8BIM" is
  // 0x3842494D and lies in the list as 4D 49 42 38.
  static std::uint32_t Code(const char* text) {
    return std::uint32_t(text[0]) << 24 | std::uint32_t(text[1]) << 16 | std::uint32_t(text[2]) << 8 |
           std::uint32_t(text[3]);
  }
  PiplBytes& Add(const char* key, const std::vector<std::uint8_t>& data) {
    Put(body_, Code("8BIM"));
    Put(body_, Code(key));
    Put(body_, 0);
    // The length leaves out the padding, so a decoder has to round it up to four itself to find
    // the next property.
    Put(body_, static_cast<std::uint32_t>(data.size()));
    body_.insert(body_.end(), data.begin(), data.end());
    while (body_.size() % 4 != 0) body_.push_back(0);
    ++count_;
    return *this;
  }
  std::vector<std::uint8_t> body_;
  std::uint32_t count_ = 0;
};

// By the encodings in pf_effect.h this is version 1.9.0, release stage, build 0. The same values
// stand in ModuleList, and both must change together.
PF_OutData Global() {
  PF_OutData global{};
  global.my_version = 0x000C8600;
  global.out_flags = 0x06000006;
  global.out_flags2 = 0x00001405;
  return global;
}

// A list as the module carries it, with `changed` applied.
std::vector<std::uint8_t> ModuleList(void (*changed)(PiplBytes&) = nullptr) {
  PiplBytes list;
  list.Number("kind", 0x65464B54).Text("8664", "MainEntry").Number("eVER", 0x000C8600);
  list.Number("eGLO", 0x06000006);
  if (changed != nullptr) changed(list);
  return list.Bytes();
}

TEST(PiplProperties, DecodesPropertiesWithTheirPadding) {
  const std::vector<PiplProperty> properties = DecodePipl(ModuleList([](PiplBytes& list) {
    list.Number("eGL2", 0x00001405);
  }));
  ASSERT_EQ(properties.size(), 5u);
  EXPECT_EQ(properties[1].vendor, "8BIM");
  EXPECT_EQ(properties[1].key, "8664");
  EXPECT_EQ(std::string(properties[1].data.begin(), properties[1].data.end()), std::string("MainEntry", 10));
  EXPECT_EQ(properties[4].key, "eGL2") << "the property after a padded one";
  EXPECT_TRUE(CheckPiplAgainstGlobalSetup(properties, Global()).empty());
  EXPECT_NE(DescribePipl(properties).find("8BIM eGLO 0x06000006\n"), std::string::npos);
}

TEST(PiplProperties, NamesWhatDisagreesWithGlobalSetup) {
  const struct {
    void (*change)(PiplBytes&);
    const char* problem;
  } cases[] = {
      {[](PiplBytes& l) { l.Number("eGL2", 0x00001404); },
       "eGL2 is 0x00001404, global set-up reports out_flags2 0x00001405"},
      {[](PiplBytes&) {}, "eGL2 is missing, global set-up reports out_flags2 0x00001405"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> problems =
        CheckPiplAgainstGlobalSetup(DecodePipl(ModuleList(c.change)), Global());
    // Ends the test when the list is empty, before problems[0] is read.
    ASSERT_EQ(problems.size(), 1u) << c.problem;
    EXPECT_EQ(problems[0], c.problem);
  }
  PiplBytes wrong;
  wrong.Number("kind", 0x41424344).Text("8664", "Main").Number("eVER", 1).Number("eGLO", 0x06000006);
  wrong.Number("eGL2", 0x00001405);
  const std::vector<std::string> problems = CheckPiplAgainstGlobalSetup(DecodePipl(wrong.Bytes()), Global());
  // The whole vector is compared, so the order of the messages counts too; the flags agree and add
  // none.
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "kind is not 'eFKT' (an effect)", "the x64 entry point is not \"MainEntry\"",
                          "eVER is 0x00000001, global set-up reports my_version 0x000C8600"}));
}

TEST(PiplProperties, RefusesATruncatedListOrAnotherFormat) {
  std::vector<std::uint8_t> bytes = ModuleList();
  // The list ends with eGLO, so one byte less leaves three of its four data bytes; the 5-byte cut
  // below ends inside the reserved word.
  EXPECT_THROW(DecodePipl(std::span(bytes).first(bytes.size() - 1)), PiplError);
  EXPECT_THROW(DecodePipl(std::span(bytes).first(5)), PiplError);
  PiplBytes list;
  list.Number("kind", 0x65464B54);
  EXPECT_THROW(DecodePipl(list.Bytes(2)), PiplError);
}

}  // namespace
}  // namespace test_host
