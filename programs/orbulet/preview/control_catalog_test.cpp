/*
 * Checks the panel's JSON against the real module, so these expectations change when the module's
 * registered parameters do. The fixture loads the module and describes its controls once per test.
 * The first two tests read that description, while the last one alters the session's parameter
 * store and reads values and states back.
 */
#include "programs/orbulet/preview/control_catalog.h"

#include <gtest/gtest.h>

#include "host/render/effect_instance.h"

namespace preview {
namespace {

// The real module's definitions: the panel must show what it registers.
class ControlCatalog : public ::testing::Test {
 protected:
  ControlCatalog() : host(ORBULET_MODULE_PATH), controls(DescribeControls(host.definitions())) {}

  // Returns the first control of that name. An unknown name throws with the name as its message,
  // so a renamed parameter fails the test visibly.
  const nlohmann::json& Named(const std::string& name) const {
    for (const nlohmann::json& control : controls) {
      if (control["name"] == name) return control;
    }
    throw std::out_of_range(name);
  }

  // Must stay declared before controls: members are built in declaration order, and controls is
  // filled from host.definitions().
  host::EffectInstance host;
  nlohmann::json controls;
};

TEST_F(ControlCatalog, DescribesEachKindWithItsRangesAndDisplay) {
  const nlohmann::json& influence = Named("Blob Influence");
  EXPECT_EQ(influence["kind"], "slider");
  EXPECT_EQ(influence["percent"], true);
  EXPECT_EQ(influence["valid"], nlohmann::json::array({0.0, 1.0}));
  const nlohmann::json& roughness = Named("Roughness");
  EXPECT_EQ(roughness["precision"], 3);
  // 16.16 values: 0.001 is the nearest step, 66 / 65536.
  EXPECT_NEAR(roughness["slider"][0].get<double>(), 0.001, 1.0 / 65536);
  // 0.25 is exactly 16384 / 65536, so this end of the range needs no rounding.
  EXPECT_NEAR(roughness["slider"][1].get<double>(), 0.25, 1.0 / 65536);
  EXPECT_EQ(Named("Direction")["kind"], "angle");
  EXPECT_EQ(Named("Light Color")["default"], "#FFFFFF");
  EXPECT_EQ(Named("Producer")["default"], nlohmann::json::array({50.0, 50.0}));
  EXPECT_EQ(Named("Longevity (sec)")["cannot_vary"], true);
  EXPECT_EQ(Named("Velocity")["cannot_vary"], false);
  EXPECT_EQ(Named("Using")["supervised"], true);
  EXPECT_EQ(Named("Light Intensity")["collapsed"], true);
}

TEST_F(ControlCatalog, PopupsKeepSeparatorsInPlaceAndGroupsPair) {
  const nlohmann::json& animation = Named("Animation");
  // An assertion that ends the test, because indexing a const JSON array past its end is
  // undefined.
  ASSERT_EQ(animation["choices"].size(), 14u);
  EXPECT_EQ(animation["choices"][0], "Explosive");
  EXPECT_TRUE(animation["choices"][6].is_null());
  EXPECT_EQ(animation["choices"][12], "Jet");
  int depth = 0;
  for (const nlohmann::json& control : controls) {
    // Adds one at a group's start and takes one off at its end. A depth below zero would mean an
    // end without a start, and a final depth above zero a group left open.
    depth += control["kind"] == "group" ? 1 : control["kind"] == "group_end" ? -1 : 0;
    EXPECT_GE(depth, 0);
  }
  EXPECT_EQ(depth, 0);
}

TEST_F(ControlCatalog, ValuesAndStatesComeFromTheStore) {
  host::ParamStore& store = host.session().params();
  const PF_ParamIndex radius = *host.definitions().IndexOf("Radius X");
  // Keys of 10 at 0 s and 30 at 2 s put the linear midpoint, 20, at the 1 s asked for below.
  store.SetKeyframes(radius, {{0.0, host::ParamValue::Scalar(10)},
                              {2.0, host::ParamValue::Scalar(30)}});
  const nlohmann::json values = ValuesAt(store, 1.0, 400, 200);
  EXPECT_DOUBLE_EQ(values["Radius X"].get<double>(), 20.0);
  // The default of 50 percent each way, now in pixels of the 400 by 200 layer.
  EXPECT_EQ(values["Producer"], nlohmann::json::array({200.0, 100.0}));
  EXPECT_EQ(values["Light Color"], "#FFFFFF");
  // Choices count from 1, so this is the entry at index 0 of the catalogue's list.
  EXPECT_EQ(values["Animation"], 1.0);
  EXPECT_FALSE(values.contains("Light"));  // a group has no value

  const PF_ParamIndex position = *host.definitions().IndexOf("Light Position");
  store.SetUiState(position, {PF_PUI_DISABLED, 0});
  const nlohmann::json states = ControlStates(store);
  EXPECT_EQ(states[std::to_string(position)]["disabled"], true);
  // A parameter that was not touched shows that the flag is reported per control.
  EXPECT_EQ(states[std::to_string(radius)]["disabled"], false);
}

}  // namespace
}  // namespace preview
