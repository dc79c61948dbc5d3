/*
 * Checks LayerToWorld against known axes and against the way a reader undoes a parent's scale. One
 * test runs a table of aimed and oriented layers and compares the rows of each matrix; the other
 * compares a scaled matrix with the plain one of the same layer. Vectors are compared within 1e-12
 * because the computed cosine of 90 degrees is not exactly 0.
 */
#include "host/core/composition/light_matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace host {
namespace {

Vec3 Row(const A_Matrix4& m, int r) {
  return {m.mat[r][0], m.mat[r][1], m.mat[r][2]};
}

void ExpectVec(const Vec3& got, const Vec3& want, const char* what) {
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(got[i], want[i], 1e-12) << what << "[" << i << "]";
}

CompositionLayer Aimed(Vec3 position, Vec3 target) {
  CompositionLayer layer;
  layer.position = position;
  layer.point_of_interest = target;
  return layer;
}

// The position is off the origin, so the table also shows that an orientation turns the axes and
// leaves the translation alone.
CompositionLayer Oriented(Vec3 degrees) {
  CompositionLayer layer;
  layer.position = {5, -6, 7};
  layer.orientation_degrees = degrees;
  return layer;
}

TEST(LightMatrixTest, AxesOfAimedAndOrientedLayers) {
  struct Case {
    const char* what;
    CompositionLayer layer;
    // Expected rows 0, 1 and 2 of the matrix; row 3 is compared with the layer's own position.
    Vec3 x, y, z;
  };
  // The diagonal case aims along (1, 0, 1), whose length is sqrt(2), so its unit components are
  // sqrt(0.5), about 0.707.
  const double r = std::sqrt(0.5);
  const Case cases[] = {
      {"aimed into the composition",
       Aimed({100, 50, -200}, {100, 50, 0}),
       {1, 0, 0},
       {0, 1, 0},
       {0, 0, 1}},
      {"aimed to the right",
       Aimed({0, 0, 0}, {10, 0, 0}),
       {0, 0, -1},
       {0, 1, 0},
       {1, 0, 0}},
      {"aimed down at the floor",
       Aimed({0, 0, 0}, {0, 5, 0}),
       {1, 0, 0},
       {0, 0, -1},
       {0, 1, 0}},
      {"aimed diagonally",
       Aimed({1, 1, 1}, {2, 1, 2}),
       {r, 0, -r},
       {0, 1, 0},
       {r, 0, r}},
      {"aimed at its own position",
       Aimed({3, 3, 3}, {3, 3, 3}),
       {1, 0, 0},
       {0, 1, 0},
       {0, 0, 1}},
      {"turned 90 about y",
       Oriented({0, 90, 0}),
       {0, 0, -1},
       {0, 1, 0},
       {1, 0, 0}},
      {"turned 90 about x",
       Oriented({90, 0, 0}),
       {1, 0, 0},
       {0, 0, 1},
       {0, -1, 0}},
      {"turned 90 about z",
       Oriented({0, 0, 90}),
       {0, 1, 0},
       {-1, 0, 0},
       {0, 0, 1}},
      // x first, then y: the x axis ends on -z (y first would leave it on +y).
      {"x then y", Oriented({90, 90, 0}), {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    const A_Matrix4 m = LayerToWorld(c.layer);
    ExpectVec(Row(m, 0), c.x, c.what);
    ExpectVec(Row(m, 1), c.y, c.what);
    ExpectVec(Row(m, 2), c.z, c.what);
    ExpectVec(Row(m, 3), c.layer.position, c.what);
    EXPECT_EQ(m.mat[0][3] + m.mat[1][3] + m.mat[2][3], 0) << c.what;
    EXPECT_EQ(m.mat[3][3], 1) << c.what;
  }
}

// A reader recovers the unscaled z axis and position x by dividing by the
// length of the first column, which is the parent's x scale.
TEST(LightMatrixTest, ParentScaleShowsInTheFirstColumn) {
  CompositionLayer layer = Oriented({20, 30, 40});
  const A_Matrix4 plain = LayerToWorld(layer);
  layer.parent_scale_percent = {250, 50, 100};
  const A_Matrix4 m = LayerToWorld(layer);
  // The unscaled axes are orthonormal, so their three x elements together have length 1, and a
  // parent x scale of 250 percent makes that 2.5.
  const double length =
      std::sqrt((m.mat[0][0] * m.mat[0][0] + m.mat[1][0] * m.mat[1][0]) +
                m.mat[2][0] * m.mat[2][0]);
  EXPECT_NEAR(length, 2.5, 1e-12);
  EXPECT_NEAR(m.mat[2][0] / length, plain.mat[2][0], 1e-12);
  EXPECT_NEAR(m.mat[3][0] / length, plain.mat[3][0], 1e-12);
  // The y elements carry their own factor of 50 percent, so the position's -6 becomes -3, and
  // dividing by length would not restore it.
  EXPECT_NEAR(m.mat[3][1], plain.mat[3][1] * 0.5, 1e-12);
  EXPECT_NEAR(m.mat[2][2], plain.mat[2][2], 1e-12);
}

}  // namespace
}  // namespace host
