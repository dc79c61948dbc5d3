/*
 * Checks the text form of fixed values directly, then the JSON built from one slider and one popup
 * defined by hand. Both tests rest on 16.16 numbers, where 65536 stands for 1.0.
 */
#include "programs/orbulet/param_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/core/session/fixed_point.h"

namespace cli {
namespace {

TEST(ParamTable, ShowsFixedValuesAsTheSliderDoes) {
  // The first three raw values lie just off the decimal shown, so cutting the digits would fail
  // where rounding passes: 0x41 is 65 / 65536, about 0.00099, and must show as 0.001.
  const struct {
    PF_Fixed raw;
    int precision;
    bool percent;
    const char* shown;
  } cases[] = {
      {0x2666, 2, false, "0.15"},     // 0.149993896484375
      {0x666, 3, false, "0.025"},     // 0.024993896484375
      {0x41, 3, false, "0.001"},
      {65536, 1, true, "100.0 %"},    // a 0..1 value shown as percent
      {-1024 * 65536, 1, false, "-1024.0"},
      {5 * 65536, 0, false, "5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownFixed(c.raw, c.precision, c.percent), c.shown) << c.raw;
  }
}

TEST(ParamTable, JsonCarriesRangesDefaultsAndEntries) {
  host::ParamDefinitions definitions;
  PF_ParamDef slider{};
  std::strcpy(slider.name, "Blob Birth Size");
  slider.id = 14;
  slider.param_type = PF_Param_FIX_SLIDER;
  // After the first number come the valid range 0 to 1024, the slider range 0 to 2, the default
  // and the precision.
  slider.u.fd = {0x2666, 0, 1024 * 65536, 0, 2 * 65536, 0x2666, 2, 0};
  definitions.Append(slider);
  PF_ParamDef popup{};
  std::strcpy(popup.name, "Using");
  popup.id = 31;
  popup.param_type = PF_Param_POPUP;
  popup.flags = PF_ParamFlag_CANNOT_TIME_VARY | PF_ParamFlag_SUPERVISE;
  popup.u.pd = {1, 2, 1, "Effect Light|AE Lights"};
  definitions.Append(popup);

  const nlohmann::json params = ParamsJson(definitions);
  // Two were appended, and the layer at index 0 makes three.
  ASSERT_EQ(params.size(), 3u);
  EXPECT_EQ(params[0]["kind"], "layer");
  const nlohmann::json& size = params[1];
  EXPECT_EQ(size["index"], 1);
  EXPECT_EQ(size["disk_id"], 14);
  EXPECT_EQ(size["default"]["raw"], 0x2666);
  EXPECT_EQ(size["default"]["shown"], "0.15");
  // An exact comparison works because a division by 65536 loses nothing in a double.
  EXPECT_EQ(size["default"]["value"], 0.149993896484375);
  EXPECT_EQ(size["valid_range"]["max"]["value"], 1024.0);
  EXPECT_EQ(size["slider_range"]["max"]["shown"], "2.00");
  EXPECT_EQ(size["precision"], 2);
  const nlohmann::json& using_light = params[2];
  EXPECT_EQ(using_light["entries"], nlohmann::json({"Effect Light", "AE Lights"}));
  EXPECT_EQ(using_light["default"]["entry"], "Effect Light");
  EXPECT_EQ(using_light["flags"], nlohmann::json({"cannot vary", "supervised"}));
  // Both flags set above in one number: 2 + 64.
  EXPECT_EQ(using_light["param_flags"], 66);
}

}  // namespace
}  // namespace cli
