#include "host/core/composition/light_matrix.h"

#include <cmath>

namespace host {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
          a[0] * b[1] - a[1] * b[0]};
}

double Length(const Vec3& v) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

Vec3 Scaled(const Vec3& v, double k) { return {v[0] * k, v[1] * k, v[2] * k}; }

// Turns v about composition axis `axis` (0 x, 1 y, 2 z) by the right-hand
// rule: about x, y goes to z; about y, z goes to x; about z, x goes to y.
Vec3 Turn(const Vec3& v, int axis, double degrees) {
  const double c = std::cos(degrees * kRadiansPerDegree);
  const double s = std::sin(degrees * kRadiansPerDegree);
  const int a = (axis + 1) % 3;  // the axis that turns toward b
  const int b = (axis + 2) % 3;
  Vec3 out = v;
  out[a] = c * v[a] - s * v[b];
  out[b] = s * v[a] + c * v[b];
  return out;
}

using Axes = std::array<Vec3, 3>;

constexpr Axes kUnturned = {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};

Axes AimedAxes(const Vec3& from, const Vec3& to) {
  const Vec3 ahead{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  const double distance = Length(ahead);
  if (distance == 0) return kUnturned;
  const Vec3 z = Scaled(ahead, 1.0 / distance);
  Vec3 x = Cross(Vec3{0, 1, 0}, z);
  const double width = Length(x);
  x = width < 1e-12 ? Vec3{1, 0, 0} : Scaled(x, 1.0 / width);
  return {x, Cross(z, x), z};
}

Axes OrientedAxes(const Vec3& degrees) {
  Axes axes = kUnturned;
  for (Vec3& axis : axes) {
    for (int turn = 0; turn < 3; ++turn) axis = Turn(axis, turn, degrees[turn]);
  }
  return axes;
}

}  // namespace

A_Matrix4 LayerToWorld(const CompositionLayer& layer) {
  const Axes axes = layer.point_of_interest
                        ? AimedAxes(layer.position, *layer.point_of_interest)
                        : OrientedAxes(layer.orientation_degrees);
  A_Matrix4 m{};
  for (int row = 0; row < 4; ++row) {
    const Vec3& v = row < 3 ? axes[row] : layer.position;
    for (int col = 0; col < 3; ++col) {
      m.mat[row][col] = v[col] * (layer.parent_scale_percent[col] * 0.01);
    }
  }
  m.mat[3][3] = 1;
  return m;
}

}  // namespace host
