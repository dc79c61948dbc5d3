/*
 * Checks the published list of controls from three sides: against a fixed list of names, against
 * the module's own parameter definitions and against the README. The first three tests and the
 * README test use the controls held by TestCatalog, while the last builds its own definitions to
 * reach the error path. A change of order, name, type or slider range should fail at least one of
 * them, because users address controls by position.
 */
#include "programs/frei0r/controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "programs/frei0r/frei0r_api.h"
#include "host/core/session/fixed_point.h"
#include "programs/frei0r/testing/filter_testing.h"

namespace orbulet_frei0r {
namespace {

using testing::TestCatalog;

// Keeps the order of the controls, so comparing two name lists also compares positions.
std::vector<std::string> Names(const std::vector<Control>& controls) {
  std::vector<std::string> names;
  for (const Control& control : controls) names.push_back(control.name);
  return names;
}

// The positions are the filter's interface: ffmpeg sets controls by them.
TEST(ControlsTest, PositionsAreThePublishedOnes) {
  // Points take two places here, so the 30 module entries come from 28 published names. A new
  // module parameter would appear after "Time Offset" and make this list fail until it is added.
  const std::vector<std::string> expected = {
      "Frame Rate",      "Time Unit",       "Radius X",        "Radius Y",
      "Producer X",      "Producer Y",      "Direction",       "Velocity",
      "Birth Rate",      "Longevity (sec)", "Gravity",         "Resistance",
      "Extra",           "Animation",       "Blob Influence",  "Influence Map",
      "Blob Birth Size", "Blob Death Size", "Using",           "Light Intensity",
      "Light Color",     "Light Type",      "Light Height",    "Light Position X",
      "Light Position Y", "Light Direction", "Ambient",        "Diffuse",
      "Specular",        "Roughness",       "Metal",           "Material Opacity",
      "Time Offset",
  };
  EXPECT_EQ(Names(TestCatalog()->controls), expected);
}

// Every parameter a user can set is offered once (a point as X then Y) with
// the frei0r type of its kind and, for sliders, the module's slider range.
TEST(ControlsTest, EveryModuleParameterIsOfferedWithItsRange) {
  // A session of its own runs the module's parameter set-up, so the controls are compared with the
  // definitions and not with themselves.
  host::Session session(TestCatalog()->module);
  session.ParamsSetup();
  const host::ParamDefinitions definitions = session.params().definitions();
  std::vector<int> offered(static_cast<std::size_t>(definitions.size()), 0);
  for (const Control& control : TestCatalog()->controls) {
    // Time controls leave `param` at 0. Without this branch they would be counted as three more
    // offers of parameter 0.
    if (control.kind == ControlKind::kFrameRate || control.kind == ControlKind::kTimeUnit ||
        control.kind == ControlKind::kTimeOffset) {
      EXPECT_EQ(control.f0r_type, F0R_PARAM_STRING);
      continue;
    }
    const PF_ParamDef& def = definitions.at(control.param);
    ++offered[static_cast<std::size_t>(control.param)];
    EXPECT_FALSE(control.explanation.empty()) << control.name;
    switch (def.param_type) {
      case PF_Param_FIX_SLIDER:
        EXPECT_EQ(control.f0r_type, F0R_PARAM_DOUBLE);
        // Both sides come from the same fixed-point value, so the bounds are compared exactly.
        EXPECT_EQ(control.low, host::FromFixed(def.u.fd.slider_min)) << control.name;
        EXPECT_EQ(control.high, host::FromFixed(def.u.fd.slider_max)) << control.name;
        break;
      case PF_Param_POINT:
        // Compared as a prefix, since the control's name has " X" or " Y" added.
        EXPECT_EQ(control.name.substr(0, std::strlen(def.name)), def.name);
        EXPECT_EQ(control.f0r_type, F0R_PARAM_DOUBLE);
        break;
      case PF_Param_POPUP:
        EXPECT_EQ(control.f0r_type, F0R_PARAM_STRING);
        EXPECT_EQ(control.choices, host::PopupChoices(def));
        break;
      case PF_Param_COLOR: EXPECT_EQ(control.f0r_type, F0R_PARAM_COLOR); break;
      case PF_Param_ANGLE: EXPECT_EQ(control.f0r_type, F0R_PARAM_DOUBLE); break;
      default: ADD_FAILURE() << control.name << " of kind " << def.param_type;
    }
  }
  // The reverse check: the loop above proves that each control has a parameter, this one that no
  // settable parameter is left out or offered twice. Layers and group marks must have no control
  // at all.
  for (PF_ParamIndex i = 0; i < definitions.size(); ++i) {
    const PF_ParamType type = definitions.at(i).param_type;
    const bool settable = type != PF_Param_LAYER && type != PF_Param_GROUP_START &&
                          type != PF_Param_GROUP_END;
    EXPECT_EQ(offered[static_cast<std::size_t>(i)], !settable ? 0 : type == PF_Param_POINT ? 2 : 1)
        << definitions.at(i).name;
  }
}

TEST(ControlsTest, SliderExplanationsGiveTheRangeAndTheDefaultsFraction) {
  // Position 10, not 9, as "Producer" fills two places ahead of it. The name is asserted first, so
  // a shifted list is reported as such and not as a wrong explanation.
  const Control& gravity = TestCatalog()->controls[10];
  ASSERT_EQ(gravity.name, "Gravity");
  EXPECT_EQ(gravity.explanation, "0 to 1 spans -2.0 to 2.0; default 1.0 (0.75)");
  const Control& influence = TestCatalog()->controls[14];
  ASSERT_EQ(influence.name, "Blob Influence");
  // A percent slider: the store holds 0 to 1, the text shows it times 100, and the fraction in
  // brackets stays unscaled.
  EXPECT_EQ(influence.explanation, "0 to 1 spans 0.0 % to 100.0 %; default 100.0 % (1)");
}

// The README's list is what ffmpeg users write against.
TEST(ControlsTest, TheReadmeListsTheControlsInOrder) {
  std::ifstream readme(std::string(ORBULET_SOURCE_DIR) + "/README.md");
  ASSERT_TRUE(readme) << "README.md";
  std::vector<std::string> listed;
  bool in_list = false;
  for (std::string line; std::getline(readme, line);) {
    // Tested before the general "#" branch, otherwise the list's own heading would end the loop.
    if (line.rfind("#### frei0r parameters", 0) == 0) {
      in_list = true;
    } else if (in_list && line.rfind("#", 0) == 0) {
      break;
    } else if (in_list && line.rfind("| ", 0) == 0) {
      // | position | name | type | values |
      std::istringstream cells(line.substr(2));
      std::string position, name;
      std::getline(cells, position, '|');
      std::getline(cells, name, '|');
      // The row of column titles holds letters, and a ruler row holds dashes, so neither reaches
      // std::stoul.
      if (position.find_first_not_of("0123456789 ") != std::string::npos) continue;  // heading
      // Positions in the README count from 0, so a row's number equals the count of rows read
      // before it.
      EXPECT_EQ(std::stoul(position), listed.size()) << line;
      listed.push_back(name.substr(1, name.size() - 2));  // one space each side
    }
  }
  EXPECT_EQ(listed, Names(TestCatalog()->controls));
}

TEST(ControlsTest, AModuleWithoutAPublishedParameterIsRefused) {
  // Radius X alone passes the first lookup, so the refusal has to come from the second published
  // name. It also sits at index 0, the same index a missing name falls back to, which shows that
  // the two cases are told apart.
  host::ParamDefinitions definitions;
  PF_ParamDef radius{};
  radius.param_type = PF_Param_FIX_SLIDER;
  std::strcpy(radius.name, "Radius X");
  definitions.Append(radius);
  // Caught by hand rather than with EXPECT_THROW, because the message must name the missing
  // parameter.
  try {
    BuildControls(definitions);
    FAIL() << "built controls without Radius Y";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(),
                 "the module has no parameter \"Radius Y\", which the frei0r filter publishes");
  }
}

}  // namespace
}  // namespace orbulet_frei0r
