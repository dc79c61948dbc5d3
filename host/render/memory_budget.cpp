#include "host/render/memory_budget.h"

#include <sys/resource.h>

#include "host/image_io/image_file.h"
#include "host/image_io/image_library.h"
#include "host/render/effect_instance.h"
#include "host/core/session/render_error.h"

namespace host {
namespace {

// glibc's threads take the stack limit's size (32 MiB when it is
// unlimited); an arena reserves 64 MiB of address space (twice the
// largest mmap threshold on 64-bit systems).
constexpr std::uint64_t kUnlimitedStack = 32u << 20;
constexpr std::uint64_t kArenaReserve = 64u << 20;
// OpenImageIO and what it pulls in, mapped when the first TIFF or EXR file
// is written, less its threads (counted as threads): measured on Debian 12
// at up to 600 MiB of address space at its peak, of which about 170 MiB
// writable data and 120 MiB resident.
constexpr std::uint64_t kImageLibraryAddressSpace = 640u << 20;
constexpr std::uint64_t kImageLibraryData = 192u << 20;
constexpr std::uint64_t kImageLibraryResident = 128u << 20;

std::uint64_t ThreadStack() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return kUnlimitedStack;
  }
  return limit.rlim_cur;
}

// The layer a background of "input" shows, as LayerAsRendered makes it:
// downsampled at the layer's depth, then converted.
std::uint64_t LayerAsRenderedBytes(A_long width, A_long height, Depth layer_depth, Depth depth) {
  return OwnedWorld::BytesFor(width, height, layer_depth) + OwnedWorld::BytesFor(width, height, depth);
}

std::uint64_t Needed(const PlanMemory& memory, int jobs, int threads, MemoryLimit::Counts counts) {
  // The buffers and views; the library's pages are within its data and its
  // mappings.
  const std::uint64_t buffers = memory.Resident(jobs) - memory.libraries_resident +
                                memory.views_once +
                                memory.views_per_job * static_cast<unsigned>(jobs);
  const auto all = static_cast<std::uint64_t>(jobs + threads);
  switch (counts) {
    case MemoryLimit::Counts::kResident:
      return memory.Resident(jobs);
    case MemoryLimit::Counts::kData:
      return buffers + all * memory.stack_per_thread + memory.libraries_data;
    case MemoryLimit::Counts::kAddressSpace:
      return buffers + all * (memory.stack_per_thread + memory.arena_per_thread) +
             memory.libraries;
  }
  return memory.Resident(jobs);
}

const MemoryLimit* ShortLimit(const PlanMemory& memory, int jobs, int threads,
                              const std::vector<MemoryLimit>& limits) {
  return LimitShortOf(limits, Needed(memory, jobs, threads, MemoryLimit::Counts::kResident),
                      Needed(memory, jobs, threads, MemoryLimit::Counts::kData),
                      Needed(memory, jobs, threads, MemoryLimit::Counts::kAddressSpace));
}

}  // namespace

PlanMemory EstimateInstanceMemory(const LayerShape& layer, const RenderSettings& settings) {
  const RenderMemory calls = RenderMemoryOf(layer.width, layer.height, layer.depth, settings);
  PlanMemory memory;
  // The instance's view of the scene's layer (ApplyScene), its form and
  // tables.
  memory.once = calls.prepared;
  memory.views_once = OwnedWorld::BytesFor(layer.width, layer.height, layer.depth);
  memory.per_job = calls.per_call + EffectWorldBytes(DownsampledSize(layer.width, settings.downsample_x),
                                                     DownsampledSize(layer.height, settings.downsample_y));
  memory.views_per_job = calls.mapped_per_call;
  memory.stack_per_thread = ThreadStack();
  memory.arena_per_thread = kArenaReserve;
  return memory;
}

PlanMemory EstimatePlanMemory(const RenderPlan& plan) {
  const Scene& scene = *plan.scene;
  const LayerShape layer{scene.layer.width(), scene.layer.height(), scene.layer.depth()};
  RenderSettings settings = plan.settings;
  settings.keep_output = false;  // as the loop renders
  const A_long width = DownsampledSize(layer.width, settings.downsample_x);
  const A_long height = DownsampledSize(layer.height, settings.downsample_y);
  const std::uint64_t frame = OwnedWorld::BytesFor(width, height, settings.depth);

  PlanMemory memory = EstimateInstanceMemory(layer, settings);
  const bool shared = !scene.layer_of_frame;
  if (!shared) {
    // Each worker opens its own instance, and decodes the frame's layer
    // while it still holds the last one, then puts it in a memory file of
    // its own.
    const std::uint64_t layer_bytes = OwnedWorld::BytesFor(layer.width, layer.height, layer.depth);
    memory.per_job += memory.once + 2 * layer_bytes +
                      ImageDecodeBytes({layer.width, layer.height, layer.depth});
    memory.views_per_job += memory.views_once;
    memory.once = 0;
    memory.views_once = 0;
  }
  if (plan.over) {
    memory.per_job += frame;  // the frame over its background
    (plan.over->input && !shared ? memory.per_job : memory.once) +=
        plan.over->input ? LayerAsRenderedBytes(width, height, layer.depth, settings.depth) : frame;
  }
  FrameShape shape;
  shape.width = width;
  shape.height = height;
  shape.depth = settings.depth;
  shape.rate = settings.rate;
  shape.frame_count = plan.frames.size();
  shape.jobs = plan.jobs;
  for (const std::shared_ptr<FrameSink>& sink : plan.sinks) {
    const SinkMemory held = sink->Memory(shape);
    memory.once += held.whole;
    memory.per_job += held.per_frame;
    if (held.image_library && !ImageLibraryLoaded()) {
      memory.libraries = kImageLibraryAddressSpace;
      memory.libraries_data = kImageLibraryData;
      memory.libraries_resident = kImageLibraryResident;
    }
  }
  return memory;
}

MemoryFit FitJobs(const PlanMemory& memory, int jobs, int other_threads,
                  const std::vector<MemoryLimit>& limits) {
  MemoryFit fit;
  fit.jobs = jobs;
  while (fit.jobs > 0 && ShortLimit(memory, fit.jobs, other_threads, limits) != nullptr) {
    --fit.jobs;
  }
  if (fit.jobs == jobs) return fit;
  // Said for the job count asked, or for one job when not even that fits.
  const int said = fit.jobs == 0 ? 1 : jobs;
  const MemoryLimit& limit = *ShortLimit(memory, said, other_threads, limits);
  const std::uint64_t need = Needed(memory, said, other_threads, limit.counts);
  std::string besides = limit.counts == MemoryLimit::Counts::kResident ? ""
                        : limit.counts == MemoryLimit::Counts::kData
                            ? "the threads' stacks"
                            : "the threads' stacks and reserved address space";
  if (memory.libraries_resident > 0) {
    besides += (besides.empty() ? "" : ", ") + std::string("the image library");
  }
  fit.problem = "the render needs " + MemoryText(need) + " (" + MemoryText(memory.once) +
                " for the whole render and " + MemoryText(memory.per_job) +
                " for each frame in flight" + (besides.empty() ? "" : ", with " + besides) +
                ") at " + std::to_string(said) + (said == 1 ? " job" : " jobs") +
                ", more than the " + MemoryText(limit.left) + " that " + limit.text + " leaves";
  return fit;
}

std::string LoweredJobsText(const MemoryFit& fit, int asked_jobs) {
  return std::to_string(fit.jobs) + " of the " + std::to_string(asked_jobs) +
         " jobs asked run, as many frames in flight as fit in memory: " + fit.problem;
}

MemoryFit FitPlanToMemory(RenderPlan& plan, int other_threads) {
  if (plan.frames.empty()) return {plan.jobs, {}};
  const MemoryFit fit =
      FitJobs(EstimatePlanMemory(plan), plan.jobs, other_threads, ReadMemoryLimits());
  if (fit.jobs == 0) {
    throw RenderError("not enough memory for one frame: " + fit.problem +
                          ". Use a smaller layer, render.downsample or a lower render.depth, "
                          "or raise the limit. No frame was written",
                      RenderError::Cause::kResources);
  }
  plan.jobs = fit.jobs;
  return fit;
}

}  // namespace host
