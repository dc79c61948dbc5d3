// A render's memory, drawn up before its first frame and compared with what
// the process may really take (memory_reach.h), so that a render that cannot
// fit is refused at once, saying what it needs and which limit stops it,
// and one that fits with fewer frames in flight runs with fewer, instead of
// ending in a failed allocation after minutes of work or after its last
// frame (a contact sheet is made at the end).
//
// Every figure comes from the code that allocates it: the session's calls
// (RenderMemoryOf), the effect's own worlds (EffectWorldBytes), each sink
// (FrameSink::Memory), the decoders (ImageDecodeBytes). What the process
// already holds (the scene's layer, the loaded libraries) is left out: the
// limits are read as what is left of them.
//
//   const host::PlanMemory memory = host::EstimatePlanMemory(plan);
//   const host::MemoryFit fit = host::FitJobs(memory, plan.jobs, threads,
//                                             host::ReadMemoryLimits());
//   if (fit.jobs == 0) throw ...fit.problem...;
//   if (fit.jobs < plan.jobs) warn(fit.problem), plan.jobs = fit.jobs;
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/pixels/memory_reach.h"
#include "host/render/frame_loop.h"

namespace host {

struct PlanMemory {
  // Once for the render: the instance's copy of a still layer with its form
  // and tables, a background, the sheet.
  std::uint64_t once = 0;
  // Each frame in flight: its call's worlds, the effect's field, the frame
  // over the background, what the sinks make of it; with a layer per
  // frame (a sequence, a video) also the worker's own instance and the
  // frame's decode.
  std::uint64_t per_job = 0;
  // What a thread reserves: its stack (also counted by the data limit) and
  // the allocator's arena a busy thread may get (reserved address space
  // only, so counted by the address-space limit alone).
  std::uint64_t stack_per_thread = 0;
  std::uint64_t arena_per_thread = 0;
  // What the image library takes when the render's files load it (TIFF,
  // EXR): its mappings, for the address-space limit, its writable data, for
  // the data limit, and the pages it touches, for every limit.
  std::uint64_t libraries = 0;
  std::uint64_t libraries_data = 0;
  std::uint64_t libraries_resident = 0;

  // Views of memory files (the session's layer, each call's input): they
  // share the file's pages, so they count for the address-space and data
  // limits only.
  std::uint64_t views_once = 0;
  std::uint64_t views_per_job = 0;

  std::uint64_t Resident(int jobs) const {
    return once + per_job * static_cast<unsigned>(jobs) + libraries_resident;
  }
};

// The layer a render starts from, known before it is made: a scene's width
// and height, an image's header.
struct LayerShape {
  A_long width = 0;
  A_long height = 0;
  Depth depth = Depth::k8;
};

// One effect instance rendering frames of a still layer of `layer` with
// `settings`, one call at a time (a program's pictures): its copy of the
// layer with the layer's form and tables once, and each call's worlds and
// the effect's own.
PlanMemory EstimateInstanceMemory(const LayerShape& layer, const RenderSettings& settings);

// The plan's memory at plan.jobs frames in flight (any job count: per_job
// does not depend on it beyond the video's window, which grows with it).
PlanMemory EstimatePlanMemory(const RenderPlan& plan);

struct MemoryFit {
  int jobs = 0;  // the most frames in flight that fit, at most those asked; 0: not one
  // When fewer than asked fit: what the render needs and which limit stops
  // it, for a warning (jobs lowered) or a refusal (jobs 0).
  std::string problem;
};

// The frames in flight, up to `jobs`, that fit within `limits`, with
// `other_threads` threads besides the jobs' (the rows' runners).
MemoryFit FitJobs(const PlanMemory& memory, int jobs, int other_threads,
                  const std::vector<MemoryLimit>& limits);

// "3 of the 8 jobs asked run, as many frames in flight as fit in memory:
// <the problem>", for a program's warning.
std::string LoweredJobsText(const MemoryFit& fit, int asked_jobs);

// The plan against the limits the system sets now: plan.jobs lowered to
// what fits, with the fit's problem for the caller to tell when it was
// lowered; throws RenderError (resources) saying what is needed and which
// limit stops it when not one frame fits. A plan without frames is left.
MemoryFit FitPlanToMemory(RenderPlan& plan, int other_threads);

}  // namespace host
