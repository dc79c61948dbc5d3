/*
 * Builds the state of one command, sends it to the module's entry and reports what the module did.
 * CallState clones the session's prepared input, then fills the callback context, in_data and the
 * parameter array; in_data.effect_ref leads callbacks back to that state. Send passes these to the
 * entry, and PreRender leaves its output in the state for a later SmartRender. The log, audit and
 * checkout queries return copies of what was recorded.
 */
#include "host/core/session/host_call.h"

#include <algorithm>
#include <cstring>

#include "host/core/session/internal/buffer_pool.h"
#include "host/core/session/internal/call_state.h"
#include "host/core/session/internal/host_tables.h"
#include "host/core/session/pixel_convert.h"
#include "host/core/session/session.h"

namespace host {

CallState::CallState(Session& owner, A_long time, const RenderSettings& call_settings)
    : session(owner),
      params(owner.params()),
      settings(call_settings),
      faults(owner.faults()),
      recording(owner.recording()),
      current_time(time),
      inputs(owner.prepared_inputs()) {
  // Geometry and in_data carry the layer's own size next to the downsample factors, while the
  // input's pixels come from the form made for those factors and the depth.
  const OwnedWorld& layer = inputs->layer();
  geometry = {layer.width(), layer.height(), settings.downsample_x, settings.downsample_y};
  PreparedInputs::Form& form =
      inputs->FormFor(settings.depth, settings.downsample_x, settings.downsample_y);
  // A clone, so that what the module writes into its input stays within this call.
  input = form.pixels->Clone(owner.buffers());
  // The call's world of the form, asked before any comparison whether it
  // still holds the form's pixels.
  const OwnedWorld* shared_pixels = form.pixels;
  sampling.Borrow(form.tables.get(),
                  [this, shared_pixels](const PF_EffectWorld& world) -> std::optional<bool> {
                    // A world with another address, row size or extent is not the call's input, so
                    // no answer is given. For the input itself the answer can turn false once the
                    // module has written to it.
                    const PF_EffectWorld& own = *input.world();
                    if (world.data != own.data || world.rowbytes != own.rowbytes ||
                        world.width != own.width || world.height != own.height) {
                      return std::nullopt;
                    }
                    return input.SameBytesKnown(*shared_pixels);
                  });

  context.parallel = owner.parallel();
  context.sampling = &sampling;
  context.composition = owner.composition();
  context.composition_layer_index = owner.composition_layer_index();
  context.faults = &fault_points;
  context.state = this;

  utils = UtilCallbacksTable();
  in_data.inter = InteractCallbacksTable();
  in_data.utils = &utils;
  // Points into this object, as do in_data.utils and context.state, so the state must stay at one
  // address; HostCall keeps it on the heap.
  in_data.effect_ref = EffectRefOf(context);
  in_data.quality = settings.quality;
  in_data.version = settings.version;
  in_data.current_time = time;
  in_data.time_step = TimeStepOf(settings);
  in_data.total_time = TotalTimeOf(settings);
  in_data.local_time_step = LocalTimeStepOf(settings);
  in_data.time_scale = settings.rate.scale;
  in_data.shutter_phase = settings.shutter_phase;
  in_data.shutter_angle = ShutterAngleFixed(settings.shutter_angle_degrees);
  in_data.width = layer.width();
  in_data.height = layer.height();
  in_data.downsample_x = settings.downsample_x;
  in_data.downsample_y = settings.downsample_y;
  in_data.pixel_aspect_ratio = settings.pixel_aspect_ratio;
  in_data.pica_basicP = faults.no_basic_suite ? nullptr : &BasicSuiteTable();

  // The parameter array: every value at the call's time, the layer's world
  // in params[0].
  const double seconds = SecondsOf(time, settings.rate.scale);
  param_records.resize(static_cast<std::size_t>(params.size()));
  for (std::size_t i = 0; i < param_records.size(); ++i) {
    params.Fill(static_cast<PF_ParamIndex>(i), seconds, geometry, &param_records[i]);
    // Copies the world's description, not its pixels: the record's data pointer is the input's.
    if (param_records[i].param_type == PF_Param_LAYER) param_records[i].u.ld = *input.world();
  }
  // Taken after the resize; growing param_records later would leave these pointers dangling.
  for (PF_ParamDef& record : param_records) param_pointers.push_back(&record);
  // What params_changed compares with; taken last, so that the host's own filling does not count
  // as a change.
  param_snapshot = param_records;
}

HostCall::HostCall(Session& session, A_long current_time, const RenderSettings& settings)
    : state_(std::make_unique<CallState>(session, current_time, settings)) {
  // Remembers the call bound before, so that the destructor can put it back; nested calls must
  // therefore end in reverse order.
  state_->previous_on_thread = BindCallToThread(state_.get());
}

HostCall::~HostCall() { BindCallToThread(state_->previous_on_thread); }

PF_InData& HostCall::in_data() { return state_->in_data; }
PF_OutData& HostCall::out_data() { return state_->out_data; }
PF_ParamDef** HostCall::params() { return state_->param_pointers.data(); }
CallContext& HostCall::context() { return state_->context; }
const RenderSettings& HostCall::settings() const { return state_->settings; }
bool HostCall::recording() const { return state_->recording; }
OwnedWorld& HostCall::input() { return state_->input; }

PF_Err HostCall::Send(PF_Cmd cmd, PF_LayerDef* output, void* extra) {
  return state_->session.entry()(cmd, &state_->in_data, &state_->out_data, params(), output,
                                 extra);
}

// Compares bytes with the snapshot: a value written back unchanged does not count, 0.0 turned into
// -0.0 does, and pixels changed behind a layer's data pointer are not looked at.
bool HostCall::params_changed() const {
  for (std::size_t i = 0; i < state_->param_records.size(); ++i) {
    if (std::memcmp(&state_->param_records[i], &state_->param_snapshot[i],
                    sizeof(PF_ParamDef)) != 0) {
      return true;
    }
  }
  return false;
}

// Keeps the pointer, not a copy, so the object must outlive its use by later commands.
void HostCall::CollectDefinitions(ParamDefinitions* definitions) {
  state_->collected_definitions = definitions;
}

PF_Err HostCall::PreRender(const PF_RenderRequest& request, PF_PreRenderOutput* output) {
  PF_PreRenderInput input{request, BitDepthOf(state_->settings.depth)};
  PF_PreRenderOutput result{};
  PF_PreRenderCallbacks callbacks = PreRenderCallbacksTable();
  PF_PreRenderExtra extra{&input, &result, &callbacks};
  const PF_Err error = Send(PF_Cmd_SMART_PRE_RENDER, nullptr, &extra);
  {
    // The output is stored even when the command failed. The lock is taken after Send, so it is
    // not held while the module runs.
    std::lock_guard lock(state_->smart_mutex);
    state_->pre_render_output = result;
  }
  if (output != nullptr) *output = result;
  return error;
}

PF_Err HostCall::SmartRender(const PF_RenderRequest& request) {
  void* pre_render_data = nullptr;
  {
    std::lock_guard lock(state_->smart_mutex);
    // Without an earlier PreRender the data stays null.
    if (state_->pre_render_output) pre_render_data = state_->pre_render_output->pre_render_data;
  }
  PF_SmartRenderInput input{request, BitDepthOf(state_->settings.depth), pre_render_data};
  PF_SmartRenderCallbacks callbacks = SmartRenderCallbacksTable();
  PF_SmartRenderExtra extra{&input, &callbacks};
  return Send(PF_Cmd_SMART_RENDER, nullptr, &extra);
}

OwnedWorld* HostCall::smart_output() {
  std::lock_guard lock(state_->smart_mutex);
  return state_->smart_output ? &*state_->smart_output : nullptr;
}

std::vector<LayerCheckout> HostCall::layer_checkouts() const {
  std::lock_guard lock(state_->smart_mutex);
  return state_->layer_checkouts;
}

CallRecords HostCall::log() const { return state_->log.Snapshot(); }
SuiteCounts HostCall::suites() const { return state_->suites.Snapshot(); }

CallAudit HostCall::audit() const {
  CallAudit audit;
  audit.host_calls = state_->fault_points.host_calls();
  audit.sampling_calls = state_->fault_points.sampling_calls();
  {
    std::lock_guard lock(state_->checkout_mutex);
    for (const auto& [record, checked_out] : state_->checked_out) {
      if (!checked_out.checkin_called) ++audit.open_checkouts;
    }
  }
  // The checkout lock is already released here, so the two are not held together. Worlds handed
  // out by TakeDisposedWorlds are gone from the list and no longer reported.
  std::lock_guard lock(state_->world_mutex);
  std::vector<const CallState::MadeWorld*> made;
  for (const CallState::MadeWorld& world : state_->disposed_worlds) made.push_back(&world);
  for (const auto& [tag, world] : state_->live_worlds) made.push_back(&world);
  // Restores the order of making: of worlds 1, 2 and 3 with 2 disposed, the list starts with 2 and
  // is sorted to 1, 2, 3.
  std::sort(made.begin(), made.end(), [](const auto* a, const auto* b) {
    return a->sequence < b->sequence;
  });
  for (const CallState::MadeWorld* world : made) {
    audit.worlds.push_back({world->made_by, world->disposed_by, world->dispose_calls});
  }
  audit.stray_disposals = state_->stray_disposals;
  return audit;
}

// Moves the worlds to the caller in the order they were made and empties the list, so a second
// call returns just those disposed since; live worlds stay.
std::vector<OwnedWorld> HostCall::TakeDisposedWorlds() {
  std::lock_guard lock(state_->world_mutex);
  std::sort(state_->disposed_worlds.begin(), state_->disposed_worlds.end(),
            [](const CallState::MadeWorld& a, const CallState::MadeWorld& b) {
              return a.sequence < b.sequence;
            });
  std::vector<OwnedWorld> worlds;
  for (CallState::MadeWorld& made : state_->disposed_worlds) worlds.push_back(std::move(made.world));
  state_->disposed_worlds.clear();
  return worlds;
}

A_long HostCall::live_world_count() const {
  std::lock_guard lock(state_->world_mutex);
  return static_cast<A_long>(state_->live_worlds.size());
}

}  // namespace host
