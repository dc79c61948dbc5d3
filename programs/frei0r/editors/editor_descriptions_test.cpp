/*
 * Checks the generated texts against the test catalog in two ways: exact fragments for chosen
 * controls, and loops over the whole list so that a newly added control is covered too. The
 * fragments hold real names, ranges and defaults, so changing a control or the layout of the
 * output means changing them as well.
 */
#include "programs/frei0r/editors/editor_descriptions.h"

#include <gtest/gtest.h>

#include <string>

#include "programs/frei0r/testing/filter_testing.h"

namespace orbulet_frei0r {
namespace {

using testing::TestCatalog;

// Each kind of control in real units: the module's slider range, degrees,
// percent of the frame, drop-downs by entry number, colour pickers.
TEST(EditorDescriptionsTest, KdenliveShowsEachControlInItsUnits) {
  const std::string xml = KdenliveEffectXml(TestCatalog()->controls);
  // Defaults are stored fractions and limits are shown units: Gravity's 0.75 of 4 appears as 3,
  // which with the shift of 2 means a real 1. The Animation list lacks 7 and 12 because separators
  // use up numbers without being entries.
  const char* expected[] = {
      R"(<effect LC_NUMERIC="C" tag="frei0r.orbulet" id="frei0r.orbulet" type="video">)",
      R"(<parameter type="list" name="Frame Rate" default="25" paramlist="23.976;24;25;29.97;30;50;59.94;60">)",
      R"(<parameter type="fixed" name="Time Offset" default="0"/>)",
      R"(<parameter type="animated" name="Light Intensity" default="0.6666666667" min="0" max="150" factor="150" decimals="1">)",
      // Kdenlive 22.12 has no offset for animated values: ranges that do not
      // start at 0 are shown shifted, and say so.
      R"(<parameter type="animated" name="Gravity" default="0.75" min="0" max="4" factor="4" decimals="1">)",
      R"(<name>Gravity (shown +2)</name>)",
      R"(<parameter type="animated" name="Direction" default="0.75" min="0" max="1440" factor="1440" decimals="1" suffix="°">)",
      R"(<name>Direction (shown +720)</name>)",
      R"(<name>Roughness (shown -0.001)</name>)",
      R"(<parameter type="animated" name="Blob Influence" default="1" min="0" max="100" factor="100" decimals="1" suffix="%">)",
      R"(<parameter type="animated" name="Producer X" default="0.5" min="0" max="100" factor="100" decimals="1" suffix="%">)",
      R"(<name>Producer X (% of width)</name>)",
      R"(<parameter type="list" name="Animation" default="1" paramlist="1;2;3;4;5;6;8;9;10;11;13;14">)",
      R"(<paramlistdisplay>Blob out,Blob in,Blob in &amp; out,Blob out sharp,Constant Blobs</paramlistdisplay>)",
      R"(<parameter type="color" name="Light Color" default="#FFFFFF">)",
  };
  // Fragments are searched for one by one, so their order in the XML is not checked.
  for (const char* line : expected) {
    EXPECT_NE(xml.find(line), std::string::npos) << line << "\nin\n" << xml;
  }
  // Every control the filter offers is there by its name but the time
  // unit, which MLT's seconds leave at its default.
  for (const Control& control : TestCatalog()->controls) {
    // Compares two truth values, so it fails when a control is missing and also when the time unit
    // does appear.
    EXPECT_EQ(xml.find("name=\"" + control.name + "\"") != std::string::npos,
              control.kind != ControlKind::kTimeUnit)
        << control.name;
  }
}

TEST(EditorDescriptionsTest, ShotcutListsEveryControlAndKeyframesTheNumbers) {
  const std::string meta = ShotcutMetaQml(TestCatalog()->controls);
  EXPECT_NE(meta.find("mlt_service: 'frei0r.orbulet'"), std::string::npos) << meta;
  EXPECT_NE(meta.find("name: 'Orbulet'"), std::string::npos) << meta;
  // A tiny template is enough: text before and after the marker shows where the table is put in.
  const std::string ui = ShotcutUiQml(TestCatalog()->controls, "before\n    @CONTROLS@\nafter\n");
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(ui.rfind("before\n", 0), 0u);
  EXPECT_EQ(ui.find("@CONTROLS@"), std::string::npos);
  for (const Control& control : TestCatalog()->controls) {
    EXPECT_NE(ui.find("{name: '" + control.name + "', "), std::string::npos) << control.name;
    const bool keyframed = meta.find("property: '" + control.name + "'") != std::string::npos;
    // Holds in both directions: each number has a keyframe property and no other control has one.
    EXPECT_EQ(keyframed, control.f0r_type == F0R_PARAM_DOUBLE) << control.name;
  }
  // Here the value is the stored fraction: 0.6666666667 * 150 + 0 is the 100 a user sees.
  EXPECT_NE(ui.find("{name: 'Light Intensity', kind: 'number', label: 'Light Intensity', "
                    "factor: 150, offset: 0, decimals: 1, suffix: '', value: 0.6666666667},"),
            std::string::npos)
      << ui;
  // The fallback is the control's own default, unlike the 25 in the Kdenlive description.
  EXPECT_NE(ui.find("{name: 'Frame Rate', kind: 'rate', fallback: '30'},"), std::string::npos);
  EXPECT_THROW(ShotcutUiQml(TestCatalog()->controls, "no marker"), std::runtime_error);
}

}  // namespace
}  // namespace orbulet_frei0r
