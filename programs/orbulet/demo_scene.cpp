/*
 * Supplies the two parts of the demo: DemoSceneDocument gives the settings as JSON, and DemoLayer
 * paints the picture that serves as the scene's layer. The layer is a computed gradient, coloured
 * pixel by pixel through HsvPixel, so no image file is needed.
 */
#include "programs/orbulet/demo_scene.h"

#include <algorithm>
#include <cmath>

namespace cli {
namespace {

// Hue (0 to 1, wrapping), saturation and value to 8-bit red, green, blue.
PF_Pixel HsvPixel(double hue, double saturation, double value) {
  const double h = (hue - std::floor(hue)) * 6.0;
  // A tiny negative hue can round to exactly 1 after wrapping, which makes h 6; the remainder
  // brings it back to sector 0. A hue of 1.25 gives h = 1.5, so sector 1 and f = 0.5.
  const int sector = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  const double p = value * (1 - saturation);
  const double q = value * (1 - saturation * f);
  const double t = value * (1 - saturation * (1 - f));
  const double rgb[6][3] = {{value, t, p}, {q, value, p}, {p, value, t},
                            {p, q, value}, {t, p, value}, {value, p, q}};
  const auto channel = [](double v) {
    return static_cast<A_u_char>(std::clamp(std::lround(v * 255.0), 0L, 255L));
  };
  return {PF_MAX_CHAN8, channel(rgb[sector][0]), channel(rgb[sector][1]),
          channel(rgb[sector][2])};
}

}  // namespace

nlohmann::json DemoSceneDocument() {
  // The size is written out here, apart from the kDemoWidth and kDemoHeight that DemoLayer uses,
  // so a change to one calls for the other.
  return nlohmann::json::parse(R"scene({
    "description": "orbulet demo: blobs bursting from a Producer that sweeps across a colourful layer",
    "width": 960, "height": 540, "fps": 30,
    "params": {
      "Producer": [[0, [180, 300]], [1.5, [700, 200]], [3, [480, 330]]],
      "Radius X": 10, "Radius Y": 10,
      "Velocity": 2.5, "Birth Rate": 1.5, "Longevity (sec)": 1.5,
      "Gravity": 0.4, "Animation": "Explosive", "Influence Map": "Blob in & out",
      "Blob Birth Size": 0.25, "Blob Death Size": 0.65,
      "Light Direction": -45, "Light Height": 60, "Diffuse": 40, "Specular": 90
    },
    "render": {"depth": 8, "quality": "high", "shutter_angle": 180}
  })scene");
}

host::OwnedWorld DemoLayer() {
  host::OwnedWorld layer =
      host::OwnedWorld::Make(kDemoWidth, kDemoHeight, host::Depth::k8);
  for (A_long y = 0; y < kDemoHeight; ++y) {
    for (A_long x = 0; x < kDemoWidth; ++x) {
      const double u = static_cast<double>(x) / kDemoWidth;
      const double v = static_cast<double>(y) / kDemoHeight;
      // Runs from 0 at the top left to nearly 1.25 at the bottom right, and HsvPixel wraps the
      // part above 1.
      const double hue = 0.9 * u + 0.35 * v;
      const double value = 0.55 + 0.45 * (1.0 - v);
      layer.Pixel8(x, y) = HsvPixel(hue, 0.85, value);
    }
  }
  return layer;
}

}  // namespace cli
