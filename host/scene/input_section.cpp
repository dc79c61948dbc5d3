/*
 * Makes the effect's input layer from the "input", "width" and "height" of a scene document.
 * ReadInputLayer sorts the forms of input: none (transparent), a solid colour, a file name, or an
 * object giving a file and its timing. A file is tried as a sequence or video first and as a
 * single image after that. Solids need both sides; for files the sides are optional and merely
 * compared with the picture. Bad input ends in an exception, and the code after a Refuse call
 * counts on that call not returning.
 */
#include "host/scene/input_section.h"

#include <climits>
#include <cstring>
#include <new>

#include "host/core/pixels/memory_reach.h"
#include "host/image_io/image_file.h"
#include "host/image_io/image_header.h"
#include "host/image_io/layer_sequence.h"
#include "host/scene/layer_size.h"
#include "host/scene/scene_values.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// A missing side gives nullopt and is no error here, since whether it is needed depends on the
// kind of input.
std::optional<A_long> ReadSide(const JsonField& document, const char* name) {
  if (!document.Object().contains(name)) {
    return std::nullopt;
  }
  const JsonField field = document.Member(name);
  // The type is tested before the value is read, and the range before the cast to A_long below. 1
  // and kMaxLayerSide themselves pass.
  if (!field.IsNumber() || field.WholeNumber() < 1 || field.WholeNumber() > kMaxLayerSide) {
    field.Refuse("expected a whole number of pixels from 1 to " + std::to_string(kMaxLayerSide) +
                 ", got " + ShownValue(field.value()));
  }
  return static_cast<A_long>(field.WholeNumber());
}

A_long RequireSide(const std::optional<A_long>& side, const char* name) {
  if (!side) {
    throw SceneError(std::string(name) + ": required unless the input is an image file");
  }
  return *side;
}

OwnedWorld SolidLayer(A_long width, A_long height, PF_Pixel color) {
  // The checks go from cheap to costly: the size limits, then the memory estimate, then the
  // allocation. The estimate matters because a system that overcommits memory can grant an
  // allocation and run out when the pixels are written.
  if (const std::string problem = LayerSizeProblem(width, height, Depth::k8); !problem.empty()) {
    throw SceneError("width, height: " + problem);
  }
  CheckAllocationFits(OwnedWorld::BytesFor(width, height, Depth::k8),
                      "width, height: a layer of " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels");
  OwnedWorld layer;
  try {
    layer = OwnedWorld::Make(width, height, Depth::k8);
  } catch (const std::bad_alloc&) {
    throw SceneError("width, height: " + LayerMemoryText(width, height, Depth::k8) +
                     ", which could not be allocated");
  }
  // One row set pixel by pixel, the others copied from it: a layer of
  // 30000 x 30000 pixels is made in a second or two, so that a render too
  // large for its limits is refused soon after.
  for (A_long x = 0; x < width; ++x) layer.Pixel8(x, 0) = color;
  // Counts the pixels alone, 400 bytes for a width of 100. Each row is addressed through Pixel8,
  // so padding between rows does not shift the copies.
  const std::size_t row_bytes = static_cast<std::size_t>(width) * sizeof(PF_Pixel8);
  for (A_long y = 1; y < height; ++y) std::memcpy(&layer.Pixel8(0, y), &layer.Pixel8(0, 0), row_bytes);
  return layer;
}

// The image file named by `input`, refused before anything is allocated
// when it is not a regular file or its header declares a size beyond the
// layer limits.
fs::path CheckedImagePath(const JsonField& input, const fs::path& scene_dir) {
  const std::string& name = input.String();
  // System calls end a name at the first NUL, so "a.png\0.txt" would open a.png, a different file
  // from the one the scene names.
  if (name.find('\0') != std::string::npos) {
    input.Refuse("a file name cannot hold a NUL character");
  }
  // An absolute name replaces scene_dir here, by the rules of the path operator.
  const fs::path path = scene_dir / name;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // Tested before error, because status() can report a missing file as an error too and the
  // plainer message would be lost.
  if (status.type() == fs::file_type::not_found) {
    input.Refuse("cannot read image " + path.string() + ": no such file");
  }
  if (error) {
    input.Refuse("cannot read " + path.string() + ": " + error.message());
  }
  if (status.type() == fs::file_type::directory) {
    input.Refuse(path.string() + " is a directory, not an image file");
  }
  // status() follows links, so a link to a regular file passes. A pipe or device is refused, as
  // opening or reading one could block.
  if (status.type() != fs::file_type::regular) {
    input.Refuse(path.string() + " is not a regular file");
  }
  const ImageHeader header = ReadImageHeader(path);
  if (const std::string problem = LayerSizeProblem(header.width, header.height, header.depth);
      !problem.empty()) {
    input.Refuse(path.string() + " declares " + problem);
  }
  return path;
}

InputTiming ReadInputTiming(const JsonField& input) {
  InputTiming timing;
  if (input.Object().contains("first_frame")) {
    const JsonField field = input.Member("first_frame");
    // 0 is allowed, for an input that starts with the scene. The upper bound keeps the frame
    // number within an int.
    if (field.WholeNumber() < 0 || field.WholeNumber() > INT_MAX) {
      field.Refuse("expected the whole scene frame (0 or more) that shows the input's first "
                   "picture, got " + ShownValue(field.value()));
    }
    timing.first_frame = field.WholeNumber();
  }
  if (input.Object().contains("outside")) {
    const JsonField field = input.Member("outside");
    const std::string& choice = field.String();
    if (choice == "refuse") {
      timing.outside = InputTiming::Outside::kRefuse;
    } else if (choice == "hold") {
      timing.outside = InputTiming::Outside::kHold;
    } else if (choice == "transparent") {
      timing.outside = InputTiming::Outside::kTransparent;
    } else {
      field.Refuse(ShownValue(field.value()) +
                   " is not a choice; outside the input a frame can \"refuse\" (the default), "
                   "\"hold\" the first or last picture, or be \"transparent\"");
    }
  }
  return timing;
}

}  // namespace

// Both output pointers may be null, and at most one target is set: *sequence for a sequence or
// video, *image_file for a single image. A solid or missing input leaves both as the caller had
// them.
OwnedWorld ReadInputLayer(const JsonField& document, const std::filesystem::path& scene_dir,
                          std::shared_ptr<const LayerSequence>* sequence,
                          std::filesystem::path* image_file) {
  // Read before the input is looked at, so a malformed side is refused even when a file supplies
  // the size.
  const std::optional<A_long> width = ReadSide(document, "width");
  const std::optional<A_long> height = ReadSide(document, "height");
  const auto solid = [&](PF_Pixel color) {
    const A_long solid_width = RequireSide(width, "width");
    const A_long solid_height = RequireSide(height, "height");
    return SolidLayer(solid_width, solid_height, color);
  };
  if (!document.Object().contains("input")) {
    return solid(PF_Pixel{0, 0, 0, 0});
  }
  const JsonField top_input = document.Member("input");
  InputTiming timing;
  // Steps into the object form: for {"file": "a.png", "outside": "hold"} it fills timing and
  // returns the "file" member, while a plain "a.png" or a colour object comes back unchanged. The
  // checks below then work on one field in either case.
  const JsonField input = [&] {
    if (!top_input.IsObject() || !top_input.Object().contains("file")) return top_input;
    // {"file": NAME, "first_frame": N, "outside": "refuse" | "hold" | "transparent"}
    top_input.AllowOnly({"file", "first_frame", "outside"});
    timing = ReadInputTiming(top_input);
    return top_input.Member("file");
  }();
  // The keys differ when the lambda has stepped into "file", which tells the two forms apart
  // later.
  const bool timed = input.key() != top_input.key();
  if (input.IsObject()) {
    input.AllowOnly({"color", "file"});
    if (!input.Object().contains("color")) {
      input.Refuse("expected {\"color\": \"#RRGGBB\"}, an image file name or {\"file\": NAME, ...}");
    }
    const JsonField color = input.Member("color");
    const AEGP_ColorVal value = ReadColor(color);
    // Checked before the narrowing to 8-bit channels, so that an out-of-range colour is reported
    // rather than altered.
    if (!ColorInRange(value)) {
      color.Refuse("every channel must lie within 0 to 255");
    }
    return solid(ToColor8(value));
  }
  if (!input.IsString()) {
    input.Refuse("expected an image file name or {\"color\": ...}, got " + KindName(input.value()));
  }
  OwnedWorld layer;
  try {
    // CheckedImagePath has the same test, but it runs for single images, after OpenLayerSequence
    // has already used the name.
    if (input.String().find('\0') != std::string::npos) {
      input.Refuse("a file name cannot hold a NUL character");
    }
    const std::filesystem::path name = scene_dir / input.String();
    if (std::shared_ptr<const LayerSequence> frames = OpenLayerSequence(name, timing)) {
      // Cloned because the sequence is shared and const, and done before frames is moved from on
      // the next line.
      layer = frames->First().Clone();
      if (sequence != nullptr) *sequence = std::move(frames);
    } else {
      // Timing has no meaning for one image, so it is refused rather than ignored. {"file":
      // "a.png"} passes, and so does "outside" spelled out as "refuse", which equals the default.
      if (timed && (timing.first_frame || timing.outside != InputTiming::Outside::kRefuse)) {
        top_input.Refuse("first_frame and outside are for image sequences and videos; " +
                         name.string() + " is one image");
      }
      const std::filesystem::path path = CheckedImagePath(input, scene_dir);
      layer = ReadImageLayer(path);
      if (image_file != nullptr) *image_file = path;
    }
  } catch (const ImageFileError& error) {
    // The image code does not know the scene document, so its error is raised again from the field
    // that named the file.
    input.Refuse(error.what());
  } catch (const std::bad_alloc&) {
    input.Refuse("the image could not be allocated");
  }
  // A given side must equal the picture's; nothing is scaled. A width of 640 with an image 1920
  // pixels wide is refused, and a side left out is not checked.
  const auto check = [&](const std::optional<A_long>& given, A_long actual, const char* name) {
    if (given && *given != actual) {
      throw SceneError(std::string(name) + ": " + std::to_string(*given) +
                       " does not match the input image's " + std::to_string(actual) +
                       " (layers take the image's pixels; leave " + name + " out)");
    }
  };
  check(width, layer.width(), "width");
  check(height, layer.height(), "height");
  return layer;
}

}  // namespace host
