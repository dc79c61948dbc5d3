/*
 * Turns the text of a flat scene into a FlatScene and hands its parts to the host core.
 * ReadFlatScene splits the file into Line objects, checks the format line, then runs through the
 * rest: a table of handlers deals with records of one line, and the loop itself with parameters,
 * whose keys follow on lines of their own. Line carries the file and number, so a failure at any
 * depth names its place. MakeComposition and ApplyParams later work from the finished FlatScene
 * alone.
 */
#include <charconv>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "host/flat_scene/flat_scene.h"

namespace flat_scene {
namespace {

namespace fs = std::filesystem;
using host::Depth;

// The words of one line and where it came from, for messages.
class Line {
 public:
  // Keeps a reference to the path, not a copy, so a Line must not outlive the path it was made
  // with. Words are split at any run of white space, which means a file name with a space in it
  // becomes two words.
  Line(const fs::path& file, int number, const std::string& text) : file_(file), number_(number) {
    std::istringstream stream(text);
    std::string word;
    while (stream >> word) words_.push_back(word);
  }

  // Needs a line that is not blank, since front() of an empty vector is undefined; ask blank()
  // first.
  const std::string& keyword() const { return words_.front(); }
  bool blank() const { return words_.empty(); }

  // The count leaves out the keyword. Handlers call this before reading values, so that a short
  // line gives a message with its place and not the std::out_of_range of Word, and extra words are
  // refused.
  void ExpectWords(std::size_t count) const {
    if (words_.size() != count + 1) {
      Fail("expected " + std::to_string(count) + " values after '" + keyword() + "'");
    }
  }
  const std::string& Word(std::size_t index) const { return words_.at(index + 1); }

  // The whole word must be used up and the value must fit T: "12x" fails, "1.5" fails for a whole
  // number, and 256 fails for an unsigned 8-bit type. from_chars ignores the locale, and for
  // floating types it also reads "inf" and "-inf".
  template <typename T>
  T Number(std::size_t index) const {
    const std::string& word = Word(index);
    T value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) {
      Fail("'" + word + "' is not a number of the expected kind");
    }
    return value;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw FlatSceneError(Where() + ": " + what);
  }
  std::string Where() const { return file_.string() + ":" + std::to_string(number_); }

 private:
  const fs::path& file_;
  int number_;
  std::vector<std::string> words_;
};

Depth DepthOfBits(const Line& line, int bits) {
  switch (bits) {
    case 8: return Depth::k8;
    case 16: return Depth::k16;
    case 32: return Depth::kFloat;
    default: line.Fail("depth " + std::to_string(bits) + ": expected 8, 16 or 32");
  }
}

host::OwnedWorld ReadLayerPixels(const Line& line, const fs::path& file, A_long width,
                                       A_long height, Depth depth) {
  // Checked before the world is made, and before the width is cast to an unsigned type, where a
  // negative one would become huge.
  if (width <= 0 || height <= 0) line.Fail("the layer needs a positive size");
  std::ifstream in(file, std::ios::binary);
  if (!in) line.Fail("cannot open the layer file " + file.string());
  host::OwnedWorld world = host::OwnedWorld::Make(width, height, depth);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * host::BytesPerPixel(depth);
  for (A_long y = 0; y < height; ++y) {
    // Rows in memory start rowbytes() apart, which may be more than the pixels need, while the
    // file has no padding. Reading row by row puts each at its own start.
    char* row = reinterpret_cast<char*>(world.world()->data) +
                static_cast<std::ptrdiff_t>(y) * world.rowbytes();
    if (!in.read(row, static_cast<std::streamsize>(row_bytes))) {
      line.Fail("the layer file " + file.string() + " is shorter than its size says");
    }
  }
  // One byte too many is an error as well, so a width, height or depth that does not fit the file
  // is caught in both directions.
  if (in.peek() != std::char_traits<char>::eof()) {
    line.Fail("the layer file " + file.string() + " is longer than its size says");
  }
  return world;
}

// The colour follows x and y with alpha first. The blank test stands before keyword(), which needs
// at least one word.
host::Keyframe ReadKey(const Line& line) {
  if (line.blank() || line.keyword() != "key") line.Fail("expected a 'key' line");
  line.ExpectWords(7);
  host::Keyframe key;
  key.seconds = line.Number<double>(0);
  key.value.x = line.Number<double>(1);
  key.value.y = line.Number<double>(2);
  key.value.color = {line.Number<float>(3), line.Number<float>(4), line.Number<float>(5),
                     line.Number<float>(6)};
  return key;
}

host::CompositionLayer ReadLight(const Line& line) {
  // The 24 values are 2 types, 3 for position, 1 flag, 3 for the point of interest, 3 for
  // orientation, 1 intensity, 4 for colour, 2 for the cone, 2 times and 3 for scale.
  line.ExpectWords(24);
  host::CompositionLayer layer;
  std::size_t i = 0;
  const auto next = [&] { return line.Number<double>(i++); };
  // Braces evaluate their elements from left to right, so the three calls read x, y and z in
  // order. Arguments in the parentheses of a call would have no such guarantee.
  const auto vec = [&] { return host::Vec3{next(), next(), next()}; };
  layer.object_type = line.Number<AEGP_ObjectType>(i++);
  layer.light_type = line.Number<AEGP_LightType>(i++);
  layer.position = vec();
  const bool has_poi = line.Number<int>(i++) != 0;
  // Read even when the flag is 0, because the three words are on the line all the same and the
  // index has to move past them.
  const host::Vec3 poi = vec();
  if (has_poi) layer.point_of_interest = poi;
  layer.orientation_degrees = vec();
  layer.intensity_percent = next();
  layer.color = {next(), next(), next(), next()};
  layer.cone_angle_degrees = next();
  layer.cone_feather_percent = next();
  layer.active_start_seconds = next();
  layer.active_end_seconds = next();
  layer.parent_scale_percent = vec();
  return layer;
}

}  // namespace

FlatScene ReadFlatScene(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw FlatSceneError("cannot open " + file.string());
  std::vector<Line> lines;
  std::string text;
  // Blank lines are dropped but still counted, so the numbers in messages match the file.
  for (int number = 1; std::getline(in, text); ++number) {
    Line line(file, number, text);
    if (!line.blank()) lines.push_back(std::move(line));
  }
  if (lines.empty() || lines.front().keyword() != "flat-scene") {
    throw FlatSceneError(file.string() + ": not a flat scene (no 'flat-scene' line)");
  }
  lines.front().ExpectWords(1);
  // Checked before any other record, as another version may give the same keywords other values.
  if (lines.front().Number<int>(0) != kFormatVersion) {
    lines.front().Fail("format version " + lines.front().Word(0) + ": this reader knows " +
                       std::to_string(kFormatVersion));
  }

  FlatScene scene;
  // The handlers below write through this reference. A record that is absent leaves the value
  // RenderSettings starts with, and one given twice leaves the later value.
  host::RenderSettings& r = scene.render;
  bool has_layer = false;
  const auto scale = [](const Line& line) {
    line.ExpectWords(2);
    return PF_RationalScale{line.Number<A_long>(0), line.Number<A_u_long>(1)};
  };
  // Records of one line: keyword and what it sets.
  const std::map<std::string, std::function<void(const Line&)>> records = {
      {"layer",
       [&](const Line& line) {
         line.ExpectWords(4);
         // The layer's file name is taken relative to the folder of the scene file, not to the
         // working directory.
         scene.layer = ReadLayerPixels(line, file.parent_path() / line.Word(3),
                                       line.Number<A_long>(0), line.Number<A_long>(1),
                                       DepthOfBits(line, line.Number<int>(2)));
         has_layer = true;
       }},
      {"rate",
       [&](const Line& line) {
         line.ExpectWords(2);
         r.rate = {line.Number<A_u_long>(0), line.Number<A_long>(1)};
       }},
      {"time_step", [&](const Line& line) { line.ExpectWords(1); r.time_step = line.Number<A_long>(0); }},
      {"local_time_step",
       [&](const Line& line) { line.ExpectWords(1); r.local_time_step = line.Number<A_long>(0); }},
      {"total_time", [&](const Line& line) { line.ExpectWords(1); r.total_time = line.Number<A_long>(0); }},
      {"depth", [&](const Line& line) { line.ExpectWords(1); r.depth = DepthOfBits(line, line.Number<int>(0)); }},
      {"path",
       [&](const Line& line) {
         line.ExpectWords(1);
         if (line.Word(0) != "smart" && line.Word(0) != "plain") line.Fail("path: expected smart or plain");
         r.path = line.Word(0) == "plain" ? host::RenderPath::kPlain : host::RenderPath::kSmart;
       }},
      {"quality", [&](const Line& line) { line.ExpectWords(1); r.quality = line.Number<A_long>(0); }},
      {"downsample_x", [&](const Line& line) { r.downsample_x = scale(line); }},
      {"downsample_y", [&](const Line& line) { r.downsample_y = scale(line); }},
      {"pixel_aspect", [&](const Line& line) { r.pixel_aspect_ratio = scale(line); }},
      {"shutter_angle",
       [&](const Line& line) { line.ExpectWords(1); r.shutter_angle_degrees = line.Number<double>(0); }},
      {"shutter_phase", [&](const Line& line) { line.ExpectWords(1); r.shutter_phase = line.Number<PF_Fixed>(0); }},
      {"version",
       [&](const Line& line) {
         line.ExpectWords(2);
         r.version = {line.Number<A_short>(0), line.Number<A_short>(1)};
       }},
      {"region",
       [&](const Line& line) {
         line.ExpectWords(4);
         r.region = PF_LRect{line.Number<A_long>(0), line.Number<A_long>(1), line.Number<A_long>(2),
                             line.Number<A_long>(3)};
       }},
      {"prefill",
       [&](const Line& line) {
         line.ExpectWords(4);
         r.output_prefill = {line.Number<A_u_char>(0), line.Number<A_u_char>(1), line.Number<A_u_char>(2),
                             line.Number<A_u_char>(3)};
       }},
      {"light", [&](const Line& line) { scene.composition.push_back({false, ReadLight(line)}); }},
      {"empty_layer",
       [&](const Line& line) {
         line.ExpectWords(0);
         scene.composition.push_back({true, {}});
       }},
      {"frame", [&](const Line& line) { line.ExpectWords(1); scene.frames.push_back(line.Number<A_long>(0)); }},
  };

  // Starts at 1 because the format line is already dealt with.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.keyword() == "param") {
      line.ExpectWords(3);
      host::ParamSetting param;
      param.index = line.Number<PF_ParamIndex>(0);
      // The place in the file serves as the key, so ApplyParams can still name the line after the
      // Line objects are gone.
      param.key = line.Where();
      if (line.Word(1) != "constant" && line.Word(1) != "keyframes") {
        line.Fail("expected 'constant' or 'keyframes'");
      }
      param.keyframed = line.Word(1) == "keyframes";
      const int count = line.Number<int>(2);
      if (count < 1 || (!param.keyframed && count != 1)) line.Fail("a constant has one key, keyframes at least one");
      // Count is at least 1 here, so the sum cannot wrap. With 10 lines and the parameter at index
      // 7, two keys end at index 9 and pass; three would need index 10 and fail.
      if (i + count >= lines.size()) line.Fail("the file ends before the parameter's keys");
      // Moves i on to the last key, and the loop's own step then goes to the next record. A key
      // line beyond the count is therefore met as an unknown record.
      for (int k = 0; k < count; ++k) param.keys.push_back(ReadKey(lines[++i]));
      scene.params.push_back(std::move(param));
      continue;
    }
    const auto record = records.find(line.keyword());
    if (record == records.end()) line.Fail("unknown record '" + line.keyword() + "'");
    record->second(line);
  }
  // Checked after the loop because records may come in any order; a layer and at least one frame
  // are the two that a scene cannot do without.
  if (!has_layer) throw FlatSceneError(file.string() + ": no 'layer' line");
  if (scene.frames.empty()) throw FlatSceneError(file.string() + ": no 'frame' line");
  return scene;
}

host::Composition MakeComposition(const FlatScene& scene) {
  host::Composition composition;
  for (const FlatLayer& entry : scene.composition) {
    // An empty entry still takes up an index. Skipping it would move every later layer down by
    // one.
    if (entry.empty) {
      composition.AddEmptyIndex();
    } else {
      composition.AddLayer(entry.layer);
    }
  }
  return composition;
}

// Settings are applied in file order, and an unknown index throws at once, so the store then keeps
// the values set before it.
void ApplyParams(const FlatScene& scene, host::ParamStore& store) {
  const host::ParamDefinitions definitions = store.definitions();
  for (const host::ParamSetting& param : scene.params) {
    if (!definitions.Contains(param.index)) {
      throw FlatSceneError(param.key + ": parameter " + std::to_string(param.index) +
                           " is not in the module's set");
    }
    host::ApplyParamSetting(store, definitions, param);
  }
}

}  // namespace flat_scene
