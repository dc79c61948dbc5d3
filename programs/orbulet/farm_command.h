// `orbulet farm slurm SCENE --frames LIST --chunk-size N --out PATTERN`:
// the batch script of a Slurm array that renders the list in chunks, printed
// or (--submit) handed to sbatch, printing the job's id.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

struct FarmSlurmOptions {
  std::string program;  // the renderer each task runs (this program)
  std::string scene;
  std::string frames;
  int chunk_size = 1;
  std::string out;
  std::optional<std::string> logs;  // default: a "logs" folder beside the frames
  std::optional<int> cpus_per_task;
  std::optional<std::string> partition;
  bool submit = false;
  std::vector<std::string> render_options;  // passed to every task's render
};

// Throws CommandError for a refused option (nothing is submitted then).
// Returns kExitRetry when sbatch does not take the job.
int RunFarmSlurm(const std::string& module_path, const FarmSlurmOptions& options,
                 std::ostream& out, std::ostream& err);

}  // namespace cli
