/*
 * Writes a parsed scene as two files: the layer's raw pixels and a text file that names them.
 * WriteFlatScene makes the folder, writes the pixels, then sends the header, settings, parameters,
 * composition and frame list through one stream. Every text line is a keyword followed by values
 * separated by spaces, told apart by position alone. A change to a line's fields therefore has to
 * be made in the reader in host/flat_scene as well.
 */
#include "host/scene/flat_scene_writer.h"

#include <charconv>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "host/flat_scene/flat_scene.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// A double or float in the shortest form that reads back to the same bits.
template <typename T>
std::string Exact(T value) {
  // Without a precision, to_chars gives the fewest digits that read back to the same value and
  // ignores the locale: 0.5 becomes "0.5", and 0.1 + 0.2 becomes "0.30000000000000004".
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  if (error != std::errc()) throw std::runtime_error("a number too long to write");
  // to_chars writes no terminating zero, so the string is built from the end pointer.
  return std::string(text, end);
}

// Both integers are written, as a ratio such as 1/3 has no exact quotient.
std::string Scale(PF_RationalScale scale) {
  return std::to_string(scale.num) + " " + std::to_string(scale.den);
}

std::string Vec(const Vec3& v) { return Exact(v[0]) + " " + Exact(v[1]) + " " + Exact(v[2]); }

void WriteSettings(std::ostream& out, const RenderSettings& r) {
  out << "rate " << r.rate.scale << " " << r.rate.step << "\n";
  // An unset optional writes no line, which keeps it distinct from one set to 0; region below
  // works the same way.
  if (r.time_step) out << "time_step " << *r.time_step << "\n";
  if (r.local_time_step) out << "local_time_step " << *r.local_time_step << "\n";
  if (r.total_time) out << "total_time " << *r.total_time << "\n";
  out << "depth " << BitDepthOf(r.depth) << "\n"
      << "path " << (r.path == RenderPath::kPlain ? "plain" : "smart") << "\n"
      << "quality " << r.quality << "\n"
      << "downsample_x " << Scale(r.downsample_x) << "\n"
      << "downsample_y " << Scale(r.downsample_y) << "\n"
      << "pixel_aspect " << Scale(r.pixel_aspect_ratio) << "\n"
      << "shutter_angle " << Exact(r.shutter_angle_degrees) << "\n"
      << "shutter_phase " << r.shutter_phase << "\n"
      << "version " << r.version.major << " " << r.version.minor << "\n";
  if (r.region) {
    out << "region " << r.region->left << " " << r.region->top << " " << r.region->right << " "
        << r.region->bottom << "\n";
  }
  const PF_Pixel& p = r.output_prefill;
  // The channels are 8-bit characters to a stream, which would print 65 as "A"; int makes it print
  // the number.
  out << "prefill " << int{p.alpha} << " " << int{p.red} << " " << int{p.green} << " "
      << int{p.blue} << "\n";
}

void WriteParams(std::ostream& out, const std::vector<ParamSetting>& params) {
  for (const ParamSetting& setting : params) {
    // The count tells the reader how many key lines belong to the parameter. A constant has its
    // value in a key line too.
    out << "param " << setting.index << " " << (setting.keyframed ? "keyframes" : "constant")
        << " " << setting.keys.size() << "\n";
    for (const Keyframe& key : setting.keys) {
      const PF_PixelFloat& c = key.value.color;
      // Seven numbers whatever the parameter's kind: the time, x, y and the colour. "key 0 1 0 0 0
      // 0 0" is an x of 1 at 0 seconds.
      out << "key " << Exact(key.seconds) << " " << Exact(key.value.x) << " "
          << Exact(key.value.y) << " " << Exact(c.alpha) << " " << Exact(c.red) << " "
          << Exact(c.green) << " " << Exact(c.blue) << "\n";
    }
  }
}

void WriteComposition(std::ostream& out, const Composition& composition) {
  // Index 0 is the effect's own layer, which the reader's composition has.
  for (A_long index = 1; index < composition.NumLayers(); ++index) {
    const CompositionLayer* layer = composition.Layer(index);
    if (layer == nullptr) {
      // An empty place still takes a line, or the layers after it would move down one index.
      out << "empty_layer\n";
      continue;
    }
    const AEGP_ColorVal& c = layer->color;
    // A missing point of interest is written as the flag 0 and three zeros, so the number of
    // fields stays the same and a real point at the origin, flagged 1, remains distinct.
    out << "light " << layer->object_type << " " << layer->light_type << " "
        << Vec(layer->position) << " " << (layer->point_of_interest ? 1 : 0) << " "
        << Vec(layer->point_of_interest.value_or(Vec3{0, 0, 0})) << " "
        << Vec(layer->orientation_degrees) << " " << Exact(layer->intensity_percent) << " "
        << Exact(c.alpha) << " " << Exact(c.red) << " " << Exact(c.green) << " " << Exact(c.blue)
        << " " << Exact(layer->cone_angle_degrees) << " " << Exact(layer->cone_feather_percent)
        << " " << Exact(layer->active_start_seconds) << " " << Exact(layer->active_end_seconds)
        << " " << Vec(layer->parent_scale_percent) << "\n";
  }
}

// Writes the rows from the top without header or padding, in the pixels' memory layout. A row of
// three 8-bit pixels takes 12 bytes in the file even if rowbytes() is larger.
void WriteLayerPixels(const fs::path& file, const OwnedWorld& layer) {
  std::ofstream out(file, std::ios::binary);
  const std::size_t row_bytes = static_cast<std::size_t>(layer.width()) * BytesPerPixel(layer.depth());
  for (A_long y = 0; y < layer.height(); ++y) {
    const char* row = reinterpret_cast<const char*>(layer.world().data) +
                      static_cast<std::ptrdiff_t>(y) * layer.rowbytes();
    out.write(row, static_cast<std::streamsize>(row_bytes));
  }
  // A stream stays failed after its first error, so this one test also covers a file that could
  // not be opened and any row that was not written.
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

void WriteFlatScene(const Scene& scene, const std::vector<A_long>& frames, const fs::path& dir,
                    const std::string& name) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) throw std::runtime_error("cannot create " + dir.string() + ": " + error.message());

  // The scene file holds the bare name, without the folder, so the two files can be moved
  // together.
  const std::string layer_file = name + flat_scene::kLayerExtension;
  // Written before the scene file, so a failure here does not leave a new scene file pointing at
  // missing pixels.
  WriteLayerPixels(dir / layer_file, scene.layer);

  const fs::path scene_file = dir / (name + flat_scene::kSceneExtension);
  std::ofstream out(scene_file);
  out << "flat-scene " << flat_scene::kFormatVersion << "\n"
      << "layer " << scene.layer.width() << " " << scene.layer.height() << " "
      << BitDepthOf(scene.layer.depth()) << " " << layer_file << "\n";
  WriteSettings(out, scene.render);
  WriteParams(out, scene.params);
  WriteComposition(out, scene.composition);
  for (const A_long frame : frames) out << "frame " << frame << "\n";
  if (!out.flush()) throw std::runtime_error("cannot write " + scene_file.string());
}

}  // namespace host
