/*
 * Turns the scene's fps and render values into the FrameRate and RenderSettings that describe each
 * frame. The rate is read first and handed to ReadRenderSettings, which starts from defaults and
 * replaces just the settings present in the section. Small readers check the kind and range of a
 * value and refuse through its field. Out of range, the shutter angle alone is clamped with a
 * warning; the other values are refused.
 */
#include "host/scene/render_section.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace host {
namespace {

// The shutter angles a host offers.
constexpr double kMaxShutterAngle = 720.0;

// Whole factors and ratio terms: far beyond any real use, small enough that
// products with frame numbers stay meaningful.
constexpr long long kMaxWhole = 1'000'000;
// A time scale and its units per frame, for the number and the ratio form
// alike, so that "30" and "30/1" have the same limits.
constexpr long long kMaxRateTerm = 1'000'000;

A_long PositiveWhole(const JsonField& field, std::string_view what) {
  // The kind is tested first, so WholeNumber is asked only of a number. The upper limit also keeps
  // the cast to A_long below from losing digits.
  if (!field.IsNumber() || field.WholeNumber() < 1 || field.WholeNumber() > kMaxWhole) {
    field.Refuse("expected " + std::string(what) + ", a whole number from 1 to 1000000, got " +
                 ShownValue(field.value()));
  }
  return static_cast<A_long>(field.WholeNumber());
}

Depth ReadDepth(const JsonField& field) {
  if (field.IsNumber()) {
    switch (field.WholeNumber()) {
      case 8: return Depth::k8;
      case 16: return Depth::k16;
      case 32: return Depth::kFloat;
      default: break;
    }
  }
  field.Refuse("expected 8, 16 or 32, got " + ShownValue(field.value()));
}

A_long ReadQuality(const JsonField& field) {
  const std::string& quality = field.String();
  if (quality == "high") return PF_Quality_HI;
  if (quality == "draft") return PF_Quality_LO;
  field.Refuse(ShownValue(field.value()) + " is not a quality; the qualities are \"high\", \"draft\"");
}

PF_SpecVersion ReadHostVersion(const JsonField& field) {
  // Shared by the two ways to fail: a value that is no string, and a string that does not parse.
  const auto refuse = [&]() {
    field.Refuse("expected a version string \"major.minor\" such as \"13.28\", got " +
                 ShownValue(field.value()));
  };
  if (!field.IsString()) {
    refuse();
  }
  const std::string& text = field.String();
  const std::size_t dot = text.find('.');
  int major = 0;
  int minor = 0;
  // from_chars stops at the first character it cannot use, so the end must match the end of the
  // part: in "1.2.3" the minor part "2.3" stops at its dot and is refused. It does accept a minus
  // sign, hence the test against 0; 32767 is the most an A_short holds.
  const auto read = [](std::string_view part, int& value) {
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    return !part.empty() && error == std::errc() && end == part.data() + part.size() &&
           value >= 0 && value <= 32767;
  };
  // The npos test has to come first: npos + 1 wraps to 0, so "13" without a dot would otherwise be
  // read as major 13 and minor 13. The minor part is a whole number, not a decimal fraction, so
  // "13.05" gives minor 5.
  if (dot == std::string::npos || !read(std::string_view(text).substr(0, dot), major) ||
      !read(std::string_view(text).substr(dot + 1), minor)) {
    refuse();
  }
  return {static_cast<A_short>(major), static_cast<A_short>(minor)};
}

}  // namespace

FrameRate ReadFrameRate(const std::optional<JsonField>& fps) {
  if (!fps) {
    return {};
  }
  const std::string expected =
      "expected a whole number of frames per second or a ratio such as \"30000/1001\", each "
      "term from 1 to " + std::to_string(kMaxRateTerm) + ", got " + ShownValue(fps->value());
  if (fps->IsNumber()) {
    const double number = fps->Number();
    // A fractional number differs from its floor, so 29.97 is refused and has to be given as a
    // ratio string, while 24 becomes 24 units per second with a step of 1.
    if (number != std::floor(number) || number < 1 || number > kMaxRateTerm) {
      fps->Refuse(expected);
    }
    return {static_cast<A_u_long>(number), 1};
  }
  if (!fps->IsString()) {
    fps->Refuse(expected);
  }
  FrameRate rate;
  // ParseFrameRate knows nothing of the scene's keys, so its invalid_argument is turned into a
  // refusal by the field.
  try {
    rate = ParseFrameRate(fps->String());
  } catch (const std::invalid_argument&) {
    fps->Refuse(expected);
  }
  if (rate.scale > kMaxRateTerm || rate.step > kMaxRateTerm) {
    fps->Refuse(expected);
  }
  return rate;
}

RenderSettings ReadRenderSettings(const std::optional<JsonField>& section, FrameRate rate,
                                  std::vector<std::string>& warnings) {
  RenderSettings settings;
  // Set before the early return, so that a scene without a render section still keeps its fps.
  settings.rate = rate;
  if (!section) {
    return settings;
  }
  section->AllowOnly(
      {"depth", "quality", "shutter_angle", "downsample", "pixel_aspect", "host_version"});
  const nlohmann::json& object = section->Object();
  if (object.contains("depth")) {
    settings.depth = ReadDepth(section->Member("depth"));
  }
  if (object.contains("quality")) {
    settings.quality = ReadQuality(section->Member("quality"));
  }
  if (object.contains("shutter_angle")) {
    const JsonField field = section->Member("shutter_angle");
    const double degrees = field.Number();
    // Comparing with the value as written shows whether the clamp changed it: 800 becomes 720 with
    // a warning, 720 itself passes silently.
    settings.shutter_angle_degrees = std::clamp(degrees, 0.0, kMaxShutterAngle);
    if (settings.shutter_angle_degrees != degrees) {
      warnings.push_back(field.key() + ": " + ShownValue(field.value()) +
                         " lies outside 0 to 720 degrees; clamped");
    }
  }
  if (object.contains("downsample")) {
    const JsonField field = section->Member("downsample");
    // The result is not used; the call stands for its check of the pair before the elements are
    // read one by one.
    field.Numbers(2, "downsample factors [x, y]");
    // Stored as the fraction 1/factor, so a factor of 2 becomes 1/2.
    settings.downsample_x = {1, static_cast<A_u_long>(PositiveWhole(field.Element(0), "a factor"))};
    settings.downsample_y = {1, static_cast<A_u_long>(PositiveWhole(field.Element(1), "a factor"))};
  }
  if (object.contains("pixel_aspect")) {
    const JsonField field = section->Member("pixel_aspect");
    field.Numbers(2, "a pixel aspect ratio [num, den]");
    settings.pixel_aspect_ratio = {
        PositiveWhole(field.Element(0), "a numerator"),
        static_cast<A_u_long>(PositiveWhole(field.Element(1), "a denominator"))};
  }
  if (object.contains("host_version")) {
    settings.version = ReadHostVersion(section->Member("host_version"));
  }
  return settings;
}

}  // namespace host
