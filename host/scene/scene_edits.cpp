#include "host/scene/scene_edits.h"

#include <charconv>

#include "host/scene/json_field.h"
#include "host/scene/layer_size.h"
#include "host/scene/scene_document.h"
#include "host/scene/scene_error.h"

namespace host {
namespace {

using nlohmann::json;

constexpr std::string_view kRenderPrefix = "render.";
constexpr std::string_view kParamsPrefix = "params.";
constexpr const char* kTopLevelKeys[] = {"description", "width", "height", "fps", "input"};

// "Animation=Vortex" reads as the string "Vortex", "3" as a number.
json EditValue(std::string_view text) {
  try {
    return ReadSceneDocument(text);
  } catch (const SceneError&) {
    return json(std::string(text));
  }
}

json& ObjectMember(json& document, const char* name, const std::string& option) {
  json& member = document[name];
  if (member.is_null()) {
    member = json::object();
  }
  if (!member.is_object()) {
    throw SceneError(option + ": the scene's \"" + name + "\" is " + KindName(member) +
                     ", not an object");
  }
  return member;
}

void ApplySet(json& document, const std::string& set) {
  const std::string option = "--set " + ShownValue(json(set));
  const std::size_t equals = set.find('=');
  if (equals == std::string::npos || equals == 0) {
    throw SceneError(option + ": expected NAME=VALUE, e.g. \"Birth Rate=3\" or render.depth=16");
  }
  const std::string name = set.substr(0, equals);
  const json value = EditValue(std::string_view(set).substr(equals + 1));
  if (name.starts_with(kRenderPrefix)) {
    ObjectMember(document, "render", option)[name.substr(kRenderPrefix.size())] = value;
    return;
  }
  for (const char* key : kTopLevelKeys) {
    if (name == key) {
      document[name] = value;
      return;
    }
  }
  const std::string param = name.starts_with(kParamsPrefix) ? name.substr(kParamsPrefix.size()) : name;
  ObjectMember(document, "params", option)[param] = value;
}

// "1920x1080" or "1920×1080", each side within the layer limit.
std::pair<long long, long long> ParseSize(const std::string& text) {
  const std::string option = "--size " + ShownValue(json(text));
  std::size_t separator_length = 1;
  std::size_t separator = text.find('x');
  if (separator == std::string::npos) {
    separator = text.find("\u00d7");
    separator_length = std::string_view("\u00d7").size();
  }
  const auto side = [&](std::string_view part) {
    long long value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || end != part.data() + part.size() || value < 1 ||
        value > kMaxLayerSide) {
      throw SceneError(option + ": expected WIDTHxHEIGHT, each a whole number of pixels from 1 to " +
                       std::to_string(kMaxLayerSide) + ", e.g. 1920x1080");
    }
    return value;
  };
  if (separator == std::string::npos) {
    side("");
  }
  return {side(std::string_view(text).substr(0, separator)),
          side(std::string_view(text).substr(separator + separator_length))};
}

void ScalePoint(json& point, double sx, double sy) {
  if (point.is_array() && point.size() == 2 && point[0].is_number() && point[1].is_number()) {
    point[0] = point[0].get<double>() * sx;
    point[1] = point[1].get<double>() * sy;
  }
}

// Points are in layer pixels, so a layer made larger keeps them where they
// were in the picture. Malformed values are left for the reader to refuse.
void ScalePoints(json& document, double sx, double sy, const ParamDefinitions& definitions) {
  if (!document.contains("params") || !document["params"].is_object()) {
    return;
  }
  for (auto& [name, value] : document["params"].items()) {
    const std::optional<PF_ParamIndex> index = definitions.IndexOf(name);
    if (!index || definitions.at(*index).param_type != PF_Param_POINT) {
      continue;
    }
    const bool keyframes = value.is_array() && !value.empty() && value[0].is_array();
    if (!keyframes) {
      ScalePoint(value, sx, sy);
      continue;
    }
    for (json& key : value) {
      if (key.is_array() && key.size() == 2) {
        ScalePoint(key[1], sx, sy);
      }
    }
  }
}

void ApplySize(json& document, const std::string& text, const ParamDefinitions& definitions) {
  const std::string option = "--size " + ShownValue(json(text));
  const auto [width, height] = ParseSize(text);
  if (document.contains("input") && document["input"].is_string()) {
    throw SceneError(option + ": the layer is the image " + ShownValue(document["input"]) +
                     ", whose size it keeps; --size is for solid and transparent layers");
  }
  const json& old_width = document.contains("width") ? document["width"] : json();
  const json& old_height = document.contains("height") ? document["height"] : json();
  if (old_width.is_number() && old_height.is_number() && old_width.get<double>() > 0 &&
      old_height.get<double>() > 0) {
    ScalePoints(document, static_cast<double>(width) / old_width.get<double>(),
                static_cast<double>(height) / old_height.get<double>(), definitions);
  }
  document["width"] = width;
  document["height"] = height;
}

}  // namespace

void ApplySceneEdits(json& document, const SceneEdits& edits, const ParamDefinitions& definitions) {
  if (!document.is_object()) {
    return;  // the reader refuses it
  }
  if (edits.size) {
    ApplySize(document, *edits.size, definitions);
  }
  for (const std::string& set : edits.sets) {
    ApplySet(document, set);
  }
}

}  // namespace host
