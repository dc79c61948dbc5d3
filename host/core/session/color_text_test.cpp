/*
 * Checks colour text in both directions: printing 8-bit and float colours, accepting and refusing
 * text, and a round trip. The PF_Pixel literals list alpha first, then red, green and blue.
 */
#include "host/core/session/color_text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace host {
namespace {

TEST(ColorText, PrintsEightBitAndFloatColoursAsAControlShowsThem) {
  EXPECT_EQ(HexColor(PF_Pixel{255, 77, 196, 255}), "#4DC4FF");
  EXPECT_EQ(HexColor(PF_Pixel{0, 0, 10, 171}), "#000AAB") << "alpha is not shown";
  struct Case { PF_PixelFloat color; const char* text; };
  // In the last row 0.998 * 255 is 254.49, which rounds down to 254, or FE.
  const Case cases[] = {
      {{1.0f, 0.0f, 0.5f, 1.0f}, "#0080FF"},        // 127.5 rounds away from zero
      {{1.0f, -0.2f, 1.7f, 0.3f}, "#00FF4D"},       // clamped; 76.5 rounds up
      {{0.0f, 1.0f / 255.0f, 0.998f, 0.0f}, "#01FE00"},
  };
  for (const Case& c : cases) EXPECT_EQ(HexColor(c.color), c.text) << c.text;
}

TEST(ColorText, ParsesTheFormsAskedForAndNothingElse) {
  struct Case {
    const char* text;
    HexAlpha alpha;
    bool valid;
    PF_Pixel color;
  };
  // Refused rows leave the colour empty because it is not compared. "#-1C4FF" and "# DC4FF" have
  // an accepted length, so the digit check has to refuse them; "#4DC4FF0" has 8 characters,
  // between the accepted 7 and 9.
  const Case cases[] = {
      {"#4DC4FF", HexAlpha::kNever, true, {255, 77, 196, 255}},
      {"#4dc4ff", HexAlpha::kNever, true, {255, 77, 196, 255}},
      {"#804DC4FF", HexAlpha::kAllowed, true, {128, 77, 196, 255}},
      {"#4DC4FF", HexAlpha::kAllowed, true, {255, 77, 196, 255}},
      {"#804DC4FF", HexAlpha::kNever, false, {}},
      {"4DC4FF", HexAlpha::kNever, false, {}},
      {"#4DC4F", HexAlpha::kNever, false, {}},
      {"#4DC4FG", HexAlpha::kNever, false, {}},
      {"#-1C4FF", HexAlpha::kNever, false, {}},
      {"# DC4FF", HexAlpha::kNever, false, {}},
      {"#4DC4FF0", HexAlpha::kAllowed, false, {}},
      {"", HexAlpha::kAllowed, false, {}},
      {"#", HexAlpha::kAllowed, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<PF_Pixel> color = ParseHexColor(c.text, c.alpha);
    ASSERT_EQ(color.has_value(), c.valid);
    if (!color) continue;
    EXPECT_EQ(color->alpha, c.color.alpha);
    EXPECT_EQ(color->red, c.color.red);
    EXPECT_EQ(color->green, c.color.green);
    EXPECT_EQ(color->blue, c.color.blue);
  }
}

TEST(ColorText, PrintedColoursParseBack) {
  // Alpha is 255 in each colour because printing drops it and parsing fills in 255; another alpha
  // would not come back.
  for (const PF_Pixel color : {PF_Pixel{255, 0, 0, 0}, PF_Pixel{255, 1, 128, 254},
                               PF_Pixel{255, 255, 255, 255}}) {
    const std::optional<PF_Pixel> back = ParseHexColor(HexColor(color));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::memcmp(&*back, &color, sizeof color), 0) << HexColor(color);
  }
}

}  // namespace
}  // namespace host
