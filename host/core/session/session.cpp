/*
 * Runs a module's commands and frame renders, each through a HostCall of its own that lives for
 * that one command and whose findings are copied into the returned result. The session holds what
 * calls share: the input layer with its prepared forms, the buffer pool, the parameters and the
 * row runner. A render makes or obtains an output world, lets the module fill it and turns it into
 * a whole frame by FrameOf. Parameter set-up replaces the stored definitions.
 */
#include "host/core/session/session.h"

#include <cstdio>
#include <stdexcept>

#include "host/core/session/internal/buffer_pool.h"
#include "host/core/session/pixel_convert.h"
#include "host/core/session/internal/prepared_inputs.h"
#include "host/core/session/world_fill.h"
#include "host/core/pixels/parallel_for.h"
#include "host/core/pixels/summed_area_table.h"

namespace host {
namespace {

constexpr A_long kDefaultLayerWidth = 320;
constexpr A_long kDefaultLayerHeight = 240;

// Copies what the caller needs out of the call, which ends with the command's function. The audit
// is taken only when recording and is otherwise left at its default.
CommandResult Finish(HostCall& call, PF_Err error) {
  CommandResult result;
  result.error = error;
  result.out_data = call.out_data();
  result.log = call.log();
  result.suites = call.suites();
  if (call.recording()) result.audit = call.audit();
  result.params_changed = call.params_changed();
  return result;
}

// The render's counterpart of Finish. Disposed worlds are moved into the result, while worlds
// still live are only counted, so this must run once the module has finished.
void CollectWorlds(HostCall& call, FrameResult& frame) {
  frame.temporary_worlds = call.TakeDisposedWorlds();
  frame.leaked_worlds = call.live_world_count();
  frame.layer_checkouts = call.layer_checkouts();
  frame.log = call.log();
  frame.suites = call.suites();
  if (call.recording()) frame.audit = call.audit();
}

}  // namespace

Session::Session(PF_EntryFunc entry)
    : entry_(entry),
      inputs_(std::make_shared<PreparedInputs>(
          OwnedWorld::Make(kDefaultLayerWidth, kDefaultLayerHeight, Depth::k8))),
      buffers_(std::make_shared<BufferPool>()) {
  // Checked after the members are built; throwing here means that no session with a null entry
  // exists.
  if (entry_ == nullptr) throw std::invalid_argument("no module entry point");
}

// A null module becomes a null entry, which the other constructor rejects. The module is stored in
// the member declared first, so it is released after the other members.
Session::Session(std::shared_ptr<const LoadedModule> module)
    : Session(module ? module->entry() : nullptr) {
  module_ = std::move(module);
}

Session::~Session() = default;

// A layer without pixels is refused before anything changes, so the old one stays in use. A fresh
// PreparedInputs drops the forms made from the old layer, and the peak count starts anew.
void Session::SetInputLayer(OwnedWorld layer) {
  if (!layer.has_pixels()) throw std::invalid_argument("the input layer has no pixels");
  layer.SetOrigin(0, 0);
  inputs_ = std::make_shared<PreparedInputs>(std::move(layer));
  buffers_->RestartPeak();
}

const OwnedWorld& Session::input_layer() const { return inputs_->layer(); }

// Helps only renders with the same depth and downsample factors, since the form is looked up by
// these.
void Session::PrepareInputFor(const RenderSettings& settings, const ParallelFor& parallel) {
  inputs_->FormFor(settings.depth, settings.downsample_x, settings.downsample_y)
      .tables->Build(parallel);
}

// Only the pointer is kept, so the composition must outlive the renders that use it.
void Session::SetComposition(const Composition* composition, A_long layer_index) {
  composition_ = composition;
  composition_layer_index_ = layer_index;
}

void Session::SetParallelFor(std::shared_ptr<const ParallelFor> parallel) {
  parallel_ = std::move(parallel);
}

// Concurrent first callers wait for one another here, so that just one default runner is made. A
// runner set beforehand is left in place.
const ParallelFor* Session::parallel() const {
  std::call_once(default_parallel_, [this] {
    if (!parallel_) parallel_ = MakeDefaultParallelFor();
  });
  return parallel_.get();
}

CommandResult Session::GlobalSetup(const RenderSettings& settings) {
  HostCall call(*this, 0, settings);
  const PF_Err error = call.Send(PF_Cmd_GLOBAL_SETUP);
  return Finish(call, error);
}

CommandResult Session::About(const std::string& initial_message,
                             const RenderSettings& settings) {
  HostCall call(*this, 0, settings);
  // Written before the command is sent, so the module finds the text and may replace it. Longer
  // messages are cut to fit the buffer, and the "%s" keeps percent signs in them literal.
  std::snprintf(call.out_data().return_msg, PF_MAX_RETURN_MSG_LEN, "%s",
                initial_message.c_str());
  const PF_Err error = call.Send(PF_Cmd_ABOUT);
  return Finish(call, error);
}

CommandResult Session::ParamsSetup(const RenderSettings& settings) {
  HostCall call(*this, 0, settings);
  ParamDefinitions definitions;
  // The call writes into this local list while the module runs, so params_ keeps its old
  // definitions until the command has returned.
  call.CollectDefinitions(&definitions);
  const PF_Err error = call.Send(PF_Cmd_PARAMS_SETUP);
  // Detaches the list before it is moved from, so the call no longer points at it.
  call.CollectDefinitions(nullptr);
  // What was added before a failure stays with the host.
  params_.Reset(std::move(definitions));
  return Finish(call, error);
}

// Shared by the parameter-UI commands. The flags are set before sending because the module may
// read them and change them in place; the outcome is in the result's out_data.
CommandResult Session::RunParamCommand(PF_Cmd cmd, A_long time,
                                       const RenderSettings& settings, void* extra,
                                       A_long out_flags2) {
  HostCall call(*this, time, settings);
  call.out_data().out_flags2 = out_flags2;
  const PF_Err error = call.Send(cmd, nullptr, extra);
  return Finish(call, error);
}

CommandResult Session::UserChangedParam(PF_ParamIndex changed, A_long time,
                                        const RenderSettings& settings) {
  // The command's extra record names the changed parameter.
  PF_ParamIndex extra = changed;
  // The address of a local is enough, as the command has finished by the time this returns.
  return RunParamCommand(PF_Cmd_USER_CHANGED_PARAM, time, settings, &extra, 0);
}

CommandResult Session::UpdateParamsUI(A_long time, const RenderSettings& settings) {
  return RunParamCommand(PF_Cmd_UPDATE_PARAMS_UI, time, settings, nullptr, 0);
}

CommandResult Session::QueryDynamicFlags(A_long time, A_long out_flags2,
                                         const RenderSettings& settings) {
  return RunParamCommand(PF_Cmd_QUERY_DYNAMIC_FLAGS, time, settings, nullptr, out_flags2);
}

// Gives the frame by one of three ways: a copy of the output (plain path), the output composed
// into a cleared frame (smart path), or the output's own pixels when they need not be kept and
// already cover the frame. The last way changes the caller's `output`.
OwnedWorld Session::FrameOf(OwnedWorld& output, A_long width, A_long height,
                            const RenderSettings& settings) const {
  const PF_EffectWorld& world = *output.world();
  // At half size a 320 x 240 layer needs a 160 x 120 output at origin 0, 0; the same size at
  // another origin still has to be composed.
  const bool whole = world.origin_x == 0 && world.origin_y == 0 && output.width() == width &&
                     output.height() == height && output.has_pixels();
  if (settings.keep_output || !whole) {
    return settings.path == RenderPath::kPlain ? output.Clone(buffers_)
                                               : ComposeIntoFrame(output, width, height, buffers_);
  }
  // After the move the depth must be read from `frame`; `output` gets a world of the same size
  // without pixels in place of the moved-from one.
  OwnedWorld frame = std::move(output);
  output = OwnedWorld::MakeWithoutPixels(width, height, frame.depth());
  return frame;
}

std::uint64_t Session::peak_frame_buffer_bytes() const { return buffers_->peak_bytes_out(); }

// Adds up the allocations by following the same choices as the render does, without allocating
// anything. It has to stay in step with FormFor, FrameOf and RenderFrame.
RenderMemory RenderMemoryOf(A_long layer_width, A_long layer_height, Depth layer_depth,
                            const RenderSettings& settings) {
  const A_long width = DownsampledSize(layer_width, settings.downsample_x);
  const A_long height = DownsampledSize(layer_height, settings.downsample_y);
  const std::uint64_t frame = OwnedWorld::BytesFor(width, height, settings.depth);
  RenderMemory memory;
  // PreparedInputs::FormFor: the layer itself when whole and at the
  // render's depth; else downsampled, then converted.
  const bool whole = settings.downsample_x.num == static_cast<A_long>(settings.downsample_x.den) &&
                     settings.downsample_y.num == static_cast<A_long>(settings.downsample_y.den);
  // Factors such as 2/2 count as whole. An 8-bit layer rendered whole at 16 bits counts one 8-bit
  // frame and two 16-bit ones; with nothing to change, the form costs nothing.
  if (!whole || layer_depth != settings.depth) {
    // The downsampled layer, its conversion and that put in a memory file,
    // all held at once.
    memory.prepared = OwnedWorld::BytesFor(width, height, layer_depth) + 2 * frame;
  }
  // Added on top of the form, and also when the form is the layer itself, since the table is a
  // separate allocation.
  if (settings.quality == PF_Quality_HI) {
    memory.prepared += settings.depth == Depth::k8    ? SummedAreaTable<PF_Pixel8>::BytesBound(width, height)
                       : settings.depth == Depth::k16 ? SummedAreaTable<PF_Pixel16>::BytesBound(width, height)
                                                      : SummedAreaTable<PF_PixelFloat>::BytesBound(width, height);
  }
  // The output; on the smart path a region is composed into a frame of its
  // own (FrameOf), as is every frame when the output is kept. HostCall's
  // input is a view of the form.
  const bool composed = settings.keep_output ||
                        (settings.path == RenderPath::kSmart && settings.region.has_value());
  // A region counts as composed even if it turns out to cover the whole frame, in which case
  // FrameOf can move the output and less is used.
  memory.per_call = (composed ? 2 : 1) * frame;
  memory.mapped_per_call = frame;
  return memory;
}

// Renders by the plain or the smart path. A module error does not cut the result short: the frame
// is still built from whatever the output holds, so callers must look at `error` first.
FrameResult Session::RenderFrame(A_long time, const RenderSettings& settings) {
  HostCall call(*this, time, settings);
  // A reference into the current inputs, which stays valid only while the input layer is not
  // replaced.
  const OwnedWorld& layer = input_layer();
  const A_long frame_width = DownsampledSize(layer.width(), settings.downsample_x);
  const A_long frame_height = DownsampledSize(layer.height(), settings.downsample_y);
  FrameResult result;
  result.path = settings.path;
  if (settings.path == RenderPath::kPlain) {
    // The prefill sets every pixel.
    result.output = OwnedWorld::Make(frame_width, frame_height, settings.depth,
                                     InitialPixels::kUnset, buffers_);
    // Must come before the command is sent: the world starts unset, and pixels the module leaves
    // alone would otherwise show old memory.
    FillArea(*result.output.world(), {0, 0, frame_width, frame_height},
             settings.output_prefill);
    result.error = call.Send(PF_Cmd_RENDER, result.output.world(), nullptr);
    result.frame = FrameOf(result.output, frame_width, frame_height, settings);
  } else {
    PF_RenderRequest request{};
    request.rect = RequestRect(settings, layer.width(), layer.height());
    request.field = PF_Field_FRAME;
    request.channel_mask = 0xF;  // alpha, red, green and blue
    result.error = call.PreRender(request, &result.pre_render);
    // Skipped after a failed pre-render, whose error is then the one reported.
    if (result.error == PF_Err_NONE) result.error = call.SmartRender(request);
    if (OwnedWorld* output = call.smart_output()) {
      // Moved out of the call so that the world outlives it.
      result.output = std::move(*output);
      result.frame = FrameOf(result.output, frame_width, frame_height, settings);
    } else {
      // With no output checked out there is nothing to compose, so the caller gets an empty output
      // and a transparent frame of the usual size.
      result.output = OwnedWorld::Make(0, 0, settings.depth);
      result.frame = OwnedWorld::Make(frame_width, frame_height, settings.depth,
                                      InitialPixels::kClear, buffers_);
    }
  }
  CollectWorlds(call, result);
  return result;
}

}  // namespace host
