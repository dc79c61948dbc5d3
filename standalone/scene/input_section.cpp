/*
 * Builds the scene's layer from "input", "width" and "height". Both sides are read first, so a
 * malformed one is refused even when an image supplies the size. A solid or absent input then
 * needs both sides, while an image file brings its own and the sides only have to agree with it.
 * When the file opens as a sequence, its first frame becomes the layer and the sequence goes back
 * through the out parameter.
 */
#include "standalone/scene/input_section.h"

#include "standalone/image_io/image_file.h"
#include "standalone/scene/scene_values.h"

namespace standalone {
namespace {

// Far beyond any layer a host makes, small enough for 32-bit pixel counts.
constexpr long long kMaxLayerSide = 30000;

// Empty means the key is absent; a key that is present but unusable throws instead.
std::optional<A_long> ReadSide(const JsonField& document, const char* name) {
  if (!document.Object().contains(name)) {
    return std::nullopt;
  }
  const JsonField field = document.Member(name);
  // The order matters: IsNumber lets a string get the message below, and WholeNumber refuses 12.5
  // with its own message before the range is compared.
  if (!field.IsNumber() || field.WholeNumber() < 1 || field.WholeNumber() > kMaxLayerSide) {
    field.Refuse("expected a whole number of pixels from 1 to 30000, got " + field.value().dump());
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
  OwnedWorld layer = OwnedWorld::Make(width, height, Depth::k8);
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x) {
      layer.Pixel8(x, y) = color;
    }
  }
  return layer;
}

}  // namespace

OwnedWorld ReadInputLayer(const JsonField& document, const std::filesystem::path& scene_dir,
                          std::shared_ptr<const LayerSequence>* sequence) {
  const std::optional<A_long> width = ReadSide(document, "width");
  const std::optional<A_long> height = ReadSide(document, "height");
  // The sides are demanded only when this runs, so an image input may leave them out.
  const auto solid = [&](PF_Pixel color) {
    const A_long solid_width = RequireSide(width, "width");
    const A_long solid_height = RequireSide(height, "height");
    return SolidLayer(solid_width, solid_height, color);
  };
  if (!document.Object().contains("input")) {
    return solid(PF_Pixel{0, 0, 0, 0});
  }
  const JsonField input = document.Member("input");
  if (input.IsObject()) {
    input.AllowOnly({"color"});
    // Reached by an empty object; a misspelt key has already been refused by AllowOnly.
    if (!input.Object().contains("color")) {
      input.Refuse("expected {\"color\": \"#RRGGBB\"} or an image file name");
    }
    const JsonField color = input.Member("color");
    const AEGP_ColorVal value = ReadColor(color);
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
    // An absolute path in the scene replaces scene_dir here, by the rules of the path operator.
    const std::filesystem::path name = scene_dir / input.String();
    if (std::shared_ptr<const LayerSequence> frames = OpenLayerSequence(name)) {
      // A copy, because the sequence is shared and const and goes on serving its own frames.
      layer = frames->First().Clone();
      // A caller that passes null gets the first frame as a still layer.
      if (sequence != nullptr) *sequence = std::move(frames);
    } else {
      layer = ReadImageFile(name);
    }
  } catch (const ImageFileError& error) {
    input.Refuse(error.what());
  }
  // An omitted side passes; a given 640 against an image 800 wide throws.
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

}  // namespace standalone
