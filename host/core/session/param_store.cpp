/*
 * Holds a track of keyframes and a pair of UI flags for each parameter definition, all three lists
 * sharing one index. The value setters check the type and end in SetKeyframes, which clamps, sorts
 * and replaces the whole track; the readers work out the value at a given time through Evaluate.
 * One mutex guards everything: readers share it, while Reset, SetKeyframes and SetUiState hold it
 * alone. The private helpers take no lock and rely on their caller holding it.
 */
#include "host/core/session/param_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include "host/core/session/fixed_point.h"
#include "host/core/session/internal/pixel_values.h"

namespace host {
namespace {

bool HasValue(PF_ParamType type) {
  switch (type) {
    case PF_Param_FIX_SLIDER:
    case PF_Param_ANGLE:
    case PF_Param_CHECKBOX:
    case PF_Param_COLOR:
    case PF_Param_POINT:
    case PF_Param_POPUP:
      return true;
    default:
      return false;
  }
}

// Choices and on/off states take no in-between values.
bool IsDiscrete(PF_ParamType type) {
  return type == PF_Param_POPUP || type == PF_Param_CHECKBOX;
}

// Raises `clamped` but never lowers it, so one flag can gather the result over several channels
// and keys. Needs low <= high, as std::clamp does.
double ClampInto(double value, double low, double high, bool& clamped) {
  const double result = std::clamp(value, low, high);
  if (result != value) clamped = true;
  return result;
}

float ClampChannel(float value, bool& clamped) {
  const float result = std::clamp(value, 0.0f, 1.0f);
  if (result != value) clamped = true;
  return result;
}

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

std::string Describe(PF_ParamIndex index, const PF_ParamDef& def) {
  return "parameter " + std::to_string(index) + " (\"" + def.name + "\")";
}

}  // namespace

ParamValue ParamValue::Color8(PF_Pixel color) {
  ParamValue value;
  value.color = FloatOf(color);
  return value;
}

// Index 0, the host's own layer, thus exists before any module has registered its parameters.
ParamStore::ParamStore() { Reset(ParamDefinitions()); }

// Drops every value and UI state set so far; the tracks and flags are rebuilt from the new
// definitions in index order.
void ParamStore::Reset(ParamDefinitions definitions) {
  std::unique_lock lock(mutex_);
  definitions_ = std::move(definitions);
  tracks_.clear();
  ui_.clear();
  for (A_long i = 0; i < definitions_.size(); ++i) {
    tracks_.push_back(DefaultTrack(i));
    ui_.push_back({definitions_.at(i).ui_flags, definitions_.at(i).flags});
  }
}

// Hands out a copy, whose popup names are its own, so it stays usable after a later Reset.
ParamDefinitions ParamStore::definitions() const {
  std::shared_lock lock(mutex_);
  return definitions_;
}

A_long ParamStore::size() const {
  std::shared_lock lock(mutex_);
  return definitions_.size();
}

// A type without a value gets a track with no keys, which Evaluate reads as a default ParamValue.
// Defaults are taken as the definition gives them, without clamping.
ParamStore::Track ParamStore::DefaultTrack(PF_ParamIndex index) const {
  const PF_ParamDef& def = definitions_.at(index);
  Track track;
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER:
      track.keys.push_back({0.0, ParamValue::Scalar(FromFixed(def.u.fd.dephault))});
      break;
    case PF_Param_ANGLE:
      track.keys.push_back({0.0, ParamValue::Scalar(FromFixed(def.u.ad.dephault))});
      break;
    case PF_Param_CHECKBOX:
      track.keys.push_back({0.0, ParamValue::Scalar(def.u.bd.dephault)});
      break;
    case PF_Param_POPUP:
      track.keys.push_back({0.0, ParamValue::Scalar(def.u.pd.dephault)});
      break;
    case PF_Param_COLOR:
      track.keys.push_back({0.0, ParamValue::Color8(def.u.cd.dephault)});
      break;
    case PF_Param_POINT:
      // Point defaults are percent of the layer's width and height.
      track.keys.push_back({0.0, ParamValue::Point(FromFixed(def.u.td.x_dephault),
                                                   FromFixed(def.u.td.y_dephault))});
      // The layer's size is not known here, so the percentage is kept and turned into pixels on
      // each read.
      track.point_in_percent = true;
      break;
    default:
      break;
  }
  return track;
}

// For callers that need a value: refuses unknown indices as well as types that hold none, such as
// layers.
const PF_ParamDef& ParamStore::CheckedDefinition(PF_ParamIndex index) const {
  if (!definitions_.Contains(index)) {
    throw std::invalid_argument("no parameter with index " + std::to_string(index));
  }
  const PF_ParamDef& def = definitions_.at(index);
  if (!HasValue(def.param_type)) {
    throw std::invalid_argument(Describe(index, def) + " takes no value");
  }
  return def;
}

// Angles and points pass through unchanged, so an angle may run past a full turn.
ParamValue ParamStore::Clamp(const PF_ParamDef& def, ParamValue value,
                             bool& clamped) const {
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER:
      value.x = ClampInto(value.x, FromFixed(def.u.fd.valid_min),
                          FromFixed(def.u.fd.valid_max), clamped);
      break;
    case PF_Param_POPUP:
      // Rounding comes first and does not count as clamping: with 4 choices, 2.6 becomes 3 and
      // leaves `clamped` alone, while 7 becomes 4 and sets it.
      value.x = ClampInto(std::round(value.x), 1.0, def.u.pd.num_choices, clamped);
      break;
    case PF_Param_CHECKBOX:
      value.x = ClampInto(std::round(value.x), 0.0, 1.0, clamped);
      break;
    case PF_Param_COLOR:
      value.color.alpha = ClampChannel(value.color.alpha, clamped);
      value.color.red = ClampChannel(value.color.red, clamped);
      value.color.green = ClampChannel(value.color.green, clamped);
      value.color.blue = ClampChannel(value.color.blue, clamped);
      break;
    default:
      break;
  }
  return value;
}

SetOutcome ParamStore::SetValue(PF_ParamIndex index, double value) {
  {
    std::shared_lock lock(mutex_);
    const PF_ParamDef& def = CheckedDefinition(index);
    if (def.param_type == PF_Param_POINT || def.param_type == PF_Param_COLOR) {
      throw std::invalid_argument(Describe(index, def) + " takes no single number");
    }
  }
  return SetKeyframes(index, {{0.0, ParamValue::Scalar(value)}});
}

SetOutcome ParamStore::SetPoint(PF_ParamIndex index, double x_px, double y_px) {
  {
    std::shared_lock lock(mutex_);
    const PF_ParamDef& def = CheckedDefinition(index);
    if (def.param_type != PF_Param_POINT) {
      throw std::invalid_argument(Describe(index, def) + " is not a point");
    }
  }
  return SetKeyframes(index, {{0.0, ParamValue::Point(x_px, y_px)}});
}

SetOutcome ParamStore::SetColorFloat(PF_ParamIndex index, PF_PixelFloat color) {
  {
    std::shared_lock lock(mutex_);
    const PF_ParamDef& def = CheckedDefinition(index);
    if (def.param_type != PF_Param_COLOR) {
      throw std::invalid_argument(Describe(index, def) + " is not a colour");
    }
  }
  return SetKeyframes(index, {{0.0, ParamValue::ColorFloat(color)}});
}

// The one place that changes a track after Reset. Whatever it refuses throws before the track is
// touched, so the old values stay in force.
SetOutcome ParamStore::SetKeyframes(PF_ParamIndex index, std::vector<Keyframe> keys) {
  std::unique_lock lock(mutex_);
  const PF_ParamDef& def = CheckedDefinition(index);
  if (keys.empty()) {
    tracks_[static_cast<std::size_t>(index)] = DefaultTrack(index);
    return {};
  }
  // A single key is still allowed, since Evaluate holds it for all times.
  if (keys.size() > 1 && (def.flags & PF_ParamFlag_CANNOT_TIME_VARY)) {
    throw std::invalid_argument(Describe(index, def) + " cannot vary over time");
  }
  SetOutcome outcome;
  for (Keyframe& key : keys) key.value = Clamp(def, key.value, outcome.clamped);
  // Evaluate searches by time and needs this order. Being stable, the sort leaves keys of equal
  // time as they were given, so the later one takes over from that moment between the track's
  // ends.
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) {
    return a.seconds < b.seconds;
  });
  // Points set by a caller are pixels of the full-size layer, so the percent mark of the default
  // track goes.
  tracks_[static_cast<std::size_t>(index)] = Track{std::move(keys), false};
  return outcome;
}

void ParamStore::ResetToDefault(PF_ParamIndex index) { SetKeyframes(index, {}); }

ParamValue ParamStore::Evaluate(const PF_ParamDef& def, const Track& track,
                                double seconds, A_long layer_width,
                                A_long layer_height) const {
  if (track.keys.empty()) return {};
  const std::vector<Keyframe>& keys = track.keys;
  ParamValue value;
  // Outside the keys the nearest end's value holds, without extrapolation. What remains lies
  // strictly between the first and last times, so the search below finds a key on either side.
  if (seconds <= keys.front().seconds) {
    value = keys.front().value;
  } else if (seconds >= keys.back().seconds) {
    value = keys.back().value;
  } else {
    const auto next = std::upper_bound(
        keys.begin(), keys.end(), seconds,
        [](double s, const Keyframe& key) { return s < key.seconds; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    if (IsDiscrete(def.param_type)) {
      // The earlier choice holds until the next key's time is reached.
      value = a.value;
    } else {
      // Never divides by zero, because a.seconds <= seconds < b.seconds. With keys of 10 at 0 s
      // and 30 at 2 s, 0.5 s gives t = 0.25 and the value 15.
      const double t = (seconds - a.seconds) / (b.seconds - a.seconds);
      value.x = Lerp(a.value.x, b.value.x, t);
      value.y = Lerp(a.value.y, b.value.y, t);
      auto channel = [t](float p, float q) { return static_cast<float>(Lerp(p, q, t)); };
      value.color = {channel(a.value.color.alpha, b.value.color.alpha),
                     channel(a.value.color.red, b.value.color.red),
                     channel(a.value.color.green, b.value.color.green),
                     channel(a.value.color.blue, b.value.color.blue)};
    }
  }
  // A default of 50 on a layer 1920 wide gives 960.
  if (track.point_in_percent) {
    value.x = value.x * layer_width / 100.0;
    value.y = value.y * layer_height / 100.0;
  }
  return value;
}

ParamValue ParamStore::ValueAt(PF_ParamIndex index, double seconds, A_long layer_width,
                               A_long layer_height) const {
  std::shared_lock lock(mutex_);
  const PF_ParamDef& def = CheckedDefinition(index);
  return Evaluate(def, tracks_[static_cast<std::size_t>(index)], seconds, layer_width,
                  layer_height);
}

// Unlike ValueAt, reports a bad index by error code instead of throwing; the record is then left
// all zero.
PF_Err ParamStore::Fill(PF_ParamIndex index, double seconds,
                        const CheckoutGeometry& geometry, PF_ParamDef* record) const {
  std::memset(record, 0, sizeof *record);
  std::shared_lock lock(mutex_);
  if (!definitions_.Contains(index)) return PF_Err_INVALID_INDEX;
  const PF_ParamDef& def = definitions_.at(index);
  *record = def;
  // The current UI flags replace those of the definition, which keeps the registered ones. A
  // popup's namesptr still points into the store's own strings and holds only until the next
  // Reset.
  record->ui_flags = ui_[static_cast<std::size_t>(index)].ui_flags;
  record->flags = ui_[static_cast<std::size_t>(index)].flags;
  // A layer is no error: its record is the definition with the UI flags, and no value is filled
  // in.
  if (!HasValue(def.param_type)) return PF_Err_NONE;
  const ParamValue v = Evaluate(def, tracks_[static_cast<std::size_t>(index)], seconds,
                                geometry.layer_width, geometry.layer_height);
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER: record->u.fd.value = ToFixed(v.x); break;
    case PF_Param_ANGLE: record->u.ad.value = ToFixed(v.x); break;
    case PF_Param_CHECKBOX: record->u.bd.value = static_cast<A_long>(std::lround(v.x)); break;
    case PF_Param_POPUP: record->u.pd.value = static_cast<A_long>(std::lround(v.x)); break;
    case PF_Param_COLOR:
      record->u.cd.value = {Channel8OfFloat(v.color.alpha), Channel8OfFloat(v.color.red),
                            Channel8OfFloat(v.color.green), Channel8OfFloat(v.color.blue)};
      break;
    case PF_Param_POINT: {
      // Points are handed out in the render's (downsampled) pixels.
      const PF_RationalScale dx = geometry.downsample_x;
      const PF_RationalScale dy = geometry.downsample_y;
      // At a downsample of 1/2, x = 960 goes out as 480 in fixed point.
      record->u.td.x_value = ToFixed(v.x * dx.num / static_cast<double>(dx.den));
      record->u.td.y_value = ToFixed(v.y * dy.num / static_cast<double>(dy.den));
      break;
    }
    default:
      break;
  }
  return PF_Err_NONE;
}

// The colour as stored, without the rounding to 8 bits that Fill's record brings.
PF_PixelFloat ParamStore::FloatColorAt(PF_ParamIndex index, double seconds) const {
  std::shared_lock lock(mutex_);
  const PF_ParamDef& def = CheckedDefinition(index);
  if (def.param_type != PF_Param_COLOR) {
    throw std::invalid_argument(Describe(index, def) + " is not a colour");
  }
  // The layer size can be 0 because only default point tracks are scaled by it.
  return Evaluate(def, tracks_[static_cast<std::size_t>(index)], seconds, 0, 0).color;
}

ParamStore::UiState ParamStore::ui_state(PF_ParamIndex index) const {
  std::shared_lock lock(mutex_);
  // Checks the index alone, since parameters without a value have UI flags too.
  if (!definitions_.Contains(index)) {
    throw std::invalid_argument("no parameter with index " + std::to_string(index));
  }
  return ui_[static_cast<std::size_t>(index)];
}

void ParamStore::SetUiState(PF_ParamIndex index, UiState state) {
  std::unique_lock lock(mutex_);
  if (!definitions_.Contains(index)) {
    throw std::invalid_argument("no parameter with index " + std::to_string(index));
  }
  // Only Fill and ui_state see the change; the registered flags, which SetKeyframes consults, stay
  // as they were.
  ui_[static_cast<std::size_t>(index)] = state;
}

}  // namespace host
