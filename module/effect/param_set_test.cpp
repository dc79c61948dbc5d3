/*
 * Holds the registered parameters to a second, hand-written table of names, ids, kinds, flags and
 * ranges. The table is written in literals with builders of its own, so an accidental edit in the
 * real table shows up as a difference instead of changing both sides. A fake host records the
 * definitions passed to add_param, and ExpectDefinition compares them field by field. Further
 * tests count popup entries and make add_param fail part-way.
 */
#include "module/effect/param_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "module/common/param_index.h"
#include "module/testing/fake_host.h"

namespace orbulet {
namespace {

using testing::FakeHost;

// Repeats the 16.16 conversion with a literal 65536, so a change to the module's own conversion
// cannot carry over into the expected values.
constexpr PF_Fixed F(A_long whole) { return whole * 65536; }

// The stored format as projects keep it: disk id, kind and ranges must never
// change, whatever the code that builds them.
struct Expected {
  ParamIndex index;
  const char* name;
  A_long disk_id;
  PF_ParamType kind;
  // The defaults from here on let a group or colour row name just its index, name, id and kind;
  // the flags are then expected to be 0.
  A_long flags = 0;
  A_long ui_flags = 0;
  // Fixed slider: valid min/max, slider min/max, default, decimals, display.
  PF_Fixed valid_min = 0, valid_max = 0, slider_min = 0, slider_max = 0;
  // Angles and points hold 16.16 values here, whereas a popup holds the plain choice number. For a
  // point this is the x coordinate.
  PF_Fixed dephault = 0;  // also angle; popup's default choice
  A_short precision = 0;
  A_short display_flags = 0;
  const char* choices = nullptr;
  A_short num_choices = 0;
  PF_Fixed y_dephault = 0;  // points
};

// Takes limits and default already in 16.16, so that raw values such as 0x2666 can stand beside
// F(2) in the table.
Expected Slider(ParamIndex i, const char* name, A_long id, PF_Fixed vmin, PF_Fixed vmax,
                PF_Fixed smin, PF_Fixed smax, PF_Fixed def, A_short decimals,
                A_long flags = 0, A_short display = 0) {
  Expected e{i, name, id, PF_Param_FIX_SLIDER, flags};
  e.valid_min = vmin;
  e.valid_max = vmax;
  e.slider_min = smin;
  e.slider_max = smax;
  e.dephault = def;
  e.precision = decimals;
  e.display_flags = display;
  return e;
}
// The default is a choice number counted from 1 and is not scaled by F.
Expected Popup(ParamIndex i, const char* name, A_long id, const char* choices, A_short n,
               A_long def, A_long flags = 0) {
  Expected e{i, name, id, PF_Param_POPUP, flags};
  e.choices = choices;
  e.num_choices = n;
  e.dephault = def;
  return e;
}
// Takes whole percent and scales it: 25 becomes 25 * 65536 = 1638400.
Expected PointParam(ParamIndex i, const char* name, A_long id, A_long x, A_long y,
                    A_long ui = 0) {
  Expected e{i, name, id, PF_Param_POINT, 0, ui};
  e.dephault = F(x);
  e.y_dephault = F(y);
  return e;
}
// Takes whole degrees and scales them, negative ones included: -45 becomes -2949120.
Expected AngleParam(ParamIndex i, const char* name, A_long id, A_long degrees,
                    A_long flags = 0) {
  Expected e{i, name, id, PF_Param_ANGLE, flags};
  e.dephault = F(degrees);
  return e;
}

// Flags are written as numbers to pin their stored bits. 2 is CANNOT_TIME_VARY, and 66 adds
// SUPERVISE (64). 32 means COLLAPSE_TWIRLY in flags, but PF_PUI_DISABLED in the last argument of
// Light Position, which goes to ui_flags. A row that differs from the module calls for a change to
// the module, not to this table, because projects depend on these values.
const Expected kExpected[] = {
    Slider(PARAM_RADIUS_X, "Radius X", 1, 0, F(1024), 0, F(100), F(5), 1),
    Slider(PARAM_RADIUS_Y, "Radius Y", 2, 0, F(1024), 0, F(100), F(5), 1),
    PointParam(PARAM_PRODUCER, "Producer", 3, 50, 50),
    AngleParam(PARAM_DIRECTION, "Direction", 4, 360),
    Slider(PARAM_VELOCITY, "Velocity", 5, F(-1024), F(1024), 0, F(5), F(1), 1),
    Slider(PARAM_BIRTH_RATE, "Birth Rate", 6, 0, F(1024), 0, F(5), F(1), 1),
    Slider(PARAM_LONGEVITY, "Longevity (sec)", 7, 0, F(3000), 0, F(6), F(2), 1, 2),
    Slider(PARAM_GRAVITY, "Gravity", 8, F(-1024), F(1024), F(-2), F(2), F(1), 1),
    Slider(PARAM_RESISTANCE, "Resistance", 9, F(-1024), F(1024), 0, F(1), 0, 2),
    Slider(PARAM_EXTRA, "Extra", 10, F(-1024), F(1024), 0, F(2), F(1), 1),
    Popup(PARAM_ANIMATION, "Animation", 11,
          "Explosive|Fractal Explosive|Twirl|Twirly|Vortex|Fire|(-|Direction|"
          "Direction Normalized|Bi-Directional|Bi-Directional Normalized|(-|Jet|"
          "Jet Sideways",
          14, 1),
    Slider(PARAM_BLOB_INFLUENCE, "Blob Influence", 12, 0, F(1), 0, F(1), F(1), 1, 0, 1),
    Popup(PARAM_INFLUENCE_MAP, "Influence Map", 13,
          "Blob out|Blob in|Blob in & out|Blob out sharp|Constant Blobs", 5, 3),
    Slider(PARAM_BLOB_BIRTH_SIZE, "Blob Birth Size", 14, 0, F(1024), 0, F(2), 0x2666, 2),
    Slider(PARAM_BLOB_DEATH_SIZE, "Blob Death Size", 15, 0, F(1024), 0, F(2), 0xC000, 2),
    Expected{PARAM_LIGHT_GROUP, "Light", 16, PF_Param_GROUP_START},
    Popup(PARAM_LIGHT_USING, "Using", 31, "Effect Light|AE Lights", 2, 1, 66),
    Slider(PARAM_LIGHT_INTENSITY, "Light Intensity", 17, 0, F(1000), 0, F(150), F(100), 1,
           32),
    Expected{PARAM_LIGHT_COLOR, "Light Color", 18, PF_Param_COLOR},
    Popup(PARAM_LIGHT_TYPE, "Light Type", 19, "Distant Light|Point Light", 2, 1, 66),
    Slider(PARAM_LIGHT_HEIGHT, "Light Height", 20, F(-100), F(100), 0, F(100), F(65), 1,
           32),
    PointParam(PARAM_LIGHT_POSITION, "Light Position", 21, 25, 25, 32),
    AngleParam(PARAM_LIGHT_DIRECTION, "Light Direction", 22, -45, 32),
    Expected{PARAM_LIGHT_GROUP_END, "", 23, PF_Param_GROUP_END},
    Expected{PARAM_SHADING_GROUP, "Shading", 24, PF_Param_GROUP_START},
    Slider(PARAM_AMBIENT, "Ambient", 25, 0, F(200), 0, F(100), F(100), 1),
    Slider(PARAM_DIFFUSE, "Diffuse", 26, 0, F(100), 0, F(100), F(25), 1),
    Slider(PARAM_SPECULAR, "Specular", 27, 0, F(100), 0, F(100), F(100), 1),
    Slider(PARAM_ROUGHNESS, "Roughness", 28, 0x41, 0x8000, 0x41, 0x4000, 0x666, 3),
    Slider(PARAM_METAL, "Metal", 29, 0, F(100), 0, F(100), F(100), 1),
    Slider(PARAM_MATERIAL_OPACITY, "Material Opacity", 32, 0, F(100), 0, F(100), F(100), 1),
    Expected{PARAM_SHADING_GROUP_END, "", 30, PF_Param_GROUP_END},
};

// Compares the fields common to the kinds first, then the union member that belongs to the
// expected kind. Most checks are EXPECT, so one run reports several differences of a parameter at
// once.
void ExpectDefinition(const Expected& e, const PF_ParamDef& d) {
  // Adds the index and name to failure messages, which would otherwise show just the two values.
  SCOPED_TRACE("parameter " + std::to_string(e.index) + " " + e.name);
  EXPECT_STREQ(d.name, e.name);
  EXPECT_EQ(d.id, e.disk_id);
  EXPECT_EQ(d.param_type, e.kind);
  EXPECT_EQ(d.flags, e.flags);
  EXPECT_EQ(d.ui_flags, e.ui_flags);
  PF_ParamDefUnion zero;
  std::memset(&zero, 0, sizeof zero);
  // Chosen by the expected kind, not the registered one; a wrong kind has already been reported
  // above.
  switch (e.kind) {
    case PF_Param_FIX_SLIDER:
      // The current value must equal the default, since a newly applied effect starts from it.
      EXPECT_EQ(d.u.fd.value, e.dephault);
      EXPECT_EQ(d.u.fd.dephault, e.dephault);
      EXPECT_EQ(d.u.fd.valid_min, e.valid_min);
      EXPECT_EQ(d.u.fd.valid_max, e.valid_max);
      EXPECT_EQ(d.u.fd.slider_min, e.slider_min);
      EXPECT_EQ(d.u.fd.slider_max, e.slider_max);
      EXPECT_EQ(d.u.fd.precision, e.precision);
      EXPECT_EQ(d.u.fd.display_flags, e.display_flags);
      break;
    case PF_Param_ANGLE:
      EXPECT_EQ(d.u.ad.value, e.dephault);
      EXPECT_EQ(d.u.ad.dephault, e.dephault);
      break;
    case PF_Param_POINT:
      EXPECT_EQ(d.u.td.x_value, e.dephault);
      EXPECT_EQ(d.u.td.x_dephault, e.dephault);
      EXPECT_EQ(d.u.td.y_value, e.y_dephault);
      EXPECT_EQ(d.u.td.y_dephault, e.y_dephault);
      EXPECT_FALSE(d.u.td.restrict_bounds);
      break;
    case PF_Param_POPUP:
      EXPECT_EQ(d.u.pd.value, e.dephault);
      EXPECT_EQ(d.u.pd.dephault, e.dephault);
      EXPECT_EQ(d.u.pd.num_choices, e.num_choices);
      // A failed ASSERT leaves this function only, so the caller's loop still goes on to the next
      // parameter.
      ASSERT_NE(d.u.pd.namesptr, nullptr);
      EXPECT_STREQ(d.u.pd.namesptr, e.choices);
      break;
    case PF_Param_COLOR:
      // The table has a single colour parameter, so opaque white is expected here directly and has
      // no field in Expected.
      for (const PF_Pixel& p : {d.u.cd.value, d.u.cd.dephault}) {
        EXPECT_EQ(p.alpha, 255);
        EXPECT_EQ(p.red, 255);
        EXPECT_EQ(p.green, 255);
        EXPECT_EQ(p.blue, 255);
      }
      break;
    default:  // groups carry nothing but name and id
      EXPECT_EQ(std::memcmp(&d.u, &zero, sizeof zero), 0);
  }
}

TEST(ParamSetTest, RegistersThe32DefinitionsInIndexOrder) {
  FakeHost host;
  // An impossible count, so that the check for 33 proves the value was written.
  host.out_data.num_params = -5;
  EXPECT_EQ(SetUpParams(&host.in_data, &host.out_data), PF_Err_NONE);
  EXPECT_EQ(host.out_data.num_params, 33);
  // Has to stop the test on a mismatch, because the loop below indexes both lists together.
  ASSERT_EQ(host.added.size(), std::size(kExpected));
  for (std::size_t i = 0; i < std::size(kExpected); ++i) {
    // Checks this table's own order too; otherwise a swapped row would be reported as a wrong
    // definition.
    EXPECT_EQ(kExpected[i].index, static_cast<int>(i) + 1);
    ExpectDefinition(kExpected[i], host.added[i]);
  }
}

// Checks the count against the text itself, independently of the numbers in kExpected.
TEST(ParamSetTest, PopupChoiceCountsMatchTheirEntries) {
  FakeHost host;
  SetUpParams(&host.in_data, &host.out_data);
  for (const PF_ParamDef& d : host.added) {
    if (d.param_type != PF_Param_POPUP) continue;
    const std::string names = d.u.pd.namesptr;
    // Entries are one more than the bars: "Distant Light|Point Light" has one bar and two entries.
    // The Animation text has 13 bars and 14 entries, its two "(-" separators included.
    const auto entries = 1 + std::count(names.begin(), names.end(), '|');
    EXPECT_EQ(entries, d.u.pd.num_choices) << d.name;
  }
}

// Fails the first, a middle and the last call, so stopping early and stopping at the very end are
// both covered.
TEST(ParamSetTest, StopsAtTheFirstFailingAddParamWithoutWritingTheCount) {
  for (const int failing : {1, 17, 32}) {
    FakeHost host;
    host.fail_add_param_at = failing;
    host.add_param_error = PF_Err_OUT_OF_MEMORY;
    host.out_data.num_params = -5;
    EXPECT_EQ(SetUpParams(&host.in_data, &host.out_data), PF_Err_OUT_OF_MEMORY) << failing;
    // The fake host also records the call it refuses, so a failure at 17 leaves 17 entries; an
    // 18th would mean that the loop went on.
    EXPECT_EQ(host.added.size(), static_cast<std::size_t>(failing));
    EXPECT_EQ(host.out_data.num_params, -5) << failing;
  }
}

}  // namespace
}  // namespace orbulet
