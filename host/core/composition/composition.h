// The composition that holds the effect's layer, as the composition suites
// (composition_suites.h) show it to the module: the effect's layer at index
// 0, then the light layers (or, for tests, other layers) in the order added.
//
// Coordinates are composition pixels with x to the right, y downward and z
// away from the viewer. Layer values do not animate: every time gives the
// same value, except that a layer is video-active only inside its range.
//
// Handles given to the module point into this object, so it must outlive
// every call that uses it and must not change while calls run. Several
// calls may read it at once.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "sdk/effect_api.h"

namespace host {

using Vec3 = std::array<double, 3>;

struct CompositionLayer {
  // AEGP_ObjectType_LIGHT for a light; the effect's layer is an AV layer.
  AEGP_ObjectType object_type = AEGP_ObjectType_LIGHT;
  // 0 parallel, 1 spot, 2 point, 3 ambient; any other value is passed on
  // as it stands, as a host might report a type the module does not know.
  AEGP_LightType light_type = AEGP_LightType_POINT;

  Vec3 position{0, 0, 0};
  // When set, the layer's z axis points from position toward this point
  // (light_matrix.h); otherwise orientation_degrees turns the layer.
  std::optional<Vec3> point_of_interest;
  Vec3 orientation_degrees{0, 0, 0};

  double intensity_percent = 100;
  AEGP_ColorVal color{1, 1, 1, 1};  // alpha, red, green, blue in 0..1
  double cone_angle_degrees = 90;   // spot: the full angle of the cone
  double cone_feather_percent = 50;

  // Video-active for times t with start <= t < end, in seconds.
  double active_start_seconds = -std::numeric_limits<double>::infinity();
  double active_end_seconds = std::numeric_limits<double>::infinity();

  // Scale of a parent layer, in percent (100 = unscaled). The parent sits at
  // the composition origin, unturned: the layer's position and axes are in
  // the parent's space and the parent scales them on the way to the world.
  Vec3 parent_scale_percent{100, 100, 100};
};

class Composition {
 public:
  // A composition holding only the effect's layer (index 0).
  Composition();
  Composition(Composition&& other) noexcept;
  Composition& operator=(Composition&& other) noexcept;
  ~Composition();

  // Appends a layer; returns its index.
  A_long AddLayer(const CompositionLayer& layer);
  // Appends an index for which the host gives no layer (a null handle and
  // no error), as a host may for a layer it cannot hand out.
  A_long AddEmptyIndex();

  A_long NumLayers() const;
  // The layer at index, or null for an empty index or one out of range.
  const CompositionLayer* Layer(A_long index) const;

  // Fault injection: the nth suite call from now on (1 = the next one), of
  // any operation of the composition suites, fails with `error` instead of
  // doing its work; later calls work again. nth <= 0 fails nothing. Set it
  // while no calls run.
  void FailCall(std::int64_t nth, A_Err error);
  // Suite calls made so far (thread-safe).
  std::int64_t SuiteCalls() const;

  // For the suites: counts one call and returns the injected error when it
  // is the call chosen to fail, otherwise PF_Err_NONE. Thread-safe.
  A_Err CountCall() const;

  // Handles as the suites hand them out, and back.
  AEGP_CompH Handle() const;
  AEGP_LayerH LayerHandle(A_long index) const;  // null as Layer() is
  static const Composition* FromHandle(AEGP_CompH comp);
  // The layer and its composition; {null, null} for a null handle.
  struct LayerRef {
    const CompositionLayer* layer;
    const Composition* composition;
  };
  static LayerRef FromHandle(AEGP_LayerH layer);

 private:
  // A layer slot lives at a fixed address for handles; it knows its owner
  // so that calls on a layer reach the owner's call counter.
  struct Slot {
    const Composition* owner;
    std::optional<CompositionLayer> layer;
  };
  void Adopt();  // points every slot at this object

  std::vector<std::unique_ptr<Slot>> slots_;
  mutable std::atomic<std::int64_t> calls_{0};
  std::int64_t fail_at_ = 0;  // value of calls_ that fails; 0 = none
  A_Err fail_error_ = PF_Err_NONE;
};

}  // namespace host
