/*
 * Turns a host's untyped parameter calls into values in the module's store or into the instance's
 * own time settings, and each update into a rendered frame or a fallback: the input copied
 * through, or zeroed pixels when there is none. Setters refuse, clamp or store a value and either
 * warn or clear the control's last warning. An update settles the row layout, asks the slice
 * watch, copies the time settings, converts the time and renders. One mutex guards time settings,
 * handed-out texts and message memory; the warning helpers lock it themselves, so callers must
 * have released it.
 */
#include "programs/frei0r/filter_instance.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "programs/frei0r/host_string.h"
#include "programs/frei0r/rgba_frame.h"

namespace orbulet_frei0r {
namespace {

// Message keys beyond the controls' indices.
constexpr int kTimeKey = -1;
constexpr int kRenderKey = -2;
constexpr int kLayoutKey = -3;

// Times below this, in any unit, are no times: a host's "no timestamp"
// value scaled to its unit (ffmpeg: INT64_MIN times the time base).
constexpr double kTimelessBelow = -1e12;

std::string Number(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// The check runs on the unsigned value, before the cast, so 4000000000 is refused and does not
// turn into a negative side. A bad size throws before the module is opened.
A_long CheckedSide(unsigned side, const char* what) {
  if (side == 0 || side > FilterInstance::kMaxSide) {
    throw std::invalid_argument(std::string("a frame ") + what + " of " + std::to_string(side) +
                                " pixels: the effect renders 1 to " +
                                std::to_string(FilterInstance::kMaxSide));
  }
  return static_cast<A_long>(side);
}

}  // namespace

StoredValue StoredValueOf(const Control& control, const host::ParamStore& store, A_long width,
                          A_long height) {
  // The inverse of what the setters store. Width and height must not be 0, and time controls must
  // not come here: they would fall to the default and be read as sliders.
  switch (control.kind) {
    case ControlKind::kPopup: {
      // The store counts popup entries from 1, the list from 0: a stored 3 reads choices[2]. A
      // stored 0 would wrap to a huge index, and at() would throw.
      const auto choice =
          static_cast<std::size_t>(std::lround(store.ValueAt(control.param, 0.0, width, height).x));
      return control.choices.at(choice - 1);
    }
    case ControlKind::kColor: {
      const PF_PixelFloat color = store.FloatColorAt(control.param, 0.0);
      return f0r_param_color_t{color.red, color.green, color.blue};
    }
    case ControlKind::kPointX:
    case ControlKind::kPointY: {
      const host::ParamValue point = store.ValueAt(control.param, 0.0, width, height);
      return control.kind == ControlKind::kPointX ? point.x / width : point.y / height;
    }
    case ControlKind::kCheckbox:
      return store.ValueAt(control.param, 0.0, width, height).x;
    default:  // sliders and angles
      return FractionOfValue(control, store.ValueAt(control.param, 0.0, width, height).x);
  }
}

// Members are initialised in the order the class declares them, so the catalog and both sides are
// in place before effect_ and slices_ use them. The slice watch gets the frame's size in bytes,
// multiplied in a wide unsigned type: 30000 x 30000 x 4 is 3600000000, beyond a signed 32-bit
// number.
FilterInstance::FilterInstance(std::shared_ptr<const PluginCatalog> catalog, unsigned width,
                               unsigned height, Report report)
    : catalog_(std::move(catalog)),
      width_(CheckedSide(width, "width")),
      height_(CheckedSide(height, "height")),
      report_(std::move(report)),
      // The pool is given before the first command, which would otherwise
      // start a default pool of its own for the session.
      effect_(catalog_->module, catalog_->rows),
      slices_(static_cast<std::uintptr_t>(width_) * static_cast<std::uintptr_t>(height_) * 4),
      texts_(catalog_->controls.size()) {
  // The session gets the address of a member. The class cannot be copied, so that address holds
  // for the instance's life, and composition_ is declared before effect_, so it is destroyed after
  // it.
  effect_.session().SetComposition(&composition_, 0);
}

const Control* FilterInstance::ControlAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= catalog_->controls.size()) {
    return nullptr;
  }
  return &catalog_->controls[static_cast<std::size_t>(index)];
}

void FilterInstance::SetParam(int index, const void* value) {
  const Control* control = ControlAt(index);
  if (control == nullptr || value == nullptr) {
    return;
  }
  switch (control->f0r_type) {
    case F0R_PARAM_STRING:
      SetText(index, *control, HostString(value));
      break;
    case F0R_PARAM_COLOR:
      SetColor(index, *control, *static_cast<const f0r_param_color_t*>(value));
      break;
    default:  // doubles and bools
      SetFraction(index, *control, *static_cast<const double*>(value));
      break;
  }
}

// NaN leaves the store untouched, while a value outside 0 to 1 is still stored, at the nearer end:
// 1.5 for a slider of 0 to 5 warns and stores 5.
void FilterInstance::SetFraction(int index, const Control& control, double value) {
  bool clamped = false;
  const std::optional<double> fraction = ReadFraction(value, clamped);
  if (!fraction) {
    Warn(index, control.name + ": " + Number(value) + " is not a number; the value stays");
    return;
  }
  if (clamped) {
    Warn(index, control.name + ": " + Number(value) + " lies outside 0 to 1; clamped to " +
                    Number(*fraction));
  } else {
    // Not called for a clamped value, as clearing the key would bring the same warning back on
    // every frame.
    Accepted(index);
  }
  host::ParamStore& store = effect_.session().params();
  switch (control.kind) {
    case ControlKind::kPointX:
    case ControlKind::kPointY: {
      // Two controls share one point parameter, so the other coordinate is read back and stored
      // again unchanged. In a frame 96 wide, 0.25 for X stores 24 and keeps y.
      const host::ParamValue point = store.ValueAt(control.param, 0.0, width_, height_);
      if (control.kind == ControlKind::kPointX) {
        store.SetPoint(control.param, *fraction * width_, point.y);
      } else {
        store.SetPoint(control.param, point.x, *fraction * height_);
      }
      break;
    }
    case ControlKind::kCheckbox:
      store.SetValue(control.param, *fraction >= 0.5 ? 1.0 : 0.0);
      break;
    default:  // sliders and angles
      store.SetValue(control.param, ValueOfFraction(control, *fraction));
      break;
  }
}

// Time settings stay in the instance under the mutex, while popup choices go to the module's
// store. Every refusal returns from its case; only an accepted text reaches the end and clears the
// key.
void FilterInstance::SetText(int index, const Control& control, const char* text) {
  if (text == nullptr) {
    return;
  }
  const std::string_view view(text);
  // Quoted shortened: a host may hand over any amount of text.
  const auto refuse = [&](const std::string& expected, const std::string& kept) {
    Warn(index, control.name + ": \"" + std::string(view.substr(0, 64)) +
                    (view.size() > 64 ? "..." : "") + "\" is not " + expected + "; keeping " +
                    kept);
  };
  switch (control.kind) {
    case ControlKind::kFrameRate: {
      const std::optional<host::FrameRate> rate = ReadFrameRate(view);
      std::unique_lock<std::mutex> lock(mutex_);
      if (!rate) {
        const std::string kept = FrameRateText(rate_);
        // The kept text is copied under the lock, which must then be released: refuse calls Warn,
        // which takes the same non-recursive mutex. The other time controls follow the same order.
        lock.unlock();
        refuse("a frame rate (a whole number, a ratio such as 30000/1001 or a decimal such as "
               "29.97, each term 1 to " + std::to_string(kMaxRateTerm) + ")",
               kept);
        return;
      }
      rate_ = *rate;
      // Leaving the case's block releases the lock before Accepted takes it.
      break;
    }
    case ControlKind::kTimeOffset: {
      const std::optional<double> seconds = ReadSeconds(view);
      std::unique_lock<std::mutex> lock(mutex_);
      if (!seconds) {
        const std::string kept = SecondsText(offset_seconds_);
        lock.unlock();
        refuse("a number of seconds (at most " + SecondsText(kMaxOffsetSeconds) + " either way)",
               kept);
        return;
      }
      offset_seconds_ = *seconds;
      break;
    }
    case ControlKind::kTimeUnit: {
      const std::optional<TimeUnit> unit = ReadTimeUnit(view);
      std::unique_lock<std::mutex> lock(mutex_);
      if (!unit) {
        const std::string kept(TimeUnitName(unit_));
        lock.unlock();
        refuse("a time unit (auto, ms or s)", kept);
        return;
      }
      unit_ = *unit;
      break;
    }
    default: {  // popups
      const std::optional<int> choice = ReadPopup(control, view);
      if (!choice) {
        const auto current = static_cast<std::size_t>(
            std::lround(effect_.session().params().ValueAt(control.param, 0.0, width_, height_).x));
        refuse("an entry (" + control.explanation + ")", control.choices.at(current - 1));
        return;
      }
      effect_.session().params().SetValue(control.param, *choice);
      break;
    }
  }
  Accepted(index);
}

void FilterInstance::SetColor(int index, const Control& control, const f0r_param_color_t& color) {
  if (std::isnan(color.r) || std::isnan(color.g) || std::isnan(color.b)) {
    Warn(index, control.name + ": a channel is not a number; the colour stays");
    return;
  }
  // The store does the clamping and tells of it afterwards, so the colour is already set when the
  // warning goes out: 2, 0.5, -1 becomes 1, 0.5, 0.
  const host::SetOutcome outcome =
      effect_.session().params().SetColorFloat(control.param, {1.0f, color.r, color.g, color.b});
  if (outcome.clamped) {
    Warn(index, control.name + ": a channel lies outside 0 to 1; clamped");
  } else {
    Accepted(index);
  }
}

void FilterInstance::GetParam(int index, void* value) {
  const Control* control = ControlAt(index);
  if (control == nullptr || value == nullptr) {
    return;
  }
  // Takes the mutex itself, so the cases below unlock before calling it. Each control has its own
  // slot, so reading one leaves the text handed out for another valid.
  const auto hand_out = [&](std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string& kept = texts_[static_cast<std::size_t>(index)];
    kept = std::move(text);
    *static_cast<const char**>(value) = kept.c_str();
  };
  switch (control->kind) {
    case ControlKind::kFrameRate: {
      std::unique_lock<std::mutex> lock(mutex_);
      std::string text = FrameRateText(rate_);
      lock.unlock();
      hand_out(std::move(text));
      break;
    }
    case ControlKind::kTimeUnit: {
      std::unique_lock<std::mutex> lock(mutex_);
      std::string text(TimeUnitName(unit_));
      lock.unlock();
      hand_out(std::move(text));
      break;
    }
    case ControlKind::kTimeOffset: {
      std::unique_lock<std::mutex> lock(mutex_);
      std::string text = SecondsText(offset_seconds_);
      lock.unlock();
      hand_out(std::move(text));
      break;
    }
    default: {
      const StoredValue stored =
          StoredValueOf(*control, effect_.session().params(), width_, height_);
      if (const auto* text = std::get_if<std::string>(&stored)) {
        hand_out(*text);
      } else if (const auto* color = std::get_if<f0r_param_color_t>(&stored)) {
        *static_cast<f0r_param_color_t*>(value) = *color;
      } else {
        *static_cast<double*>(value) = std::get<double>(stored);
      }
      break;
    }
  }
}

const CallingHost& FilterInstance::Caller(const void* code_address) {
  std::call_once(caller_once_, [&] { caller_ = IdentifyCaller(code_address); });
  return caller_;
}

void FilterInstance::Update(double time, const std::uint32_t* input, std::uint32_t* output,
                            const CallingHost& host) noexcept {
  if (output == nullptr) {
    return;
  }
  // Rows without padding are assumed until RenderOrPassThrough sets the stride through the
  // reference, so the handler below copies or clears with the best layout known when the failure
  // came.
  A_long stride = width_;
  try {
    RenderOrPassThrough(time, input, output, host, stride);
  } catch (const std::exception& error) {
    // Whatever failed (memory above all, for a message too), the host gets a
    // whole frame, never its own buffer's old contents.
    if (input == nullptr) {
      for (A_long y = 0; y < height_; ++y) {
        std::memset(output + static_cast<std::size_t>(y) * stride, 0,
                    static_cast<std::size_t>(width_) * 4);
      }
    } else {
      PassThrough(input, output, stride);
    }
    ReportFailureOnce(error.what());
  }
}

void FilterInstance::ReportFailureOnce(const char* what) noexcept {
  if (failure_reported_.exchange(true)) {
    return;
  }
  try {
    report_(std::string("a frame could not be rendered (") + what +
            "); passing the input through. Said once: later frames that fail pass through "
            "silently");
  } catch (...) {
    // Building the message above takes memory, which may be just what ran out; this one is a
    // literal.
    std::fputs("orbulet frei0r filter: a frame could not be rendered; passing the input "
               "through\n",
               stderr);
  }
}

void FilterInstance::RenderOrPassThrough(double time, const std::uint32_t* input,
                                         std::uint32_t* output, const CallingHost& host,
                                         A_long& stride) {
  const RowLayout layout = RowLayoutOf(host, width_);
  // With an unknown layout the frame's width stands in, so that passing through still has a
  // stride; such a frame is not rendered.
  stride = layout.stride.value_or(width_);
  // Kept to the end of the method, because it is asked again after the render: that the frame is a
  // slice may only show while it renders.
  const SliceWatch::Update update = slices_.Begin(time, input, output);
  if (update.Sliced()) {
    ReportSliced();
    PassThrough(input, output, stride);
    return;
  }
  if (input == nullptr) {
    Warn(kRenderKey, "the host gave no input frame; the output is left transparent");
    for (A_long y = 0; y < height_; ++y) {
      std::memset(output + static_cast<std::size_t>(y) * stride, 0,
                  static_cast<std::size_t>(width_) * 4);
    }
    return;
  }
  if (!layout.stride) {
    Warn(kLayoutKey, layout.why);
    PassThrough(input, output, stride);
    return;
  }
  host::RenderSettings settings;
  TimeUnit unit;
  double offset = 0.0;
  {
    // One copy under the lock gives the frame a matching set of settings, and the mutex is free
    // again before TimeOf takes it and before the render.
    std::lock_guard<std::mutex> lock(mutex_);
    settings.rate = rate_;
    unit = unit_;
    offset = offset_seconds_;
  }
  if (unit == TimeUnit::kHost) {
    unit = HostTimeUnit(host);
  }
  const A_long module_time = TimeOf(time, unit, offset, settings.rate);
  std::string failure;
  try {
    // The output stays untouched until the render has succeeded, so a frame rendered in place,
    // with input and output the same, still holds its input when the module fails.
    const host::FrameResult result = effect_.RenderLayer(
        WorldFromRgba(input, width_, height_, stride, *catalog_->rows), module_time, settings);
    if (result.error == PF_Err_NONE && !update.Sliced()) {
      WriteRgba(result.frame, output, stride, *catalog_->rows);
      // Forgets the last failure, so one that returns after a good frame is said again.
      Accepted(kRenderKey);
      return;
    }
    if (result.error != PF_Err_NONE) {
      failure = "the module returned error " + std::to_string(result.error);
    }
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (update.Sliced()) {
    ReportSliced();
  } else {
    Warn(kRenderKey, "a frame was not rendered (" + failure + "); passing the input through");
  }
  PassThrough(input, output, stride);
}

A_long FilterInstance::TimeOf(double time, TimeUnit unit, double offset,
                              const host::FrameRate& rate) {
  bool clamped = false;
  // NaN needs its own test, since every ordering comparison with it is false. A time of -40 is
  // above the limit and goes on to be clamped instead.
  if (std::isnan(time) || time < kTimelessBelow) {
    double counted = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Counts from 0, and only frames without a time. The 13th such frame at 30/1 gets 12 * 1 /
      // 30 = 0.4 seconds, whatever unit the host uses; the offset still applies.
      counted = static_cast<double>(counted_frames_++);
    }
    Warn(kTimeKey, "the host gives frames no time (ffmpeg 5.1 does for frames it copies to "
                   "relay their rows); frames are counted from the first instead");
    return ModuleTime(counted * rate.step / rate.scale, TimeUnit::kSeconds, offset, rate,
                      clamped);
  }
  const A_long module_time = ModuleTime(time, unit, offset, rate, clamped);
  if (clamped) {
    // Said once: the same message for every such frame.
    Warn(kTimeKey, "frame times before 0 or beyond the effect's 32-bit times render at the "
                   "nearest time the effect has");
  }
  return module_time;
}

void FilterInstance::PassThrough(const std::uint32_t* input, std::uint32_t* output,
                                 A_long stride) const {
  if (input == nullptr || input == output) {
    return;
  }
  // Row by row: padding between rows may belong to no frame of the host's.
  for (A_long y = 0; y < height_; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * stride;
    std::memcpy(output + start, input + start, static_cast<std::size_t>(width_) * 4);
  }
}

void FilterInstance::ReportSliced() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sliced_reported_) {
      return;
    }
    sliced_reported_ = true;
  }
  // Called without the lock, here and in Warn, so a report that calls back into the instance does
  // not wait for itself. Two threads may therefore be inside report_ at once.
  report_("the host splits frames into slices of " + std::to_string(width_) + "x" +
          std::to_string(height_) +
          " (MLT does when the filter has a threads property); the particles belong to the "
          "whole frame, so the frames pass through unchanged. Remove the filter's threads "
          "property, or set it to 1, to render the effect");
}

void FilterInstance::Warn(int key, const std::string& message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A new key starts as an empty text. Only the last message is kept, so two texts taking turns
    // under one key are both said each time.
    std::string& last = said_[key];
    if (last == message) {
      return;
    }
    last = message;
  }
  report_(message);
}

void FilterInstance::Accepted(int key) {
  std::lock_guard<std::mutex> lock(mutex_);
  said_.erase(key);
}

}  // namespace orbulet_frei0r
