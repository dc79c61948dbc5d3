/*
 * Tests the batch script both by running it and by reading it. One test runs the shell part under
 * bash with a small script in the renderer's place and compares the arguments that arrive; the
 * others look for scheduler lines in the text, expect refusals and check job names. JobIn supplies
 * the job that the script tests start from and then alter.
 */
#include "programs/orbulet/slurm_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/testing/scratch_dir.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// Paths and options a user may well have: every one must reach the renderer
// as exactly the value it is, and none may run anything.
constexpr const char* kAwkward = "a b'c\"d$(touch pwned)`touch pwned`;&|*\n#e\\f";

// Runs the script's shell part as a task would (task 3), with a renderer
// that prints its folder and then each argument on a line of its own.
std::vector<std::string> ArgumentsSeenByTheRenderer(const SlurmJob& job, const fs::path& dir) {
  const fs::path script = dir / "job.sh";
  std::ofstream(script) << SlurmBatchScript(job);
  // To bash the #SBATCH lines are plain comments, so the script runs without a scheduler. The task
  // number has to be set by hand, because the script's set -u would stop it at an unset variable.
  std::string command = "SLURM_ARRAY_TASK_ID=3 bash '" + script.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[512];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  pclose(pipe);
  std::vector<std::string> arguments;
  std::size_t start = 0;
  // Arguments end in a zero byte, since a newline can be part of one and a zero byte cannot. For
  // "a", 0, "bc", 0 the pieces start at 0 and 2; text after the last zero byte is dropped.
  for (std::size_t end; (end = output.find('\0', start)) != std::string::npos; start = end + 1) {
    arguments.push_back(output.substr(start, end - start));
  }
  return arguments;
}

// Only fills in values and creates nothing on disk. The log folder stays plain, because the script
// refuses a quote, a backslash or a newline there.
SlurmJob JobIn(const fs::path& dir) {
  SlurmJob job;
  job.program = (dir / kAwkward).string() + "prog";
  job.module = std::string(kAwkward) + ".so";
  job.folder = (dir / kAwkward).string();
  job.scene = std::string(kAwkward) + ".json";
  job.frames = "1-40";
  job.out = std::string(kAwkward) + "/f_####.png";
  job.chunk_size = 10;
  // Four chunks of 10 cover frames 1-40, so the array is 0-3 and task 3 is its last.
  job.chunks = 4;
  job.log_folder = (dir / "logs").string();
  job.job_name = "orbulet-scene";
  job.render_options = {"--set", kAwkward, "--over", "#FF0000"};
  return job;
}

TEST(SlurmBatchScript, EveryValueReachesTheRendererIntactAndNothingElseRuns) {
  const fs::path dir = host::testing::ScratchDir();
  const SlurmJob job = JobIn(dir);
  // The script changes into this folder under set -e, so it must exist before the run.
  fs::create_directories(job.folder);
  // Prints the working folder first and then the arguments; printf repeats its format for each of
  // them.
  std::ofstream(job.program) << "#!/bin/sh\nprintf '%s\\0' \"$PWD\"; printf '%s\\0' \"$@\"\n";
  // The script starts the program with exec, which needs the execute permission.
  fs::permissions(job.program, fs::perms::owner_all);

  // The folder comes first because the program prints where it was started, which also proves the
  // cd.
  const std::vector<std::string> expected = {
      job.folder, "--module", job.module, "render", job.scene, "--frames", "1-40",
      "--chunk-size", "10", "--chunk", "3", "--out", job.out, "--skip-existing",
      "--set", kAwkward, "--over", "#FF0000"};
  EXPECT_EQ(ArgumentsSeenByTheRenderer(job, dir), expected);
  // After the cd, a touch that ran would leave its file in the job's folder; the scratch folder
  // above it is checked too.
  for (const fs::path& place : {dir, fs::path(job.folder)}) {
    EXPECT_FALSE(fs::exists(place / "pwned")) << "the script ran a command from a value";
  }
}

TEST(SlurmBatchScript, SchedulerLinesHoldTheArrayAndTheTaskOptions) {
  // The script is only built as text here, so /farm need not exist.
  SlurmJob job = JobIn("/farm");
  job.cpus_per_task = 3;
  job.partition = "render-1.fast";
  // A space, $ and ' are allowed in a log folder and must appear unchanged inside the double
  // quotes.
  job.log_folder = "/farm/log folder $HOME's";
  const std::string script = SlurmBatchScript(job);
  for (const char* line : {"#SBATCH --job-name=orbulet-scene\n", "#SBATCH --array=0-3\n",
                           "#SBATCH --cpus-per-task=3\n", "#SBATCH --partition=render-1.fast\n",
                           "#SBATCH --output=\"/farm/log folder $HOME's/%x_%A_%a.log\"\n",
                           "#SBATCH --requeue\n", "\nexec "}) {
    EXPECT_NE(script.find(line), std::string::npos) << line << "in:\n" << script;
  }
  // sbatch reads #SBATCH lines only before the first command.
  EXPECT_LT(script.rfind("#SBATCH"), script.find("\nset -eu"));
}

// Each row spoils one value and keeps the others valid, so the throw can come from that value
// alone.
TEST(SlurmBatchScript, RefusesValuesSbatchCannotCarry) {
  const struct {
    const char* partition;
    const char* log_folder;
    const char* job_name;
  } cases[] = {
      {"a b", "/logs", "orbulet-x"},
      {"p;q", "/logs", "orbulet-x"},
      {"", "/logs", "orbulet-x"},
      {nullptr, "/lo\"gs", "orbulet-x"},
      {nullptr, "/logs\\", "orbulet-x"},
      {nullptr, "/logs%j", "orbulet-x"},
      {nullptr, "/lo\ngs", "orbulet-x"},
      {nullptr, "/logs", "orbulet x"},
  };
  for (const auto& c : cases) {
    SlurmJob job = JobIn("/farm");
    // A null leaves the partition unset, which is allowed, whereas an empty name is set and must
    // be refused.
    if (c.partition) job.partition = c.partition;
    job.log_folder = c.log_folder;
    job.job_name = c.job_name;
    EXPECT_THROW(SlurmBatchScript(job), std::invalid_argument)
        << (c.partition ? c.partition : "-") << " " << c.log_folder << " " << c.job_name;
  }
}

TEST(SlurmJobName, KeepsTheSceneNamesSafeCharacters) {
  // The folder and .json are dropped, then the space and each bracket become '_', so " (" gives
  // two in a row.
  EXPECT_EQ(SlurmJobName("shots/sh010 v2 (final).json"), "orbulet-sh010_v2__final_");
  // Only the last extension goes; the earlier dot is kept.
  EXPECT_EQ(SlurmJobName("a.b-c_d.json"), "orbulet-a.b-c_d");
}

}  // namespace
}  // namespace cli
