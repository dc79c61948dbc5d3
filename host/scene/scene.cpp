/*
 * Builds a Scene from a JSON file or document and hands it to a Session. LoadScene reads the file,
 * applies the edits to the document and only then lets ParseScene interpret it, so an edited value
 * passes the same checks as a written one. ParseScene runs the section readers in turn and stops
 * at the first refusal, while warnings gather in the scene. ApplyScene then gives a session the
 * layer, parameters and composition.
 */
#include "host/scene/scene.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "host/core/pixels/memory_reach.h"
#include "host/scene/input_section.h"
#include "host/scene/json_field.h"
#include "host/scene/lights_section.h"
#include "host/scene/particle_estimate.h"
#include "host/scene/render_section.h"
#include "host/scene/scene_document.h"

namespace host {
namespace {

// A key that is present with the value null is not absent: it goes on to its reader like any other
// value.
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
  if (!document.is_object()) {
    throw SceneError("a scene is a JSON object, got " + KindName(document));
  }
  root.AllowOnly(kSceneKeys);
  if (const std::optional<JsonField> description = OptionalMember(root, "description")) {
    // Read only for its type check; the text is not kept in the scene.
    description->String();
  }
  Scene scene;
  // Filled by ReadInputLayer when the input changes per frame; it stays null for a still layer,
  // which leaves layer_of_frame empty.
  std::shared_ptr<const LayerSequence> sequence;
  // Copy-on-write: the session that renders the scene takes a clone, which
  // then shares the layer's pages instead of holding a second copy.
  scene.layer =
      OwnedWorld::CopyOnWrite(ReadInputLayer(root, base_dir, &sequence, &scene.input_image));
  if (scene.layer.depth() == Depth::kFloat) scene.layer_colorspace = "linear";
  scene.render =
      ReadRenderSettings(OptionalMember(root, "render"), ReadFrameRate(OptionalMember(root, "fps")),
                         scene.warnings);
  if (sequence) {
    // Captures the sequence and the rate by value, not the scene, so the function stays valid when
    // the Scene is moved out of here. The render section must be read before this, as the rate
    // comes from it.
    scene.layer_of_frame = [sequence, rate = scene.render.rate](int frame) {
      return sequence->Frame(frame, rate);
    };
    scene.input_sequence = sequence;
  }
  if (const std::optional<JsonField> params = OptionalMember(root, "params")) {
    scene.params = ReadParamSettings(*params, definitions, scene.warnings);
  }
  // Runs even without a params section, because the defaults count in the estimate too.
  if (const std::optional<std::string> warning = ParticleCountWarning(scene.params, definitions)) {
    scene.warnings.push_back(*warning);
  }
  if (const std::optional<JsonField> lights = OptionalMember(root, "lights")) {
    ReadLights(*lights, scene.composition, scene.warnings);
  }
  return scene;
}

nlohmann::json ReadSceneFile(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    throw SceneError(file.string() + ": cannot open the scene file: no such file");
  }
  if (status.type() == std::filesystem::file_type::directory) {
    throw SceneError(file.string() + ": a directory, not a scene file");
  }
  // When the status could not be read, this test and the size test are skipped and opening the
  // file decides, which gives the system's reason.
  if (!error && status.type() != std::filesystem::file_type::regular) {
    throw SceneError(file.string() + ": not a regular file");
  }
  if (!error && std::filesystem::file_size(file, error) > kMaxSceneFileBytes) {
    throw SceneError(file.string() + ": larger than the " +
                     std::to_string(kMaxSceneFileBytes / (1024 * 1024)) +
                     " MiB a scene file may have");
  }
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    throw SceneError(file.string() + ": cannot open the scene file: " + std::strerror(errno));
  }
  const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  try {
    return ReadSceneDocument(text);
  } catch (const SceneError& refusal) {
    throw SceneError(file.string() + ": " + refusal.what());
  }
}

Scene LoadScene(const std::filesystem::path& file, const ParamDefinitions& definitions,
                const SceneEdits& edits) {
  // Both calls stay outside the try: ReadSceneFile has already put the path in its messages, and a
  // failed edit names itself, so neither should get the prefix added below.
  nlohmann::json document = ReadSceneFile(file);
  ApplySceneEdits(document, edits, definitions);
  Scene scene;
  try {
    scene = ParseScene(document, file.parent_path(), definitions);
  } catch (const SceneError& error) {
    // BlameEdit is given the bare message, before the path goes in front. A refusal it traces to
    // an edit is thrown as SceneEditError without the path.
    if (std::optional<std::string> blamed = BlameEdit(edits, error.what())) {
      throw SceneEditError(*blamed);
    }
    throw SceneError(file.string() + ": " + error.what());
  } catch (const MemoryShortError& error) {
    throw MemoryShortError(file.string() + ": " + error.what());
  }
  // Warnings not traced to an edit stay as they are, without the file's path.
  for (std::string& warning : scene.warnings) {
    if (std::optional<std::string> blamed = BlameEdit(edits, warning)) warning = *blamed;
  }
  return scene;
}

OwnedWorld LayerOfFrame(const Scene& scene, int frame) {
  // An empty function marks a still layer.
  return scene.layer_of_frame ? scene.layer_of_frame(frame) : scene.layer.Clone();
}

void ApplyScene(const Scene& scene, Session& session) {
  session.SetInputLayer(scene.layer.Clone());
  const ParamDefinitions definitions = session.params().definitions();
  for (const ParamSetting& setting : scene.params) {
    ApplyParamSetting(session.params(), definitions, setting);
  }
  session.SetComposition(&scene.composition, 0);
}

}  // namespace host
