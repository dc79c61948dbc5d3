/*
 * Rewrites a parsed scene document according to the command line's edits, and later traces a
 * reader's message back to the edit that caused it. Both directions find an edit's place through
 * SetTarget, so a change to the naming rules there holds for applying and for blaming alike.
 * Malformed edits throw while being applied; values of the wrong kind are written as they are and
 * left to the scene's reader.
 */
#include "host/scene/scene_edits.h"

#include <charconv>
#include <utility>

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
  // Whatever the document reader refuses becomes text, not only plain words: "1e400" overflows a
  // double and so turns into the string "1e400", and an empty value turns into an empty string.
  try {
    return ReadSceneDocument(text);
  } catch (const SceneError&) {
    return json(std::string(text));
  }
}

json& ObjectMember(json& document, const char* name, const std::string& option) {
  json& member = document[name];
  // Indexing a missing key has just inserted null, so an absent member and an explicit null both
  // become an empty object here.
  if (member.is_null()) {
    member = json::object();
  }
  if (!member.is_object()) {
    throw SceneEditError(option + ": the scene's \"" + name + "\" is " + KindName(member) +
                     ", not an object");
  }
  return member;
}

std::string SetOption(const std::string& set) { return "--set " + ShownValue(json(set)); }

// Where a --set NAME=VALUE puts its value: the object ("" for the top
// level) and the member's name.
std::pair<const char*, std::string> SetTarget(const std::string& name) {
  // "render.depth" gives {"render", "depth"}, "fps" gives {"", "fps"} and "Birth Rate" gives
  // {"params", "Birth Rate"}. Top-level keys win over parameters, so a parameter that shares such
  // a name is reached only with the prefix, as in "params.width".
  if (name.starts_with(kRenderPrefix)) return {"render", name.substr(kRenderPrefix.size())};
  for (const char* key : kTopLevelKeys) {
    if (name == key) return {"", name};
  }
  return {"params", name.starts_with(kParamsPrefix) ? name.substr(kParamsPrefix.size()) : name};
}

void ApplySet(json& document, const std::string& set) {
  const std::string option = SetOption(set);
  // The first '=' splits the edit, so a value may contain further ones but a name may not.
  const std::size_t equals = set.find('=');
  if (equals == std::string::npos || equals == 0) {
    throw SceneEditError(option + ": expected NAME=VALUE, e.g. \"Birth Rate=3\" or render.depth=16");
  }
  const json value = EditValue(std::string_view(set).substr(equals + 1));
  const auto [object, member] = SetTarget(set.substr(0, equals));
  json& target = *object == '\0' ? document : ObjectMember(document, object, option);
  // The old value is replaced whole, keyframes included.
  target[member] = value;
}

// "1920x1080" or "1920×1080", each side within the layer limit.
std::pair<long long, long long> ParseSize(const std::string& text) {
  const std::string option = "--size " + ShownValue(json(text));
  // The multiplication sign takes more than one byte in UTF-8, so the height starts after the
  // separator's byte length, not one past its position.
  std::size_t separator_length = 1;
  std::size_t separator = text.find('x');
  if (separator == std::string::npos) {
    separator = text.find("\u00d7");
    separator_length = std::string_view("\u00d7").size();
  }
  const auto side = [&](std::string_view part) {
    long long value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars stops at the first character that is no digit, so the end check refuses "1080px"
    // and the second 'x' of "1920x1080x2". Overflow arrives as an error code.
    if (part.empty() || error != std::errc() || end != part.data() + part.size() || value < 1 ||
        value > kMaxLayerSide) {
      throw SceneEditError(option + ": expected WIDTHxHEIGHT, each a whole number of pixels from 1 to " +
                       std::to_string(kMaxLayerSide) + ", e.g. 1920x1080");
    }
    return value;
  };
  // An empty side always throws, which gives the usual message and keeps npos out of the
  // arithmetic below.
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
    // A plain point [x, y] starts with a number, while keyframes [[seconds, [x, y]], ...] start
    // with an array. Only key[1] is scaled below; the time in key[0] stays.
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
  // An input image, sequence or video, named alone or as {"file": NAME, ...}.
  const json input = document.contains("input") ? document["input"] : json();
  // For {"color": ...} this is the whole object, which is not a string, so a solid layer passes
  // the check.
  const json file = input.is_object() && input.contains("file") ? input["file"] : input;
  if (file.is_string()) {
    throw SceneEditError(option + ": the layer is the image " + ShownValue(file) +
                         ", whose size it keeps; --size is for solid and transparent layers");
  }
  const json& old_width = document.contains("width") ? document["width"] : json();
  const json& old_height = document.contains("height") ? document["height"] : json();
  // Without a positive old size there is no ratio to scale by, and a zero would be divided by.
  // From 100x50 to 200x100 the factors are 2 and 2, so [10, 20] becomes [20, 40].
  if (old_width.is_number() && old_height.is_number() && old_width.get<double>() > 0 &&
      old_height.get<double>() > 0) {
    ScalePoints(document, static_cast<double>(width) / old_width.get<double>(),
                static_cast<double>(height) / old_height.get<double>(), definitions);
  }
  document["width"] = width;
  document["height"] = height;
}

}  // namespace

std::optional<std::string> BlameEdit(const SceneEdits& edits, const std::string& message) {
  // The character after the key must end it or lead into it: with "input" set, "input.outside:
  // ..." matches, while a longer name that merely begins with "input" does not. The size test
  // comes first so that the index stays inside the message.
  const auto about = [&message](const std::string& key) {
    return message.starts_with(key) && message.size() > key.size() &&
           std::string_view(":.[").find(message[key.size()]) != std::string_view::npos;
  };
  for (auto set = edits.sets.rbegin(); set != edits.sets.rend(); ++set) {
    const std::size_t equals = set->find('=');
    if (equals == std::string::npos || equals == 0) continue;
    const auto [object, member] = SetTarget(set->substr(0, equals));
    // A member the object may not hold is refused at the object's key.
    const std::string unknown = std::string(object) + ": unknown key " + ShownValue(json(member));
    if (about(MemberKey(object, member)) || (*object != '\0' && message.starts_with(unknown))) {
      return SetOption(*set) + ": " + message;
    }
  }
  // Checked after the sets because they are applied after --size: where both give the width, the
  // value in the document came from --set.
  if (edits.size && (about("width") || about("height"))) {
    return "--size " + ShownValue(json(*edits.size)) + ": " + message;
  }
  return std::nullopt;
}

void ApplySceneEdits(json& document, const SceneEdits& edits, const ParamDefinitions& definitions) {
  if (!document.is_object()) {
    return;  // the reader refuses it
  }
  // The size goes first so that only the file's points are scaled. With --size 200x100 and --set
  // "Producer=[100,50]" the point stays at 100, 50, in pixels of the new layer.
  if (edits.size) {
    ApplySize(document, *edits.size, definitions);
  }
  for (const std::string& set : edits.sets) {
    ApplySet(document, set);
  }
}

}  // namespace host
