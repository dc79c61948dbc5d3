/*
 * Checks the facts DescribeParams derives from registered definitions, and the decimal form of
 * 16.16 numbers. Most tests share one list that covers the parameter kinds, two nested groups and
 * a type the host does not know; they look facts up by index, so the order of that list matters.
 * The edge cases, such as defaults that name no entry and unbalanced groups, build small lists of
 * their own.
 */
#include "host/core/session/param_view.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/core/session/fixed_point.h"

namespace host {
namespace {

// The id is 100 + type, so it cannot be mistaken for the parameter's index. The union stays zeroed
// for the caller to fill, and the name must fit the record's fixed array because strcpy does not
// check.
PF_ParamDef Def(const char* name, PF_ParamType type, A_long flags = 0, A_long ui_flags = 0) {
  PF_ParamDef def{};
  std::strcpy(def.name, name);
  def.param_type = type;
  def.flags = flags;
  def.ui_flags = ui_flags;
  def.id = 100 + type;
  return def;
}

// One parameter of every kind, in a group inside a group, as a module
// registers them; each value field holds something other than the default.
ParamDefinitions Definitions() {
  // The trailing numbers are the indices the tests use. They start at 1 because the layer already
  // holds 0, so inserting a parameter shifts the ones after it.
  ParamDefinitions defs;
  PF_ParamDef slider = Def("Influence", PF_Param_FIX_SLIDER, PF_ParamFlag_SUPERVISE);
  // Value, valid range, slider span and default are six different numbers, so two fields swapped
  // in the translation would be noticed.
  slider.u.fd = {ToFixed(0.5), 0, ToFixed(1), ToFixed(0.25), ToFixed(0.75), 0x2666, 1,
                 PF_ValueDisplayFlag_PERCENT};
  defs.Append(slider);                                                     // 1
  defs.Append(Def("Outer", PF_Param_GROUP_START, PF_ParamFlag_COLLAPSE_TWIRLY));  // 2
  PF_ParamDef angle = Def("Turn", PF_Param_ANGLE, PF_ParamFlag_CANNOT_TIME_VARY);
  angle.u.ad = {ToFixed(10), ToFixed(-45)};
  defs.Append(angle);                                                      // 3
  defs.Append(Def("Inner", PF_Param_GROUP_START));                         // 4
  PF_ParamDef color = Def("Tint", PF_Param_COLOR, 0, PF_PUI_DISABLED);
  color.u.cd.dephault = {200, 10, 20, 30};
  color.u.cd.value = {1, 2, 3, 4};
  defs.Append(color);                                                      // 5
  defs.Append(Def("", PF_Param_GROUP_END));                                // 6
  PF_ParamDef point = Def("Center", PF_Param_POINT);
  // The value comes first, (7, -3), then the default, 25 % and 50 %.
  point.u.td = {ToFixed(7), ToFixed(-3), ToFixed(25), ToFixed(50), true};
  defs.Append(point);                                                      // 7
  defs.Append(Def("", PF_Param_GROUP_END));                                // 8
  PF_ParamDef popup = Def("Mode", PF_Param_POPUP);
  // Value 3, four choices, default 4. The separator takes number 2, so "Four" is the fourth choice
  // although only three can be picked.
  popup.u.pd = {3, 4, 4, "One|(-|Three|Four"};
  defs.Append(popup);                                                      // 9
  PF_ParamDef checkbox = Def("Mirror", PF_Param_CHECKBOX);
  checkbox.u.bd = {0, 1};
  defs.Append(checkbox);                                                   // 10
  // 99 matches no case in KindOf and must come out as kOther.
  defs.Append(Def("Path", 99));                                            // 11
  return defs;
}

// What a module left in the value fields is kept beside the defaults, for
// reports that compare two builds of the module field by field.
TEST(ParamView, RegisteredValuesAreKeptApartFromTheDefaults) {
  const std::vector<ParamFacts> params = DescribeParams(Definitions());
  EXPECT_EQ(params[1].slider.value.raw, ToFixed(0.5));
  EXPECT_EQ(params[1].slider.dephault.raw, 0x2666);
  EXPECT_EQ(params[1].slider.display_flags, PF_ValueDisplayFlag_PERCENT);
  EXPECT_EQ(params[3].angle_value.raw, ToFixed(10));
  EXPECT_EQ(params[3].angle_default.raw, ToFixed(-45));
  // Alpha and blue are the first and last channels, so a shifted or reversed copy would show.
  EXPECT_EQ(params[5].color_value.alpha, 1);
  EXPECT_EQ(params[5].color_value.blue, 4);
  EXPECT_EQ(params[5].color_default.alpha, 200);
  EXPECT_EQ(params[7].point.x_value.raw, ToFixed(7));
  EXPECT_EQ(params[7].point.y_value.raw, ToFixed(-3));
  EXPECT_EQ(params[7].point.x_percent.raw, ToFixed(25));
  EXPECT_EQ(params[9].popup.value, 3);
  EXPECT_EQ(params[9].popup.dephault, 4);
  // Value 0 against default 1 shows that the two fields are read separately.
  EXPECT_EQ(params[10].checkbox_value, 0);
  EXPECT_TRUE(params[10].checkbox_default);
}

TEST(ParamView, KindsGroupsAndFlagsFollowTheRegistration) {
  struct Row {
    PF_ParamIndex index;
    ParamKind kind;
    PF_ParamIndex group;
    bool has_value, cannot_vary, supervised, collapsed, starts_disabled;
  };
  // The groups start at 2 and 4, so parameter 5 lies in 4. The end at 6 closes that group and
  // itself lies in 2, as does the point after it; the end at 8 is back at top level.
  const Row rows[] = {
      {0, ParamKind::kLayer, 0, false, false, false, false, false},
      {1, ParamKind::kSlider, 0, true, false, true, false, false},
      {2, ParamKind::kGroupStart, 0, false, false, false, true, false},
      {3, ParamKind::kAngle, 2, true, true, false, false, false},
      {4, ParamKind::kGroupStart, 2, false, false, false, false, false},
      {5, ParamKind::kColor, 4, true, false, false, false, true},
      {6, ParamKind::kGroupEnd, 2, false, false, false, false, false},
      {7, ParamKind::kPoint, 2, true, false, false, false, false},
      {8, ParamKind::kGroupEnd, 0, false, false, false, false, false},
      {9, ParamKind::kPopup, 0, true, false, false, false, false},
      {10, ParamKind::kCheckbox, 0, true, false, false, false, false},
      {11, ParamKind::kOther, 0, true, false, false, false, false},
  };
  const std::vector<ParamFacts> params = DescribeParams(Definitions());
  // Stops the test on a size mismatch, because the loop below indexes `params` without a check.
  ASSERT_EQ(params.size(), std::size(rows));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    const ParamFacts& p = params[static_cast<std::size_t>(row.index)];
    EXPECT_EQ(p.index, row.index);
    EXPECT_EQ(p.kind, row.kind);
    EXPECT_EQ(p.group, row.group);
    EXPECT_EQ(p.HasValue(), row.has_value);
    EXPECT_EQ(p.cannot_vary, row.cannot_vary);
    EXPECT_EQ(p.supervised, row.supervised);
    EXPECT_EQ(p.collapsed, row.collapsed);
    EXPECT_EQ(p.starts_disabled, row.starts_disabled);
  }
  // The layer is not in the list above; ParamDefinitions supplies it together with its name.
  EXPECT_EQ(params[0].name, "Input Layer");
  EXPECT_EQ(params[11].type_code, 99);
  EXPECT_EQ(params[5].disk_id, 100 + PF_Param_COLOR);
  EXPECT_EQ(params[5].ui_flags, PF_PUI_DISABLED);
}

TEST(ParamView, EachKindCarriesItsRangesAndDefaultsInBothForms) {
  const std::vector<ParamFacts> params = DescribeParams(Definitions());
  const SliderFacts& slider = params[1].slider;
  EXPECT_EQ(slider.valid_max.raw, ToFixed(1));
  EXPECT_EQ(slider.valid_max.value, 1.0);
  EXPECT_EQ(slider.slider_min.value, 0.25);
  EXPECT_EQ(slider.slider_max.value, 0.75);
  EXPECT_EQ(slider.dephault.raw, 0x2666);
  // 0x2666 is 9830, and 9830 / 65536 is 0.149993896484375. The exact quotient is expected here,
  // not the 0.15 it was rounded from.
  EXPECT_EQ(slider.dephault.value, 0x2666 / 65536.0);
  EXPECT_EQ(slider.precision, 1);
  EXPECT_TRUE(slider.percent);

  EXPECT_EQ(params[3].angle_default.value, -45.0);
  EXPECT_EQ(params[5].color_default.alpha, 200);
  EXPECT_EQ(params[5].color_default.blue, 30);
  EXPECT_TRUE(params[10].checkbox_default);

  const PointFacts& point = params[7].point;
  EXPECT_EQ(point.x_percent.value, 25.0);
  // 25 x 640 / 100 is 160, and 50 x 480 / 100 is 240.
  EXPECT_EQ(point.DefaultX(640), 160.0);
  EXPECT_EQ(point.DefaultY(480), 240.0);
  EXPECT_TRUE(point.restrict_bounds);

  const PopupFacts& popup = params[9].popup;
  // The separator has to stay in the list: without it the default 4 would point past the end
  // instead of at "Four".
  EXPECT_EQ(popup.entries, (std::vector<std::string>{"One", "(-", "Three", "Four"}));
  EXPECT_FALSE(popup.IsSeparator(0));
  EXPECT_TRUE(popup.IsSeparator(1));
  EXPECT_EQ(popup.num_choices, 4);
  EXPECT_EQ(popup.DefaultEntry(), "Four");
}

TEST(ParamView, APopupDefaultOutsideItsEntriesNamesNoEntry) {
  struct Case { A_short dephault; const char* entry; };
  // With two entries only 1 and 2 name one. 0 is the important case, as it would become index -1
  // once the count from 1 is removed.
  const Case cases[] = {{1, "A"}, {2, "B"}, {0, ""}, {3, ""}, {-1, ""}};
  for (const Case& c : cases) {
    ParamDefinitions defs;
    PF_ParamDef popup = Def("Mode", PF_Param_POPUP);
    popup.u.pd = {0, 2, c.dephault, "A|B"};
    defs.Append(popup);
    EXPECT_EQ(DescribeParams(defs)[1].popup.DefaultEntry(), c.entry) << c.dephault;
  }
}

TEST(ParamView, AnUnclosedOrStrayGroupEndKeepsTheNesting) {
  ParamDefinitions defs;
  defs.Append(Def("", PF_Param_GROUP_END));        // 1: closes nothing
  defs.Append(Def("Open", PF_Param_GROUP_START));  // 2: never closed
  defs.Append(Def("Turn", PF_Param_ANGLE));        // 3
  const std::vector<ParamFacts> params = DescribeParams(defs);
  // The stray end finds no open group and leaves the parameter at top level.
  EXPECT_EQ(params[1].group, 0);
  // A group that is never closed holds the parameters after it up to the end of the list.
  EXPECT_EQ(params[3].group, 2);
}

TEST(ParamView, ShortestDecimalReadsBackAsTheSameFixedValue) {
  struct Case { PF_Fixed raw; double shortest; };
  // Raw 1 is about 1.526e-05, and a single digit is enough: 2e-05 x 65536 is 1.31, which rounds
  // back to 1. 360 needs two digits, since one gives 400.
  const Case cases[] = {{0x2666, 0.15},   {0x666, 0.025},  {ToFixed(360), 360.0},
                        {ToFixed(-45), -45.0}, {1, 2e-05}, {0, 0.0},
                        {ToFixed(1024.5), 1024.5}};
  for (const Case& c : cases) {
    EXPECT_EQ(ShortestDecimal(c.raw), c.shortest) << c.raw;
    // Checks the round trip apart from the literal, so a wrong entry in the table cannot hide a
    // decimal that reads back as another value.
    EXPECT_EQ(ToFixed(ShortestDecimal(c.raw)), c.raw) << c.raw;
  }
}

}  // namespace
}  // namespace host
