/*
 * Checks the options of a Slurm array job, fills a SlurmJob from them and has the batch script
 * built from it. The script is then either printed, or piped to sbatch after the log folder is
 * made. Checks come first, so a refused option leaves no output, folder or job behind. Option
 * errors from the parsers and the script builder arrive as std::invalid_argument and leave as
 * CommandError.
 */
#include "programs/orbulet/farm_command.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "programs/orbulet/command_error.h"
#include "programs/orbulet/exit_status.h"
#include "programs/orbulet/frame_chunks.h"
#include "programs/orbulet/frame_list.h"
#include "programs/orbulet/slurm_script.h"
#include "host/image_io/child_process.h"
#include "host/image_io/frame_pattern.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// Options the script sets itself for every task.
void CheckRenderOptions(const std::vector<std::string>& options) {
  // Both spellings are caught, "--chunk 1" by equality and "--chunk=1" by its prefix. The added
  // "=" keeps "--chunk-size=5" from matching "--chunk".
  for (const std::string& option : options) {
    for (const char* own :
         {"--frames", "--out", "--chunk", "--chunk-size", "--skip-existing", "--module"}) {
      const std::string name = own;
      if (option == name || option.rfind(name + "=", 0) == 0) {
        throw CommandError("render option " + option + ": the job script sets " + name +
                           " for every task itself");
      }
    }
  }
}

}  // namespace

int RunFarmSlurm(const std::string& module_path, const FarmSlurmOptions& options,
                 std::ostream& out, std::ostream& err) {
  std::size_t frames = 0;
  try {
    // Only the count is kept; the script carries the list as the user wrote it.
    frames = FrameList::Parse(options.frames).frames().size();
  } catch (const std::invalid_argument& error) {
    throw CommandError(std::string("--frames: ") + error.what());
  }
  try {
    // Parsed for its errors alone; the tasks get the pattern text.
    host::FramePattern::Parse(options.out);
  } catch (const std::invalid_argument& error) {
    throw CommandError(std::string("--out: ") + error.what());
  }
  if (options.chunk_size < 1) {
    throw CommandError("--chunk-size " + std::to_string(options.chunk_size) +
                       ": expected 1 or more frames per task");
  }
  CheckRenderOptions(options.render_options);

  SlurmJob job;
  job.program = options.program;
  // The script changes into job.folder, against which the scene and output paths stay relative;
  // the module path is made absolute here.
  job.module = fs::absolute(module_path).string();
  job.folder = fs::current_path().string();
  job.scene = options.scene;
  job.frames = options.frames;
  job.out = options.out;
  job.chunk_size = options.chunk_size;
  // 101 frames in chunks of 25 make 5 tasks, the last with a single frame.
  job.chunks = ChunkCount(frames, options.chunk_size);
  // For frames/sh010_####.exr the default is frames/logs.
  const fs::path logs =
      options.logs ? fs::path(*options.logs) : fs::path(options.out).parent_path() / "logs";
  job.log_folder = fs::absolute(logs).lexically_normal().string();
  // Normalising keeps a trailing slash, so "/logs/" becomes "/logs", while the root "/" stays.
  if (job.log_folder.size() > 1 && job.log_folder.back() == '/') job.log_folder.pop_back();
  job.job_name = SlurmJobName(options.scene);
  job.cpus_per_task = options.cpus_per_task;
  job.partition = options.partition;
  job.render_options = options.render_options;
  std::string script;
  try {
    script = SlurmBatchScript(job);
  } catch (const std::invalid_argument& error) {
    throw CommandError(error.what());
  }
  if (!options.submit) {
    out << script;
    return 0;
  }

  std::error_code error;
  // Slurm does not create the folder of its output files, so it must exist before the job is
  // submitted.
  fs::create_directories(job.log_folder, error);
  if (error) {
    throw CommandError("--logs " + job.log_folder + ": " + error.message());
  }
  // sbatch reads the script from its input and prints the job's id alone.
  host::ChildProcess sbatch({"sbatch", "--parsable"});
  sbatch.Write(script.data(), script.size());
  const int status = sbatch.Wait();
  if (status != 0) {
    // sbatch has said why; whether a retry helps (a controller that did not
    // answer) or not (a partition that does not exist) only its message tells.
    err << "orbulet: sbatch did not take the job (exit status " << status << ")\n";
    return kExitRetry;
  }
  // This summary goes to err so that standard output holds just the job id from sbatch.
  err << "orbulet: submitted " << job.chunks << (job.chunks == 1 ? " task" : " tasks") << " of "
      << frames << (frames == 1 ? " frame" : " frames") << "; logs in " << job.log_folder
      << "\n";
  return 0;
}

}  // namespace cli
