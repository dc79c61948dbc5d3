/*
 * Runs the same section readers as ParseScene, but wraps each small step so that a refusal becomes
 * a list entry and checking goes on. Objects are split into one-member objects and lights are read
 * by index, which gives each entry its own chance to fail. CheckSceneFile adds the file reading
 * and the edits around this, and afterwards rewrites the messages to start with the edit or the
 * path. A file that cannot be read, or an edit that cannot be applied, ends the check at once.
 */
#include "host/scene/scene_check.h"

#include "host/core/composition/composition.h"
#include "host/scene/input_section.h"
#include "host/scene/json_field.h"
#include "host/scene/lights_section.h"
#include "host/scene/particle_estimate.h"
#include "host/scene/render_section.h"
#include "host/scene/scene.h"

namespace host {
namespace {

using nlohmann::json;

// Runs one reading step, turning its refusal into a problem.
template <typename Step>
void Collect(std::vector<std::string>& problems, Step step) {
  // Only SceneError becomes a problem; other exceptions pass through to the caller.
  try {
    step();
  } catch (const SceneError& error) {
    problems.emplace_back(error.what());
  }
}

// The object's members one at a time, each in an object of its own that
// keeps the section's key, so that each member's refusal is its own.
template <typename Read>
void EachMember(const json& section, const std::string& key, std::vector<std::string>& problems,
                Read read) {
  for (const auto& [name, value] : section.items()) {
    // The nested braces make an object, not an array: {"depth": 16, "quality": "best"} is read as
    // {"depth": 16} and then {"quality": "best"}, so a bad quality does not hide the depth. The
    // object lasts for one iteration, so the reader must copy out what it keeps.
    const json single = {{name, value}};
    Collect(problems, [&] { read(JsonField(single, key)); });
  }
}

}  // namespace

SceneReport CheckSceneDocument(const json& document, const std::filesystem::path& base_dir,
                               const ParamDefinitions& definitions) {
  SceneReport report;
  std::vector<std::string>& problems = report.problems;
  if (!document.is_object()) {
    problems.push_back("a scene is a JSON object, got " + KindName(document));
    return report;
  }
  const JsonField root(document, "");
  EachMember(document, "", problems, [](const JsonField& member) { member.AllowOnly(kSceneKeys); });
  if (document.contains("description")) {
    Collect(problems, [&] { root.Member("description").String(); });
  }
  // Takes the whole root rather than one member, so the input layer gives at most one problem. The
  // layer itself is dropped.
  Collect(problems, [&] { ReadInputLayer(root, base_dir); });
  // If fps is refused, the assignment never happens and the render settings are checked with the
  // default rate.
  FrameRate rate;
  if (document.contains("fps")) {
    Collect(problems, [&] { rate = ReadFrameRate(root.Member("fps")); });
  }
  if (document.contains("render")) {
    const JsonField render = root.Member("render");
    // Tested first because items() would also walk an array, with indexes as names. Object() is
    // called here for its refusal.
    if (!render.IsObject()) {
      Collect(problems, [&] { render.Object(); });
    } else {
      EachMember(render.value(), render.key(), problems, [&](const JsonField& single) {
        ReadRenderSettings(single, rate, report.warnings);
      });
    }
  }
  std::vector<ParamSetting> params;
  if (document.contains("params")) {
    const JsonField section = root.Member("params");
    if (!section.IsObject()) {
      Collect(problems, [&] { section.Object(); });
    } else {
      EachMember(section.value(), section.key(), problems, [&](const JsonField& single) {
        // The settings are gathered across the single reads, since the particle estimate needs
        // Birth Rate and Longevity together. A refused parameter is missing from the list and
        // counts at its default.
        for (ParamSetting& setting : ReadParamSettings(single, definitions, report.warnings)) {
          params.push_back(std::move(setting));
        }
      });
    }
  }
  if (const std::optional<std::string> warning = ParticleCountWarning(params, definitions)) {
    report.warnings.push_back(*warning);
  }
  if (document.contains("lights")) {
    const JsonField lights = root.Member("lights");
    if (!lights.IsArray()) {
      Collect(problems, [&] { lights.Array(); });
    } else {
      for (std::size_t i = 0; i < lights.value().size(); ++i) {
        // ReadLight on one element, not ReadLights on the array, keeps a faulty light from hiding
        // those after it.
        Collect(problems, [&] { ReadLight(lights.Element(i), report.warnings); });
      }
    }
  }
  return report;
}

SceneReport CheckSceneFile(const std::filesystem::path& file, const ParamDefinitions& definitions,
                           const SceneEdits& edits) {
  SceneReport report;
  json document;
  try {
    document = ReadSceneFile(file);
  } catch (const SceneError& error) {
    report.problems.push_back(error.what());  // it names the file
    return report;
  }
  try {
    ApplySceneEdits(document, edits, definitions);
  } catch (const SceneEditError& error) {
    report.problems.push_back(error.what());  // it names the edit
    report.edit_problems = 1;
    return report;
  }
  // Replaces the whole report, with edit_problems back at 0 for the count below. Its messages
  // carry no path yet, so BlameEdit sees them bare, as in LoadScene.
  report = CheckSceneDocument(document, file.parent_path(), definitions);
  for (std::string& problem : report.problems) {
    if (std::optional<std::string> blamed = BlameEdit(edits, problem)) {
      problem = *blamed;
      ++report.edit_problems;
    } else {
      problem = file.string() + ": " + problem;
    }
  }
  for (std::string& warning : report.warnings) {
    // Rewritten like the problems but not counted, as edit_problems covers problems alone.
    const std::optional<std::string> blamed = BlameEdit(edits, warning);
    warning = blamed ? *blamed : file.string() + ": " + warning;
  }
  return report;
}

}  // namespace host
