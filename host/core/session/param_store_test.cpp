/*
 * Checks what a ParamStore hands out after it is given definitions and values, plus the 16.16
 * rounding its records rest on. Each store test starts from the same six definitions, changes
 * values through the setters and reads them back, mostly as the record Fill writes for a time and
 * a layer geometry. Most expected decimals pass through ToFixed too, so the comparison is between
 * exact raw numbers and needs no tolerance.
 */
#include "host/core/session/param_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "host/core/session/fixed_point.h"

namespace host {
namespace {

// Indices of the definitions built by Definitions() below.
constexpr PF_ParamIndex kSlider = 1;
constexpr PF_ParamIndex kPoint = 2;
constexpr PF_ParamIndex kPopup = 3;
constexpr PF_ParamIndex kColor = 4;
constexpr PF_ParamIndex kFrozen = 5;  // cannot vary over time
constexpr PF_ParamIndex kAngle = 6;

// The order of the Append calls sets the indices: the layer already holds 0, so these become 1 to
// 6 and must stay in step with the constants above.
ParamDefinitions Definitions() {
  ParamDefinitions defs;
  PF_ParamDef def{};
  def.param_type = PF_Param_FIX_SLIDER;
  std::strcpy(def.name, "Size");
  // The valid range, -1024 to 1024, is wider than the 0 to 100 the slider spans, so the clamping
  // test can tell which of the two the store applies.
  def.u.fd = {ToFixed(5), ToFixed(-1024), ToFixed(1024), 0, ToFixed(100), ToFixed(5), 1, 0};
  defs.Append(def);

  def = {};
  def.param_type = PF_Param_POINT;
  std::strcpy(def.name, "Center");
  def.u.td = {ToFixed(25), ToFixed(50), ToFixed(25), ToFixed(50), false};
  defs.Append(def);

  def = {};
  def.param_type = PF_Param_POPUP;
  std::strcpy(def.name, "Mode");
  def.u.pd = {2, 3, 2, "One|Two|Three"};
  defs.Append(def);

  def = {};
  def.param_type = PF_Param_COLOR;
  std::strcpy(def.name, "Tint");
  def.u.cd = {{255, 10, 20, 30}, {255, 10, 20, 30}};
  defs.Append(def);

  def = {};
  def.param_type = PF_Param_FIX_SLIDER;
  def.flags = PF_ParamFlag_CANNOT_TIME_VARY;
  std::strcpy(def.name, "Seconds");
  def.u.fd = {ToFixed(2), 0, ToFixed(3000), 0, ToFixed(6), ToFixed(2), 1, 0};
  defs.Append(def);

  def = {};
  def.param_type = PF_Param_ANGLE;
  std::strcpy(def.name, "Turn");
  def.u.ad = {ToFixed(-45), ToFixed(-45)};
  defs.Append(def);
  return defs;
}

class ParamStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { store.Reset(Definitions()); }

  // A failed Fill is reported but does not stop the test. The default geometry is a 200 x 100
  // layer at full resolution, with unequal sides so that a mix-up of width and height shows.
  PF_ParamDef Checkout(PF_ParamIndex index, double seconds,
                       CheckoutGeometry geometry = {200, 100, {1, 1}, {1, 1}}) {
    PF_ParamDef record;
    EXPECT_EQ(store.Fill(index, seconds, geometry, &record), PF_Err_NONE);
    return record;
  }

  ParamStore store;
};

TEST(FixedPointTest, RoundsToNearestRepresentable) {
  struct Case { double value; PF_Fixed fixed; };
  // 0.15 x 65536 is 9830.4, which gives 9830 or 0x2666. 3/131072 is 1.5 steps of 1/65536 and must
  // become 2, where truncation would give 1. 1e12 does not fit and saturates at the largest value.
  const Case cases[] = {
      {0.15, 0x2666}, {0.025, 0x666}, {-1024.0, static_cast<PF_Fixed>(0xFC000000)},
      {1.0 / 131072.0 * 3.0, 2}, {-0.15, -0x2666}, {1e12, 0x7FFFFFFF}};
  for (const Case& c : cases) EXPECT_EQ(ToFixed(c.value), c.fixed) << c.value;
}

TEST_F(ParamStoreTest, DefaultsComeFromTheDefinitions) {
  EXPECT_EQ(Checkout(kSlider, 0).u.fd.value, ToFixed(5));
  EXPECT_EQ(Checkout(kPopup, 0).u.pd.value, 2);
  EXPECT_STREQ(Checkout(kPopup, 0).u.pd.namesptr, "One|Two|Three");
  EXPECT_EQ(Checkout(kAngle, 0).u.ad.value, ToFixed(-45));
  // Point defaults are percent of the layer: 25 % of 200, 50 % of 100.
  const PF_ParamDef point = Checkout(kPoint, 0);
  EXPECT_EQ(point.u.td.x_value, ToFixed(50));
  EXPECT_EQ(point.u.td.y_value, ToFixed(50));
}

TEST_F(ParamStoreTest, KeyframesInterpolateLinearlyAndHoldOutside) {
  // The later key comes first on purpose, since the store has to sort them. At 1.25 s a quarter of
  // the way from 0 to 10 gives 2.5.
  store.SetKeyframes(kSlider, {{2.0, ParamValue::Scalar(10.0)}, {1.0, ParamValue::Scalar(0.0)}});
  struct Case { double seconds; double value; };
  const Case cases[] = {{0.0, 0.0}, {1.0, 0.0}, {1.25, 2.5}, {1.5, 5.0}, {2.0, 10.0}, {9.0, 10.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Checkout(kSlider, c.seconds).u.fd.value, ToFixed(c.value)) << c.seconds;
  }
  // A value between two representable ones rounds: 0.15 of the way to 1.
  store.SetKeyframes(kSlider, {{0.0, ParamValue::Scalar(0.0)}, {1.0, ParamValue::Scalar(1.0)}});
  EXPECT_EQ(Checkout(kSlider, 0.15).u.fd.value, 0x2666);
}

TEST_F(ParamStoreTest, PopupsHoldTheEarlierKey) {
  // Interpolation would give 2.8 at 0.9 s, a choice nobody keyed. The new choice applies from
  // exactly its key's time.
  store.SetKeyframes(kPopup, {{0.0, ParamValue::Scalar(1)}, {1.0, ParamValue::Scalar(3)}});
  EXPECT_EQ(Checkout(kPopup, 0.9).u.pd.value, 1);
  EXPECT_EQ(Checkout(kPopup, 1.0).u.pd.value, 3);
}

TEST_F(ParamStoreTest, PointsAreHandedOutInDownsampledPixels) {
  store.SetKeyframes(kPoint, {{0.0, ParamValue::Point(0, 0)}, {2.0, ParamValue::Point(100, 60)}});
  // Halfway between the keys the point is (50, 30). The two factors differ, so swapped axes would
  // be noticed.
  const PF_ParamDef half = Checkout(kPoint, 1.0, {200, 100, {1, 2}, {1, 4}});
  EXPECT_EQ(half.u.td.x_value, ToFixed(25));   // 50 px at 1/2
  EXPECT_EQ(half.u.td.y_value, ToFixed(7.5));  // 30 px at 1/4
  // A default in percent is scaled after it becomes pixels.
  store.ResetToDefault(kPoint);
  // 25 % of 200 is 50 px, halved to 25. Without the percent step the result would be 12.5, without
  // the scaling 50.
  EXPECT_EQ(Checkout(kPoint, 0, {200, 100, {1, 2}, {1, 2}}).u.td.x_value, ToFixed(25));
}

TEST_F(ParamStoreTest, OutOfRangeValuesAreClampedAndReported) {
  // The limit itself is valid, so nothing is reported as moved.
  EXPECT_FALSE(store.SetValue(kSlider, 1024.0).clamped);
  EXPECT_TRUE(store.SetValue(kSlider, -2000.0).clamped);
  EXPECT_EQ(Checkout(kSlider, 0).u.fd.value, ToFixed(-1024));
  EXPECT_TRUE(store.SetValue(kPopup, 7).clamped);
  EXPECT_EQ(Checkout(kPopup, 0).u.pd.value, 3);
  // Channels run alpha, red, green, blue: red 1.5 becomes 1 and reads as 255, blue -0.1 becomes 0.
  EXPECT_TRUE(store.SetColorFloat(kColor, {1.0f, 1.5f, 0.5f, -0.1f}).clamped);
  EXPECT_EQ(Checkout(kColor, 0).u.cd.value.red, 255);
  EXPECT_EQ(Checkout(kColor, 0).u.cd.value.blue, 0);
}

TEST_F(ParamStoreTest, FloatColourKeepsItsPrecisionOrFollowsTheByteValue) {
  store.SetColorFloat(kColor, ParamValue::Color8({255, 1, 128, 254}).color);
  const PF_PixelFloat derived = store.FloatColorAt(kColor, 0);
  EXPECT_EQ(derived.red, 1 / 255.0f);
  EXPECT_EQ(derived.green, 128 / 255.0f);
  // 0.99999 x 255 rounds to 255, which alone would read back as 1.0, so the store must keep the
  // float itself. Green 0.5 is 127.5 and rounds up to 128.
  store.SetColorFloat(kColor, {1.0f, 0.99999f, 0.5f, 0.0f});
  EXPECT_EQ(store.FloatColorAt(kColor, 0).red, 0.99999f);
  EXPECT_EQ(Checkout(kColor, 0).u.cd.value.red, 255);
  EXPECT_EQ(Checkout(kColor, 0).u.cd.value.green, 128);
}

TEST_F(ParamStoreTest, RejectsMisuse) {
  EXPECT_THROW(store.SetValue(99, 1.0), std::invalid_argument);
  EXPECT_THROW(store.SetValue(0, 1.0), std::invalid_argument);  // the layer
  EXPECT_THROW(store.SetPoint(kSlider, 1, 1), std::invalid_argument);
  EXPECT_THROW(store.SetKeyframes(kFrozen, {{0, ParamValue::Scalar(1)}, {1, ParamValue::Scalar(2)}}),
               std::invalid_argument);
  // A constant value is fine on a parameter that cannot vary; only the two keys above are refused.
  EXPECT_NO_THROW(store.SetValue(kFrozen, 4));
  PF_ParamDef record;
  // A marker that must be gone afterwards, proving that Fill clears the record even when it fails.
  record.id = 77;
  EXPECT_EQ(store.Fill(99, 0, {}, &record), PF_Err_INVALID_INDEX);
  EXPECT_EQ(record.id, 0);
}

}  // namespace
}  // namespace host
