// Material and lights of one frame, and the shading of one surface point.
//
// Shading frame: x right, y down, z toward the viewer, who looks straight
// down -z from infinity. Positions are working units from the output buffer's
// first pixel. The model is built on the render thread, then only read during
// the pixel iteration, so ShadeSurfacePoint may run on many threads at once.
#pragma once

#include <array>
#include <cstdint>

#include "module/common/host_maths.h"
#include "module/common/point.h"
#include "module/common/rgb_color.h"

namespace orbulet {

struct Vector3 {
  double x, y, z;
};

// Colour inside the shading: doubles, 1.0 is full intensity at every depth.
struct ShadeColor {
  double alpha, red, green, blue;
};

enum LightKind : int16_t {
  LIGHT_DISTANT = 1,  // from a fixed direction
  LIGHT_POINT = 2,    // from a position, all directions
  LIGHT_SPOT = 3      // from a position, within a cone
};

struct LightDescriptor {
  LightKind kind;
  RgbColor color;     // already times intensity; may be negative
  Vector3 direction;  // toward the light (distant); cone axis back toward it
  Vector3 position;   // before the model's position offset; z = height
  double cone_outer_cos;
  double cone_inner_cos;
};

struct LightSource {
  LightKind kind;
  RgbColor diffuse;
  RgbColor specular;
  Vector3 direction;
  Vector3 position;
  double cone_outer_cos;
  double cone_inner_cos;
};

class LightingModel {
 public:
  // The table holds 19 lights; further lights are counted as offered and
  // dropped.
  static constexpr int kMaxLights = 19;

  // The exponent is raised to 0.5 when it is 0.5 or less (NaN stays NaN).
  LightingModel(const HostMaths& maths, double ambient, double diffuse,
                double specular, double metal, double specular_exponent);

  void SetPositionOffset(const Point& offset);
  void AddAmbientLight(const RgbColor& color);
  void AddLight(const LightDescriptor& light);
  ShadeColor ShadeSurfacePoint(const ShadeColor& surface, const Vector3& normal,
                               double x, double y) const;

  bool ambient_seen() const { return ambient_seen_; }
  uint16_t light_count() const { return light_count_; }
  uint16_t offer_count() const { return offer_count_; }
  const LightSource& light(int i) const { return lights_[i]; }
  // The ambient lights' sum, times the material's ambient.
  const RgbColor& ambient_color() const { return ambient_color_; }
  double specular_exponent() const { return specular_exponent_; }

 private:
  double ambient_;
  double diffuse_;
  double specular_;
  double metal_;
  double specular_exponent_;
  HostMaths maths_;
  std::array<LightSource, kMaxLights> lights_{};
  RgbColor ambient_color_{};
  bool ambient_seen_ = false;
  uint16_t light_count_ = 0;
  uint16_t offer_count_ = 0;
  Point offset_{};
};

}  // namespace orbulet
