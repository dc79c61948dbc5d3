/*
 * Checks the scene document reader from both sides: valid text must give the same JSON as the
 * library's own parse, and bad text must be refused with a message that names the key and stays
 * short. The refusal tests go through one helper that turns the outcome into a string, so they
 * compare message text.
 */
#include "host/scene/scene_document.h"

#include <gtest/gtest.h>

#include <string>

#include "host/scene/scene_error.h"

namespace host {
namespace {

// Only SceneError is caught, so another exception escapes and fails the test.
std::string Refusal(const std::string& text) {
  try {
    ReadSceneDocument(text);
  } catch (const SceneError& error) {
    return error.what();
  }
  return "(accepted)";
}

TEST(SceneDocument, ReadsWhatAPlainParseReads) {
  const std::string text =
      R"({"params": {"Producer": [[0, [1.5, -2]], [1, [3, 4]]], "Animation": "Jet"},
          "fps": "30000/1001", "big": 18446744073709551615, "lights": [{"type": "spot"}]})";
  EXPECT_EQ(ReadSceneDocument(text), nlohmann::json::parse(text));
}

TEST(SceneDocument, RefusalsNameTheKey) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {R"({"params": {"Velocity": 2, "Velocity": 3}})", "params.Velocity: given twice"},
      {R"({"lights": [{"type": "spot", "type": "point"}]})", "lights[0].type: given twice"},
      {R"({"params": {"Velocity": 1e400}})",
       "not valid JSON at params.Velocity: number overflow parsing '1e400' (line 1, column"},
      {"{\"params\": {\n  \"Radius X\": -1e999}}", "at params.\"Radius X\": number overflow"},
      {R"({"render": {"depth": 16,}})", "not valid JSON at render."},
      {R"({"lights": [1, 2, )", "not valid JSON at lights[2]: parse error at line 1"},
      {"", "not valid JSON: parse error at line 1, column 1"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(Refusal(c.text).find(c.message), std::string::npos)
        << c.text << "\n  got: " << Refusal(c.text);
  }
}

TEST(SceneDocument, HostileInputGivesShortMessages) {
  // Nesting that would overflow the stack of recursive code (printing,
  // comparing) is refused while reading.
  const std::string deep(100000, '[');
  EXPECT_NE(Refusal(deep).find("nested more than 64 levels deep"), std::string::npos);
  const std::string nested_in_key = R"({"params": {"Producer": )" + std::string(100, '[');
  // rfind from position 0 matches only at the start, so the message must begin with the key. Two
  // objects and 100 brackets make 102 levels, past the limit of 64.
  EXPECT_EQ(Refusal(nested_in_key).rfind("params.Producer", 0), 0u) << Refusal(nested_in_key);
  EXPECT_NO_THROW(ReadSceneDocument(std::string(63, '[') + std::string(63, ']')));

  // A token of megabytes is never quoted whole.
  const std::string huge(2'000'000, 'x');
  // The long token appears as an unterminated string, as a bare word and as a repeated key.
  for (const std::string& text : {"{\"a\": \"" + huge, "{\"a\": " + huge + "}",
                                  "{\"" + huge + "\": 1, \"" + huge + "\": 2}"}) {
    const std::string message = Refusal(text);
    EXPECT_NE(message, "(accepted)");
    EXPECT_LT(message.size(), 400u) << message.substr(0, 400);
  }
}

}  // namespace
}  // namespace host
