// One frei0r instance: an instance of the module of its own (the host
// core's ModuleInstance, opened as every host opens it), at one frame size, and the host's current values of the filter's controls.
//
// Each update renders one whole frame through the same host services as
// orbulet render: the input frame becomes the effect's layer, the frame is
// rendered by the smart path at 8 bits in a composition of its own, and the
// output world becomes the output frame. Instances share only the catalog,
// so any number may render at once on different threads.
//
// Bad values never reach the module: NaN and unknown texts are refused
// (the control keeps its value), values outside 0..1 clamped, each with a
// message; a message is not repeated while the host keeps sending the same
// bad value (MLT sets every control on every frame).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "programs/frei0r/calling_host.h"
#include "programs/frei0r/control_values.h"
#include "programs/frei0r/frei0r_api.h"
#include "programs/frei0r/plugin_catalog.h"
#include "programs/frei0r/slice_watch.h"
#include "host/core/composition/composition.h"
#include "host/core/session/module_instance.h"

namespace orbulet_frei0r {

using Report = std::function<void(const std::string& message)>;

// The frei0r value of a control that stands for one of the module's
// parameters (not the time controls), as `store` holds it for a frame of
// `width` x `height`: what a host reads back with f0r_get_param_value, and
// what sets the parameter to that value again.
using StoredValue = std::variant<double, std::string, f0r_param_color_t>;
StoredValue StoredValueOf(const Control& control, const host::ParamStore& store, A_long width,
                          A_long height);

class FilterInstance {
 public:
  // The largest frame side a host may ask for, as for the layers of a
  // compositing host: anything larger is refused before memory is taken.
  static constexpr unsigned kMaxSide = 30000;

  // Throws std::invalid_argument for a size of 0 or beyond kMaxSide and
  // host::RenderError when the module fails its set-up.
  FilterInstance(std::shared_ptr<const PluginCatalog> catalog, unsigned width, unsigned height,
                 Report report);
  FilterInstance(const FilterInstance&) = delete;
  FilterInstance& operator=(const FilterInstance&) = delete;

  // `value` points at the frei0r value of control `index`'s type (for
  // strings: at a char*, or, as GStreamer passes a string it changes during
  // playback, the char* itself). Unknown indices and null values are
  // ignored.
  void SetParam(int index, const void* value);
  // Strings handed out stay valid until the next GetParam of the control.
  void GetParam(int index, void* value);

  // `time` in the Time Unit control's unit (auto: `host`'s), with rows
  // laid out as `host` lays them out. A sliced instance, a frame the module
  // fails to render, a row layout the filter cannot know or a missing input
  // passes the input through unchanged (and says so once). Frames a host
  // sends without a time (NaN, or its "no timestamp" value) are counted from
  // the first instead. Anything else that fails (memory, a thread) passes
  // the input through too, said the first time.
  void Update(double time, const std::uint32_t* input, std::uint32_t* output,
              const CallingHost& host) noexcept;

  // The host that calls the instance: identified from `code_address` (a
  // return address into the caller) on the first call and kept.
  const CallingHost& Caller(const void* code_address);

 private:
  const Control* ControlAt(int index) const;
  void SetFraction(int index, const Control& control, double value);
  void SetText(int index, const Control& control, const char* text);
  void SetColor(int index, const Control& control, const f0r_param_color_t& color);
  // Says `message` unless it was the last thing said about `key`; an
  // accepted value clears the key.
  void Warn(int key, const std::string& message);
  void Accepted(int key);
  A_long TimeOf(double time, TimeUnit unit, double offset, const host::FrameRate& rate);
  // `stride` is set as soon as the rows' layout is known.
  void RenderOrPassThrough(double time, const std::uint32_t* input, std::uint32_t* output,
                           const CallingHost& host, A_long& stride);
  void ReportFailureOnce(const char* what) noexcept;
  void PassThrough(const std::uint32_t* input, std::uint32_t* output, A_long stride) const;
  void ReportSliced();

  std::shared_ptr<const PluginCatalog> catalog_;
  const A_long width_;
  const A_long height_;
  Report report_;
  host::Composition composition_;  // the effect's layer alone
  host::ModuleInstance effect_;
  SliceWatch slices_;

  std::mutex mutex_;  // the members below
  host::FrameRate rate_;
  TimeUnit unit_ = TimeUnit::kHost;
  double offset_seconds_ = 0.0;
  std::vector<std::string> texts_;  // strings handed out, per control
  std::map<int, std::string> said_;
  bool sliced_reported_ = false;
  std::atomic<bool> failure_reported_{false};
  long long counted_frames_ = 0;  // frames rendered without a host time

  std::once_flag caller_once_;
  CallingHost caller_;
};

}  // namespace orbulet_frei0r
