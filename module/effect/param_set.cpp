/*
 * Describes the effect's parameters in a table built at compile time and hands them to the host
 * one after another. Small constexpr builders turn readable arguments into rows and fill the union
 * member for their kind, with groups leaving it zero. Two static_asserts hold the table to the
 * ParamIndex numbering before the program can be built. At set-up, SetUpParams walks the table
 * from top to bottom, copies a row into a cleared definition and appends it. Adding, removing or
 * moving a row therefore has to go together with the same change in ParamIndex.
 */
#include "module/effect/param_set.h"

#include <cstring>
#include <iterator>

#include "module/common/param_index.h"
#include "module/sim/animation_modes.h"

namespace orbulet {
namespace {

// Names exactly as the host shows them.
constexpr char kRadiusXName[] = "Radius X";
constexpr char kRadiusYName[] = "Radius Y";
constexpr char kProducerName[] = "Producer";
constexpr char kDirectionName[] = "Direction";
constexpr char kVelocityName[] = "Velocity";
constexpr char kBirthRateName[] = "Birth Rate";
constexpr char kLongevityName[] = "Longevity (sec)";
constexpr char kGravityName[] = "Gravity";
constexpr char kResistanceName[] = "Resistance";
constexpr char kExtraName[] = "Extra";
constexpr char kAnimationName[] = "Animation";
constexpr char kBlobInfluenceName[] = "Blob Influence";
constexpr char kInfluenceMapName[] = "Influence Map";
constexpr char kBlobBirthSizeName[] = "Blob Birth Size";
constexpr char kBlobDeathSizeName[] = "Blob Death Size";
constexpr char kLightGroupName[] = "Light";
constexpr char kLightUsingName[] = "Using";
constexpr char kLightIntensityName[] = "Light Intensity";
constexpr char kLightColorName[] = "Light Color";
constexpr char kLightTypeName[] = "Light Type";
constexpr char kLightHeightName[] = "Light Height";
constexpr char kLightPositionName[] = "Light Position";
constexpr char kLightDirectionName[] = "Light Direction";
constexpr char kShadingGroupName[] = "Shading";
constexpr char kAmbientName[] = "Ambient";
constexpr char kDiffuseName[] = "Diffuse";
constexpr char kSpecularName[] = "Specular";
constexpr char kRoughnessName[] = "Roughness";
constexpr char kMetalName[] = "Metal";
constexpr char kMaterialOpacityName[] = "Material Opacity";
// A group end has no name of its own.
constexpr char kGroupEndName[] = "";

// Popup entries; "(-" draws a separator line that still takes a choice
// number. The Animation popup's entries come from the animation mode table.
constexpr char kInfluenceMapChoices[] =
    "Blob out|Blob in|Blob in & out|Blob out sharp|Constant Blobs";
// Popup choices count from 1: the default of 1 is "Effect Light", and "AE Lights" is 2.
constexpr char kLightUsingChoices[] = "Effect Light|AE Lights";
constexpr char kLightTypeChoices[] = "Distant Light|Point Light";

// Converts a whole number to 16.16 fixed point: Fix(5) is 5 * 65536 = 327680. Whole numbers from
// -32768 to 32767 fit in 32 bits; the largest one used here is 3000. Fractions are passed as raw
// values instead, such as 0xC000 for 0.75.
constexpr PF_Fixed Fix(A_long whole) { return whole * PF_FIXED_ONE; }

// "Using" and "Light Type" decide which light controls are active, so the
// host must report their changes and they take no keyframes.
constexpr A_long kSupervisedFlags =
    PF_ParamFlag_CANNOT_TIME_VARY | PF_ParamFlag_SUPERVISE;

// One table row, in a form that can be constexpr. kind and the filled member of u must agree,
// because SetUpParams copies both without comparing them; building rows through the functions
// below keeps them in step.
struct ParamBlueprint {
  // Checked at compile time against the row's position; it is not sent to the host.
  ParamIndex index;
  const char* name;
  // Becomes def.id, the key of the stored value. It need not equal index, but two rows must not
  // share one.
  A_long disk_id;
  PF_ParamType kind;
  A_long flags;
  A_long ui_flags;
  PF_ParamDefUnion u;
};

// Builds a slider row. The valid range bounds the value itself, the slider range only what the
// slider covers: Radius X accepts up to 1024 while its slider ends at 100. Limits and default are
// 16.16 values, so whole numbers go through Fix; precision is the number of decimals shown.
constexpr ParamBlueprint FixedSlider(ParamIndex index, const char* name,
                                     A_long disk_id, PF_Fixed valid_min,
                                     PF_Fixed valid_max, PF_Fixed slider_min,
                                     PF_Fixed slider_max, PF_Fixed dephault,
                                     A_short precision, A_long flags = 0,
                                     A_short display_flags = 0) {
  ParamBlueprint p{index, name, disk_id, PF_Param_FIX_SLIDER, flags, 0, {}};
  // Filled by position: the default goes first as the current value and again after the slider
  // limits. A swapped pair of limits would still compile, since they share one type.
  p.u.fd = {dephault,   valid_min, valid_max, slider_min,
            slider_max, dephault,  precision, display_flags};
  return p;
}

// Builds an angle row with the default in 16.16 degrees. Direction starts at Fix(360), which is
// stored as a full turn and not reduced to 0.
constexpr ParamBlueprint Angle(ParamIndex index, const char* name,
                               A_long disk_id, PF_Fixed dephault,
                               A_long flags = 0) {
  ParamBlueprint p{index, name, disk_id, PF_Param_ANGLE, flags, 0, {}};
  p.u.ad = {dephault, dephault};
  return p;
}

// Point defaults are in percent of the layer's width and height.
constexpr ParamBlueprint Point(ParamIndex index, const char* name,
                               A_long disk_id, A_long x_percent,
                               A_long y_percent, A_long ui_flags = 0) {
  ParamBlueprint p{index, name, disk_id, PF_Param_POINT, 0, ui_flags, {}};
  // Current values come first, then the defaults, then restrict_bounds, which stays off so that
  // the point may lie outside the layer.
  p.u.td = {Fix(x_percent), Fix(y_percent), Fix(x_percent), Fix(y_percent),
            false};
  return p;
}

// Builds a popup row. choices is one string with entries parted by bars, and num_choices has to
// count separator entries too. dephault is a choice number from 1, so the 3 of Influence Map
// selects "Blob in & out".
constexpr ParamBlueprint Popup(ParamIndex index, const char* name,
                               A_long disk_id, const char* choices,
                               A_short num_choices, A_short dephault,
                               A_long flags = 0) {
  ParamBlueprint p{index, name, disk_id, PF_Param_POPUP, flags, 0, {}};
  // Only the pointer to the text is kept, so choices needs static storage, as the constants above
  // have.
  p.u.pd = {dephault, num_choices, dephault, choices};
  return p;
}

// Builds a colour row without flags; the one pixel serves as both current value and default.
constexpr ParamBlueprint Color(ParamIndex index, const char* name,
                               A_long disk_id, PF_Pixel dephault) {
  ParamBlueprint p{index, name, disk_id, PF_Param_COLOR, 0, 0, {}};
  p.u.cd = {dephault, dephault};
  return p;
}

// Builds the start or the end of a group, chosen by kind. The rows between a start and its end
// form the group, so moving a row across one of them changes where its control appears. An end
// takes an index and a disk id of its own.
constexpr ParamBlueprint Group(ParamIndex index, const char* name,
                               A_long disk_id, PF_ParamType kind) {
  return {index, name, disk_id, kind, 0, 0, {}};
}

// Sliders that accept typed values far outside their slider (down to -1024)
// let users push a motion beyond what the slider suggests.
constexpr ParamBlueprint kParams[] = {
    FixedSlider(PARAM_RADIUS_X, kRadiusXName, 1, 0, Fix(1024), 0, Fix(100),
                Fix(5), 1),
    FixedSlider(PARAM_RADIUS_Y, kRadiusYName, 2, 0, Fix(1024), 0, Fix(100),
                Fix(5), 1),
    Point(PARAM_PRODUCER, kProducerName, 3, 50, 50),
    Angle(PARAM_DIRECTION, kDirectionName, 4, Fix(360)),
    FixedSlider(PARAM_VELOCITY, kVelocityName, 5, Fix(-1024), Fix(1024), 0,
                Fix(5), Fix(1), 1),
    FixedSlider(PARAM_BIRTH_RATE, kBirthRateName, 6, 0, Fix(1024), 0, Fix(5),
                Fix(1), 1),
    // The particle history is re-simulated over the lifetime at the current
    // time, so the lifetime itself must not change over time.
    FixedSlider(PARAM_LONGEVITY, kLongevityName, 7, 0, Fix(3000), 0, Fix(6),
                Fix(2), 1, PF_ParamFlag_CANNOT_TIME_VARY),
    FixedSlider(PARAM_GRAVITY, kGravityName, 8, Fix(-1024), Fix(1024), Fix(-2),
                Fix(2), Fix(1), 1),
    FixedSlider(PARAM_RESISTANCE, kResistanceName, 9, Fix(-1024), Fix(1024), 0,
                Fix(1), 0, 2),
    FixedSlider(PARAM_EXTRA, kExtraName, 10, Fix(-1024), Fix(1024), 0, Fix(2),
                Fix(1), 1),
    Popup(PARAM_ANIMATION, kAnimationName, 11, kAnimationPopupText.data(),
          kAnimationModeCount, 1),
    FixedSlider(PARAM_BLOB_INFLUENCE, kBlobInfluenceName, 12, 0, Fix(1), 0,
                Fix(1), Fix(1), 1, 0, PF_ValueDisplayFlag_PERCENT),
    Popup(PARAM_INFLUENCE_MAP, kInfluenceMapName, 13, kInfluenceMapChoices, 5,
          3),
    // 0x2666 shows as 0.15 at two decimals.
    FixedSlider(PARAM_BLOB_BIRTH_SIZE, kBlobBirthSizeName, 14, 0, Fix(1024), 0,
                Fix(2), 0x2666, 2),
    FixedSlider(PARAM_BLOB_DEATH_SIZE, kBlobDeathSizeName, 15, 0, Fix(1024), 0,
                Fix(2), 0xC000, 2),
    Group(PARAM_LIGHT_GROUP, kLightGroupName, 16, PF_Param_GROUP_START),
    // Disk ids are the stored format and do not follow the index: "Using"
    // is stored under 31 and "Material Opacity" under 32.
    Popup(PARAM_LIGHT_USING, kLightUsingName, 31, kLightUsingChoices, 2, 1,
          kSupervisedFlags),
    FixedSlider(PARAM_LIGHT_INTENSITY, kLightIntensityName, 17, 0, Fix(1000),
                0, Fix(150), Fix(100), 1, PF_ParamFlag_COLLAPSE_TWIRLY),
    Color(PARAM_LIGHT_COLOR, kLightColorName, 18, {255, 255, 255, 255}),
    Popup(PARAM_LIGHT_TYPE, kLightTypeName, 19, kLightTypeChoices, 2, 1,
          kSupervisedFlags),
    FixedSlider(PARAM_LIGHT_HEIGHT, kLightHeightName, 20, Fix(-100), Fix(100),
                0, Fix(100), Fix(65), 1, PF_ParamFlag_COLLAPSE_TWIRLY),
    // Greyed from the start: the default light is distant and has no position.
    Point(PARAM_LIGHT_POSITION, kLightPositionName, 21, 25, 25,
          PF_PUI_DISABLED),
    Angle(PARAM_LIGHT_DIRECTION, kLightDirectionName, 22, Fix(-45),
          PF_ParamFlag_COLLAPSE_TWIRLY),
    Group(PARAM_LIGHT_GROUP_END, kGroupEndName, 23, PF_Param_GROUP_END),
    Group(PARAM_SHADING_GROUP, kShadingGroupName, 24, PF_Param_GROUP_START),
    FixedSlider(PARAM_AMBIENT, kAmbientName, 25, 0, Fix(200), 0, Fix(100),
                Fix(100), 1),
    FixedSlider(PARAM_DIFFUSE, kDiffuseName, 26, 0, Fix(100), 0, Fix(100),
                Fix(25), 1),
    FixedSlider(PARAM_SPECULAR, kSpecularName, 27, 0, Fix(100), 0, Fix(100),
                Fix(100), 1),
    // Raw 16.16 limits: 0x41 (about 0.001) to 0.5, slider to 0.25; 0x666
    // shows as 0.025 at three decimals.
    FixedSlider(PARAM_ROUGHNESS, kRoughnessName, 28, 0x41, 0x8000, 0x41,
                0x4000, 0x666, 3),
    FixedSlider(PARAM_METAL, kMetalName, 29, 0, Fix(100), 0, Fix(100),
                Fix(100), 1),
    FixedSlider(PARAM_MATERIAL_OPACITY, kMaterialOpacityName, 32, 0, Fix(100),
                0, Fix(100), Fix(100), 1),
    Group(PARAM_SHADING_GROUP_END, kGroupEndName, 30, PF_Param_GROUP_END),
};

// A missing row would shift the parameters after it and make num_params disagree with what was
// added. With PARAM_COUNT at 33 the table needs 32 rows.
static_assert(std::size(kParams) == PARAM_COUNT - 1,
              "every parameter but the host's own input layer");

// Compares each row's index with its position plus one, because index 0 belongs to the input
// layer. The "Using" row, at position 16, must carry index 17, although its disk id is 31.
constexpr bool InIndexOrder() {
  for (std::size_t i = 0; i < std::size(kParams); ++i) {
    if (kParams[i].index != static_cast<int>(i) + 1) return false;
  }
  return true;
}
static_assert(InIndexOrder(), "add_param appends, so order is the index");

}  // namespace

// Turns the rows into host definitions in table order. A failed call ends the loop, and rows
// appended before it are not taken back here.
PF_Err SetUpParams(PF_InData* in_data, PF_OutData* out_data) {
  for (const ParamBlueprint& blueprint : kParams) {
    PF_ParamDef def;
    // Clears the fields that no blueprint sets and leaves def.name an empty string.
    std::memset(&def, 0, sizeof def);
    // Group ends are the nameless rows; without the copy they keep the cleared name, which already
    // reads as empty.
    if (blueprint.name[0] != '\0') {
      in_data->utils->ansi.strcpy(def.name, blueprint.name);
    }
    def.param_type = blueprint.kind;
    // Copies the whole union, so no switch over the kind is needed.
    def.u = blueprint.u;
    def.flags = blueprint.flags;
    def.ui_flags = blueprint.ui_flags;
    // The stored id goes in here; the parameter's index follows from the order of the calls
    // instead.
    def.id = blueprint.disk_id;
    const PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def);
    if (err != PF_Err_NONE) return err;
  }
  // Counts the input layer as well, hence one more than the rows added, and is written after the
  // last row has been accepted.
  out_data->num_params = PARAM_COUNT;
  return PF_Err_NONE;
}

}  // namespace orbulet
