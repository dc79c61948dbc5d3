// A module loaded into the host side with its parameter values, input
// layer, composition and faults, and the high-level commands of a host:
// global set-up, About, parameter set-up, frame renders by the plain or the
// smart path and the parameter-UI commands.
//
// Commands and renders may run from several threads at once (each gets its
// own HostCall, log and worlds); the setters (input layer, composition,
// parallel runner, faults) must not race with running calls, while the
// ParamStore may be changed at any time.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sdk/effect_api.h"
#include "host/core/session/call_log.h"
#include "host/core/session/faults.h"
#include "host/core/session/host_call.h"
#include "host/core/session/module_loader.h"
#include "host/core/session/owned_world.h"
#include "host/core/session/param_store.h"
#include "host/core/session/render_settings.h"
#include "host/core/session/suite_ledger.h"

namespace host {

class ParallelFor;
class Composition;
class PreparedInputs;
class BufferPool;

struct CommandResult {
  PF_Err error = PF_Err_NONE;
  PF_OutData out_data{};
  CallRecords log;
  SuiteCounts suites;
  CallAudit audit;
  // Whether the module wrote into the parameter array it was given.
  bool params_changed = false;
};

struct FrameResult {
  PF_Err error = PF_Err_NONE;  // the pre-render's error, else the render's
  RenderPath path = RenderPath::kSmart;
  // The world the module rendered into: the whole downsampled layer on the
  // plain path; the pre-render's result_rect (origin at its left/top) on the
  // smart path, 0 x 0 when no output was checked out. Without pixels when
  // the frame took them (RenderSettings::keep_output).
  OwnedWorld output;
  // `output` composited at its origin into the whole downsampled layer.
  OwnedWorld frame;
  PF_PreRenderOutput pre_render{};   // smart path only
  std::vector<LayerCheckout> layer_checkouts;
  std::vector<OwnedWorld> temporary_worlds;  // disposed, in creation order
  A_long leaked_worlds = 0;                  // made and never disposed
  CallRecords log;
  SuiteCounts suites;
  CallAudit audit;
};

// The memory renders of a layer take besides the layer itself, as the
// session and its calls allocate it, for a render's budget drawn up before
// its first frame; a change to what a call allocates changes this with it.
struct RenderMemory {
  // Once per session for these settings: the layer's form (downsampled, at
  // the render depth, with the copies made on the way into its memory file)
  // unless that is the layer itself, and at high quality the summed-area
  // table its area samples read.
  std::uint64_t prepared = 0;
  // Each render call in flight: the frame-sized worlds it takes from the
  // session's pool (the output, a frame composed from a region's output).
  // Worlds the module makes itself come on top.
  std::uint64_t per_call = 0;
  // Each call's view of the form: a private mapping sharing the form's
  // pages, so address space and data, not pages (unless the module writes
  // into its input, or no memory file could be made and it is a copy).
  std::uint64_t mapped_per_call = 0;
};
RenderMemory RenderMemoryOf(A_long layer_width, A_long layer_height, Depth layer_depth,
                            const RenderSettings& settings);

class Session {
 public:
  // Drives a module whose entry is linked into this program.
  explicit Session(PF_EntryFunc entry);
  // Drives a loaded module, kept loaded as long as the session.
  explicit Session(std::shared_ptr<const LoadedModule> module);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  PF_EntryFunc entry() const { return entry_; }

  // The layer the effect is applied to, at full resolution and any depth;
  // renders convert it to their depth and downsample. Until set: a
  // transparent 8-bit 320 x 240 layer.
  void SetInputLayer(OwnedWorld layer);
  const OwnedWorld& input_layer() const;
  // Makes the layer's form for renders with these settings (depth and
  // downsampling) and the summed-area table their area samples read, on
  // `parallel`'s threads. Optional: the first render makes them otherwise,
  // on one thread, while any others started with it wait.
  void PrepareInputFor(const RenderSettings& settings, const ParallelFor& parallel);
  // Host-internal: the layer with the forms calls take of it, shared by the
  // calls until the layer changes.
  const std::shared_ptr<PreparedInputs>& prepared_inputs() const { return inputs_; }
  // Host-internal: where the calls' frame-sized worlds come from and return
  // to, so that each frame reuses the last one's memory.
  const std::shared_ptr<BufferPool>& buffers() const { return buffers_; }
  // The most bytes the calls' frame-sized worlds, the module's included,
  // held at once since the input layer was last set.
  std::uint64_t peak_frame_buffer_bytes() const;
  // The composition holding the effect's layer (not owned; may be null).
  void SetComposition(const Composition* composition, A_long layer_index);
  const Composition* composition() const { return composition_; }
  A_long composition_layer_index() const { return composition_layer_index_; }
  // Runs iterate's rows; by default (or when given null) the pixels
  // library's default runner, made on first use so that a session given a
  // runner of its own never starts that one's threads.
  void SetParallelFor(std::shared_ptr<const ParallelFor> parallel);
  const ParallelFor* parallel() const;
  void SetFaults(FaultPlan faults) { faults_ = std::move(faults); }
  const FaultPlan& faults() const { return faults_; }
  // Whether calls keep their log, suite counts and audit (empty when off).
  // Off by default: a program's renders pay nothing for them; tests turn
  // it on.
  void SetRecording(bool on) { recording_ = on; }
  bool recording() const { return recording_; }

  ParamStore& params() { return params_; }
  const ParamStore& params() const { return params_; }

  // out_flags and out_flags2 start at 0; the result's out_data holds
  // my_version and the flags.
  CommandResult GlobalSetup(const RenderSettings& settings = {});
  // return_msg starts as `initial_message`.
  CommandResult About(const std::string& initial_message = "",
                      const RenderSettings& settings = {});
  // Collects the definitions of add_param and resets params() to them (also
  // those added before a failing add_param).
  CommandResult ParamsSetup(const RenderSettings& settings = {});
  // The three parameter-UI commands with the parameter array at `time`;
  // UpdateParamUI calls end up in params().ui_state() and the log.
  CommandResult UserChangedParam(PF_ParamIndex changed, A_long time,
                                 const RenderSettings& settings = {});
  CommandResult UpdateParamsUI(A_long time, const RenderSettings& settings = {});
  // out_flags2 starts at `out_flags2`.
  CommandResult QueryDynamicFlags(A_long time, A_long out_flags2,
                                  const RenderSettings& settings = {});

  // Renders the frame at `time` (in units of settings.rate) by the settings'
  // path. Smart: the request's rect is the settings' region (or the whole
  // layer) in downsampled pixels.
  FrameResult RenderFrame(A_long time, const RenderSettings& settings = {});

 private:
  // The frame a render's output makes: composited into a frame-sized world,
  // or the output itself when the settings let the frame take its pixels.
  OwnedWorld FrameOf(OwnedWorld& output, A_long width, A_long height,
                     const RenderSettings& settings) const;
  CommandResult RunParamCommand(PF_Cmd cmd, A_long time,
                                const RenderSettings& settings, void* extra,
                                A_long out_flags2);

  std::shared_ptr<const LoadedModule> module_;
  PF_EntryFunc entry_ = nullptr;
  std::shared_ptr<PreparedInputs> inputs_;  // holds the input layer
  std::shared_ptr<BufferPool> buffers_;
  const Composition* composition_ = nullptr;
  A_long composition_layer_index_ = 0;
  mutable std::once_flag default_parallel_;
  mutable std::shared_ptr<const ParallelFor> parallel_;
  FaultPlan faults_;
  bool recording_ = false;
  ParamStore params_;
};

}  // namespace host
