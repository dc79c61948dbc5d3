// The values of a module's parameters over time, keyed by parameter index.
// Each parameter is constant or keyframed; between keys values are linearly
// interpolated, before the first and after the last key they hold.
// Thread-safe: many renders read while a writer may change values.
#pragma once

#include <shared_mutex>
#include <vector>

#include "sdk/effect_api.h"
#include "host/core/session/param_definitions.h"

namespace host {

// A value in user units, whatever the parameter's kind:
//   fixed slider: x;  angle: x in degrees;  popup: x = choice from 1;
//   checkbox: x = 0 or 1;  point: (x, y) in full-resolution layer pixels;
//   colour: `color`, channels 0 to 1 (the 8-bit value is color x 255
//   rounded; the float colour suite returns `color` itself).
struct ParamValue {
  double x = 0.0;
  double y = 0.0;
  PF_PixelFloat color{};

  static ParamValue Scalar(double value) { return {value, 0.0, {}}; }
  static ParamValue Point(double x_px, double y_px) { return {x_px, y_px, {}}; }
  // The float colour is the 8-bit colour / 255.
  static ParamValue Color8(PF_Pixel color);
  static ParamValue ColorFloat(PF_PixelFloat color) { return {0.0, 0.0, color}; }
};

struct Keyframe {
  double seconds = 0.0;
  ParamValue value;
};

// What a setter did with out-of-range values.
struct SetOutcome {
  bool clamped = false;  // some value was moved into the valid range
};

// Where a checkout happens: the layer's full-resolution size (for point
// defaults given in percent) and the render's downsample factors (points are
// handed out in downsampled pixels).
struct CheckoutGeometry {
  A_long layer_width = 0;
  A_long layer_height = 0;
  PF_RationalScale downsample_x{1, 1};
  PF_RationalScale downsample_y{1, 1};
};

class ParamStore {
 public:
  // The user-interface state of one parameter as PF_UpdateParamUI left it.
  struct UiState {
    A_long ui_flags = 0;
    A_long flags = 0;
    // Whether the module has changed this control's state through
    // PF_UpdateParamUI since the definitions were reset: the controls it
    // manages, as a host's panel learns of them.
    bool updated_by_module = false;
  };

  // Only the layer parameter, until Reset.
  ParamStore();

  // Takes new definitions; every value becomes its definition's default and
  // the UI state that of the definition.
  void Reset(ParamDefinitions definitions);
  ParamDefinitions definitions() const;
  A_long size() const;

  // Setters throw std::invalid_argument for an unknown index, a value of the
  // wrong kind (e.g. SetPoint on a slider, anything on layer or group
  // parameters) and keyframes on a parameter that cannot vary over time.
  // Values outside a fixed slider's valid range, a popup's choices, 0..1 of
  // a colour channel or 0/1 of a checkbox are clamped and reported.
  SetOutcome SetValue(PF_ParamIndex index, double value);
  SetOutcome SetPoint(PF_ParamIndex index, double x_px, double y_px);
  SetOutcome SetColorFloat(PF_ParamIndex index, PF_PixelFloat color);
  // Keys in any order (they are sorted by time); an empty list restores the
  // default.
  SetOutcome SetKeyframes(PF_ParamIndex index, std::vector<Keyframe> keys);
  void ResetToDefault(PF_ParamIndex index);

  // The value at `seconds`, in user units (points in full-resolution layer
  // pixels, percent defaults resolved against the layer size). Popups and
  // checkboxes hold the previous key instead of interpolating.
  ParamValue ValueAt(PF_ParamIndex index, double seconds, A_long layer_width,
                     A_long layer_height) const;

  // The full record a checkout hands out: a copy of the definition with the
  // value fields set for `seconds`: decimals rounded to 16.16, points scaled
  // by the downsample factor, colours as 8-bit values. Returns
  // PF_Err_INVALID_INDEX (record cleared) for an unknown index; a layer
  // parameter's world is left to the caller.
  PF_Err Fill(PF_ParamIndex index, double seconds, const CheckoutGeometry& geometry,
              PF_ParamDef* record) const;

  // The float colour of a colour parameter at `seconds`.
  PF_PixelFloat FloatColorAt(PF_ParamIndex index, double seconds) const;

  UiState ui_state(PF_ParamIndex index) const;
  void SetUiState(PF_ParamIndex index, UiState state);

 private:
  struct Track {
    std::vector<Keyframe> keys;  // one key when constant
    bool point_in_percent = false;  // the definition's default, not yet set
  };
  Track DefaultTrack(PF_ParamIndex index) const;
  const PF_ParamDef& CheckedDefinition(PF_ParamIndex index) const;
  ParamValue Clamp(const PF_ParamDef& def, ParamValue value, bool& clamped) const;
  ParamValue Evaluate(const PF_ParamDef& def, const Track& track, double seconds,
                      A_long layer_width, A_long layer_height) const;

  mutable std::shared_mutex mutex_;
  ParamDefinitions definitions_;
  std::vector<Track> tracks_;
  std::vector<UiState> ui_;
};

}  // namespace host
