/*
 * Turns a scene file into a Scene and puts it into a session. LoadScene parses the JSON and adds
 * the file name to errors, ParseScene checks the top-level keys and hands each section to its
 * reader, and ApplyScene sets the layer, the parameters and the composition. Section readers throw
 * on what they cannot use and collect milder complaints in scene.warnings.
 */
#include "standalone/scene/scene.h"

#include <fstream>

#include "standalone/scene/input_section.h"
#include "standalone/scene/json_field.h"
#include "standalone/scene/lights_section.h"
#include "standalone/scene/render_section.h"

namespace standalone {
namespace {

// A key set to null counts as present, so "params": null is refused by its reader rather than
// skipped.
std::optional<JsonField> OptionalMember(const JsonField& object, const char* name) {
  if (!object.Object().contains(name)) {
    return std::nullopt;
  }
  return object.Member(name);
}

}  // namespace

Scene ParseScene(const nlohmann::json& document, const std::filesystem::path& base_dir,
                 const ParamDefinitions& definitions) {
  const JsonField root(document, "");
  // Tested before AllowOnly, whose own refusal would have an empty key to show.
  if (!document.is_object()) {
    throw SceneError("a scene is a JSON object, got " + KindName(document));
  }
  root.AllowOnly(
      {"description", "width", "height", "fps", "input", "params", "render", "lights"});
  // Called for its type check alone; the text is not kept.
  if (const std::optional<JsonField> description = OptionalMember(root, "description")) {
    description->String();
  }
  Scene scene;
  std::shared_ptr<const LayerSequence> sequence;
  scene.layer = ReadInputLayer(root, base_dir, &sequence);
  if (scene.layer.depth() == Depth::kFloat) scene.layer_colorspace = "linear";
  scene.render =
      ReadRenderSettings(OptionalMember(root, "render"), ReadFrameRate(OptionalMember(root, "fps")),
                         scene.warnings);
  if (sequence) {
    // Both captures are copies: the shared pointer keeps the frames alive as long as the function,
    // and the rate must have been read by now.
    scene.layer_of_frame = [sequence, rate = scene.render.rate](int frame) {
      return sequence->Frame(frame, rate);
    };
  }
  if (const std::optional<JsonField> params = OptionalMember(root, "params")) {
    scene.params = ReadParamSettings(*params, definitions, scene.warnings);
  }
  if (const std::optional<JsonField> lights = OptionalMember(root, "lights")) {
    ReadLights(*lights, scene.composition, scene.warnings);
  }
  return scene;
}

Scene LoadScene(const std::filesystem::path& file, const ParamDefinitions& definitions) {
  std::ifstream stream(file);
  if (!stream) {
    throw SceneError(file.string() + ": cannot open the scene file");
  }
  try {
    const nlohmann::json document = nlohmann::json::parse(stream);
    // Inside the try so that section errors gain the file name too. Image paths start from the
    // scene file's folder.
    return ParseScene(document, file.parent_path(), definitions);
  } catch (const nlohmann::json::parse_error& error) {
    throw SceneError(file.string() + ": not valid JSON: " + error.what());
  } catch (const SceneError& error) {
    throw SceneError(file.string() + ": " + error.what());
  }
}

void ApplyScene(const Scene& scene, Session& session) {
  // A clone leaves the scene whole, so it can be applied again.
  session.SetInputLayer(scene.layer.Clone());
  const ParamDefinitions definitions = session.params().definitions();
  for (const ParamSetting& setting : scene.params) {
    ApplyParamSetting(session.params(), definitions, setting);
  }
  session.SetComposition(&scene.composition, 0);
}

}  // namespace standalone
