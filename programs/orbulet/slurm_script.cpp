#include "programs/orbulet/slurm_script.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "programs/orbulet/shell_words.h"

namespace cli {
namespace {

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// sbatch reads an #SBATCH value up to white space or '#' unless it is in
// double quotes, takes '\' as an escape and '%' as the start of a file-name
// field (%A the array's job id, %a the task): a folder holding any of these
// or a control character would be read as another folder.
std::string LogFolderValue(const std::string& folder) {
  for (const char c : folder) {
    if (c == '"' || c == '\\' || c == '%' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      throw std::invalid_argument("--logs " + folder +
                                  ": sbatch cannot take a log folder holding \", \\, % or a "
                                  "control character; choose another with --logs");
    }
  }
  return "\"" + folder + "/%x_%A_%a.log\"";
}

}  // namespace

std::string SlurmJobName(const std::string& scene_path) {
  std::string name = "orbulet-";
  for (const char c : std::filesystem::path(scene_path).stem().string()) {
    name += IsNameCharacter(c) ? c : '_';
  }
  return name;
}

std::string SlurmBatchScript(const SlurmJob& job) {
  for (const char c : job.job_name) {
    if (!IsNameCharacter(c)) {
      throw std::invalid_argument("job name " + job.job_name +
                                  ": letters, digits, '.', '_' and '-' only");
    }
  }
  if (job.partition) {
    if (job.partition->empty()) throw std::invalid_argument("--partition: empty name");
    for (const char c : *job.partition) {
      if (!IsNameCharacter(c)) {
        throw std::invalid_argument("--partition " + *job.partition +
                                    ": a partition name holds letters, digits, '.', '_' and '-'");
      }
    }
  }
  std::ostringstream script;
  // No value goes into a comment: a newline in it would end the comment.
  script << "#!/bin/bash\n"
         << "# A frame list rendered as a Slurm array: task K renders chunk K of "
         << job.chunk_size << " frames.\n"
         << "# The log folder must exist before the tasks start.\n"
         << "#SBATCH --job-name=" << job.job_name << "\n"
         << "#SBATCH --array=0-" << job.chunks - 1 << "\n";
  if (job.cpus_per_task) script << "#SBATCH --cpus-per-task=" << *job.cpus_per_task << "\n";
  if (job.partition) script << "#SBATCH --partition=" << *job.partition << "\n";
  script << "#SBATCH --output=" << LogFolderValue(job.log_folder) << "\n"
         // A requeued task adds to its log instead of replacing the first
         // run's lines.
         << "#SBATCH --open-mode=append\n"
         << "#SBATCH --requeue\n"
         << "set -eu\n"
         // Relative paths are read from the submitting folder, wherever the
         // script is submitted from and whatever folder the task starts in.
         << "cd " << ShellWord(job.folder) << "\n"
         // exec: the renderer is the task's process, so scancel's SIGTERM
         // reaches it rather than a shell that would not pass it on.
         << "exec " << ShellWord(job.program) << " --module " << ShellWord(job.module)
         << " render " << ShellWord(job.scene) << " \\\n"
         << "  --frames " << ShellWord(job.frames) << " --chunk-size " << job.chunk_size
         << " --chunk \"$SLURM_ARRAY_TASK_ID\" \\\n"
         << "  --out " << ShellWord(job.out) << " --skip-existing";
  for (const std::string& option : job.render_options) script << " " << ShellWord(option);
  script << "\n";
  return script.str();
}

}  // namespace cli
