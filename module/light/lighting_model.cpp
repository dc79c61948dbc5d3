#include "module/light/lighting_model.h"

namespace orbulet {

namespace {

// Exponents at or below this would make the highlight wider than the Lambert
// term itself; the Roughness range never asks for them.
constexpr double kMinSpecularExponent = 0.5;

// Keeps the cone distance from reaching zero for a light exactly at the
// shaded point, which then contributes nothing instead of dividing by zero.
constexpr double kDistanceGuard = 0.00001;

// Highlights never take a negative colour: a darkening light only lowers the
// diffuse term. Written so that not-a-number also gives 0.
double ClampedBelowZero(double channel) { return channel > 0.0 ? channel : 0.0; }

// Diffuse and specular sums of one surface point, per channel.
struct LightSums {
  RgbColor diffuse;
  RgbColor specular;
};

// Summed x and y first, then z: like every expression of the shading, in a
// fixed order, so that a frame's pixels are the same to the last bit.
double Dot(const Vector3& a, const Vector3& b) {
  return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

}  // namespace

LightingModel::LightingModel(const HostMaths& maths, double ambient,
                             double diffuse, double specular, double metal,
                             double specular_exponent)
    : ambient_(ambient),
      diffuse_(diffuse),
      specular_(specular),
      metal_(metal),
      specular_exponent_(specular_exponent <= kMinSpecularExponent
                             ? kMinSpecularExponent
                             : specular_exponent),
      maths_(maths) {}

void LightingModel::SetPositionOffset(const Point& offset) {
  offset_ = offset;
}

void LightingModel::AddAmbientLight(const RgbColor& color) {
  // The first light replaces the zero sum rather than adding to it, so that
  // the sum's bits are those of the product alone (0 + -0 would be +0).
  if (!ambient_seen_) {
    ambient_seen_ = true;
    ambient_color_ = {ambient_ * color.red, ambient_ * color.green,
                      ambient_ * color.blue};
    return;
  }
  ambient_color_.red += ambient_ * color.red;
  ambient_color_.green += ambient_ * color.green;
  ambient_color_.blue += ambient_ * color.blue;
}

void LightingModel::AddLight(const LightDescriptor& light) {
  // Counted before any test: the composition-light gatherer learns from the
  // count whether the composition offered a light at all.
  ++offer_count_;
  if (light_count_ >= kMaxLights) return;
  const RgbColor& color = light.color;
  if (color.red == 0.0 && color.green == 0.0 && color.blue == 0.0) return;

  LightSource& entry = lights_[light_count_];
  entry.kind = light.kind;
  entry.diffuse = {diffuse_ * color.red, diffuse_ * color.green,
                   diffuse_ * color.blue};
  entry.specular = {specular_ * ClampedBelowZero(color.red),
                    specular_ * ClampedBelowZero(color.green),
                    specular_ * ClampedBelowZero(color.blue)};
  entry.direction = light.direction;
  entry.position = Vector3{light.position.x + offset_.x,
                           light.position.y + offset_.y, light.position.z};
  entry.cone_outer_cos = light.cone_outer_cos;
  entry.cone_inner_cos = light.cone_inner_cos;
  ++light_count_;
}

namespace {

// Adds the Lambert term w and the Phong term h of light direction `to_light`,
// both weighted by the cone factor (1 outside spot lights). Inlined into each
// kind of light: as a call per light and pixel it took 2 % of a one-core
// frame's profile.
[[gnu::always_inline]] inline void AddLightTerms(const LightSource& light,
                                                 const Vector3& normal,
                                                 const Vector3& reflected,
                                                 const Vector3& to_light, double cone_factor,
                                                 double exponent,
                                                 double (*power)(double, double),
                                                 LightSums& sums) {
  const double w = Dot(normal, to_light);
  if (w > 0.0) {
    const double weight = w * cone_factor;
    sums.diffuse.red += weight * light.diffuse.red;
    sums.diffuse.green += weight * light.diffuse.green;
    sums.diffuse.blue += weight * light.diffuse.blue;
  }
  const double h = Dot(reflected, to_light);
  if (h > 0.0) {
    const double weight = power(h, exponent) * cone_factor;
    sums.specular.red += weight * light.specular.red;
    sums.specular.green += weight * light.specular.green;
    sums.specular.blue += weight * light.specular.blue;
  }
}

// Unit vector from the surface point (x, y, 0) toward the light's position.
Vector3 TowardPosition(const LightSource& light, double x, double y,
                       double (*root)(double)) {
  const double dx = light.position.x - x;
  const double dy = light.position.y - y;
  const double dz = light.position.z;
  const double distance = root((dx * dx + dy * dy) + dz * dz);
  const double k = 1.0 / (distance + kDistanceGuard);
  return Vector3{dx * k, dy * k, dz * k};
}

// 1 inside the inner cone, 0 at the outer cone, a smooth step between.
double ConeFactor(const LightSource& light, double cone_term) {
  if (cone_term >= light.cone_inner_cos) return 1.0;
  const double u = (cone_term - light.cone_outer_cos) /
                   (light.cone_inner_cos - light.cone_outer_cos);
  if (u <= 0.0) return 0.0;
  if (u >= 1.0) return 1.0;
  return u * u * (3.0 - 2.0 * u);
}

}  // namespace

ShadeColor LightingModel::ShadeSurfacePoint(const ShadeColor& surface,
                                            const Vector3& normal, double x,
                                            double y) const {
  const HostMaths& maths = maths_;
  LightSums sums{ambient_color_, {0.0, 0.0, 0.0}};

  // The viewer's direction (0, 0, 1) mirrored about the normal: light that
  // arrives from here is reflected straight to the viewer.
  const Vector3 reflected{2.0 * normal.z * normal.x, 2.0 * normal.z * normal.y,
                          2.0 * normal.z * normal.z - 1.0};

  for (int i = 0; i < light_count_; ++i) {
    const LightSource& light = lights_[i];
    switch (light.kind) {
      case LIGHT_DISTANT:
        AddLightTerms(light, normal, reflected, light.direction, 1.0,
                      specular_exponent_, maths.pow, sums);
        break;
      case LIGHT_POINT: {
        const Vector3 to_light = TowardPosition(light, x, y, maths.sqrt);
        AddLightTerms(light, normal, reflected, to_light, 1.0,
                      specular_exponent_, maths.pow, sums);
        break;
      }
      case LIGHT_SPOT: {
        const Vector3 to_light = TowardPosition(light, x, y, maths.sqrt);
        const double cone_term = Dot(light.direction, to_light);
        if (cone_term < light.cone_outer_cos) break;
        AddLightTerms(light, normal, reflected, to_light,
                      ConeFactor(light, cone_term), specular_exponent_,
                      maths.pow, sums);
        break;
      }
    }
  }

  // Metal 0 keeps the highlight in the light's colour, metal 1 tints it with
  // the surface colour; ambient and diffuse always take the surface colour.
  auto mix = [this](double t, double specular, double diffuse) {
    return ((t - 1.0) * metal_ + 1.0) * specular + t * diffuse;
  };
  return ShadeColor{surface.alpha,
                    mix(surface.red, sums.specular.red, sums.diffuse.red),
                    mix(surface.green, sums.specular.green, sums.diffuse.green),
                    mix(surface.blue, sums.specular.blue, sums.diffuse.blue)};
}

}  // namespace orbulet
