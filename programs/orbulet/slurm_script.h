// The batch script of a Slurm job array that renders a frame list in chunks:
// task K of the array renders chunk K (`--chunk $SLURM_ARRAY_TASK_ID`), one
// log per task, the renderer started with `exec` so that `scancel` signals
// it directly (it then cancels its frames in flight and leaves only whole
// files), and `--skip-existing` so that a requeued or rerun task renders
// only the frames its earlier run did not finish.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace cli {

struct SlurmJob {
  std::string program;  // the renderer, an absolute path
  std::string module;   // the effect module it loads
  std::string folder;   // absolute: where the paths below are read from
  std::string scene;
  std::string frames;   // the frame list, as the renderer reads it
  std::string out;      // the output pattern
  int chunk_size = 1;
  std::size_t chunks = 1;   // tasks in the array
  std::string log_folder;   // absolute; a log per task in it
  std::string job_name;
  std::optional<int> cpus_per_task;
  std::optional<std::string> partition;
  std::vector<std::string> render_options;  // further options for every task's render
};

// The script's text. Every value in the shell part is one quoted word, so no
// path or option can change what the script runs; the values sbatch itself
// reads from the #SBATCH lines are checked instead, and a value it could not
// carry intact throws std::invalid_argument naming the option.
std::string SlurmBatchScript(const SlurmJob& job);

// The job's name from the scene file's name: "orbulet-" and the name's
// letters, digits, '.', '_' and '-', the other characters as '_'.
std::string SlurmJobName(const std::string& scene_path);

}  // namespace cli
