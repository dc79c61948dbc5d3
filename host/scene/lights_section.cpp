/*
 * Turns the entries of a light list into composition layers, one ReadLight call per entry.
 * ReadLight checks the key names, then copies just the keys that are present, so an absent key
 * leaves the value a new CompositionLayer starts with. Malformed entries throw through the field's
 * Refuse, while colours and cone values out of range are clamped and noted in `warnings`. Lights
 * are appended as they are read, so those before a bad entry are already in the composition when
 * it throws.
 */
#include "host/scene/lights_section.h"

#include <algorithm>
#include <cstdio>

#include "host/scene/scene_values.h"

namespace host {
namespace {

struct LightTypeName {
  const char* name;
  AEGP_LightType type;
};
// ReadLightType takes both its matches and the list in its message from this table; the message
// for a missing type in ReadLight spells the names out and must be kept in step.
constexpr LightTypeName kLightTypes[] = {{"parallel", AEGP_LightType_PARALLEL},
                                         {"spot", AEGP_LightType_SPOT},
                                         {"point", AEGP_LightType_POINT},
                                         {"ambient", AEGP_LightType_AMBIENT}};

AEGP_LightType ReadLightType(const JsonField& field) {
  const std::string& name = field.String();
  std::vector<std::string> names;
  for (const LightTypeName& entry : kLightTypes) {
    if (name == entry.name) return entry.type;
    // The list is complete only when no entry matched, which is exactly when the refusal below
    // needs it.
    names.emplace_back(entry.name);
  }
  field.Refuse(ShownValue(field.value()) + " is not a light type; the types are " + QuotedList(names));
}

Vec3 ReadVec3(const JsonField& field, const char* what) {
  const std::vector<double> xyz = field.Numbers(3, what);
  return {xyz[0], xyz[1], xyz[2]};
}

// A host keeps these light values within their ranges.
double ClampedNumber(const JsonField& field, double low, double high, std::vector<std::string>& warnings) {
  const double value = field.Number();
  // A cone_angle of 200 with limits 0 and 180 returns 180 and warns "200 lies outside 0 to 180;
  // clamped to 180". A value equal to a limit passes without a warning.
  const double clamped = std::clamp(value, low, high);
  if (clamped != value) {
    char range[128];  // the text and three %g of at most 13 characters each
    std::snprintf(range, sizeof range, " lies outside %g to %g; clamped to %g", low, high, clamped);
    warnings.push_back(field.key() + ": " + ShownValue(field.value()) + range);
  }
  return clamped;
}

}  // namespace

CompositionLayer ReadLight(const JsonField& field, std::vector<std::string>& warnings) {
  // Checked first so that a misspelt key is refused rather than silently leaving a default in
  // place. This also refuses an entry that is not an object.
  field.AllowOnly({"type", "position", "point_of_interest", "orientation", "intensity", "color",
                   "cone_angle", "cone_feather", "active", "parent", "name"});
  const nlohmann::json& object = field.Object();
  const auto has = [&](const char* key) { return object.contains(key); };
  if (!has("type")) {
    field.Refuse("a light needs a \"type\": \"parallel\", \"spot\", \"point\" or \"ambient\"");
  }
  CompositionLayer light;
  light.object_type = AEGP_ObjectType_LIGHT;
  light.light_type = ReadLightType(field.Member("type"));
  if (has("position")) {
    light.position = ReadVec3(field.Member("position"), "a position [x, y, z]");
  }
  // Both keys say where the light aims, so neither could win; the pair is refused before either is
  // read.
  if (has("point_of_interest") && has("orientation")) {
    field.Refuse("give either \"point_of_interest\" or \"orientation\", not both");
  }
  if (has("point_of_interest")) {
    light.point_of_interest =
        ReadVec3(field.Member("point_of_interest"), "a point of interest [x, y, z]");
  }
  if (has("orientation")) {
    light.orientation_degrees = ReadVec3(field.Member("orientation"), "an orientation [x, y, z] in degrees");
  }
  if (has("intensity")) {
    // Taken without limits, since a negative intensity is a valid light that darkens.
    light.intensity_percent = field.Member("intensity").Number();
  }
  if (has("color")) {
    const JsonField color_field = field.Member("color");
    const AEGP_ColorVal color = ReadColor(color_field);
    // The test must see the colour as read; after Clamped there would be nothing left to warn
    // about.
    if (!ColorInRange(color)) {
      warnings.push_back(color_field.key() + ": a channel lies outside 0 to 255; clamped");
    }
    light.color = Clamped(color);
  }
  if (has("cone_angle")) {
    light.cone_angle_degrees = ClampedNumber(field.Member("cone_angle"), 0.0, 180.0, warnings);
  }
  if (has("cone_feather")) {
    light.cone_feather_percent = ClampedNumber(field.Member("cone_feather"), 0.0, 100.0, warnings);
  }
  if (has("active")) {
    const JsonField active = field.Member("active");
    const std::vector<double> range = active.Numbers(2, "an active range [start, end] in seconds");
    // Equal times are accepted: [2, 2] passes, [2, 1] is refused.
    if (range[1] < range[0]) {
      active.Refuse("the end comes before the start");
    }
    light.active_start_seconds = range[0];
    light.active_end_seconds = range[1];
  }
  if (has("parent")) {
    const JsonField parent = field.Member("parent");
    // An empty parent object is accepted and leaves the parent scale as it was.
    parent.AllowOnly({"scale"});
    if (parent.Object().contains("scale")) {
      light.parent_scale_percent = ReadVec3(parent.Member("scale"), "a scale [x, y, z] in percent");
    }
  }
  if (has("name")) {
    field.Member("name").String();  // only checked: a name is for the reader
  }
  return light;
}

void ReadLights(const JsonField& lights, Composition& composition,
                std::vector<std::string>& warnings) {
  // Called for its check alone: size() below would also count the members of an object.
  lights.Array();
  for (std::size_t i = 0; i < lights.value().size(); ++i) {
    composition.AddLayer(ReadLight(lights.Element(i), warnings));
  }
}

}  // namespace host
