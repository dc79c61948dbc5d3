// `orbulet farm slurm` without submitting: the script it prints for a job,
// and what it refuses before anything reaches sbatch.
#include "programs/orbulet/farm_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "programs/orbulet/command_error.h"

namespace cli {
namespace {

// A valid job for the tests to vary. Its list holds 100 frames from 1001 to 1100 plus frame 1200,
// so 101 in all. submit stays false, so no test here starts sbatch.
FarmSlurmOptions Job() {
  FarmSlurmOptions options;
  options.program = "/opt/orbulet/bin/orbulet";
  options.scene = "shots/sh010.json";
  options.frames = "1001-1100, 1200";
  options.chunk_size = 25;
  options.out = "frames/sh010_####.exr";
  return options;
}

// Runs the command and returns what it printed. A status other than 0 fails the test and shows the
// error stream.
std::string Script(const FarmSlurmOptions& options) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunFarmSlurm("/opt/orbulet/lib/VQOrbulet.so", options, out, err), 0) << err.str();
  return out.str();
}

TEST(FarmSlurm, ThePrintedScriptCoversTheListInChunks) {
  const std::string script = Script(Job());
  const std::string folder = std::filesystem::current_path().string();
  // Lines are searched for one by one, so the script may gain others without breaking the test.
  // The log line also covers the default folder, "logs" beside the frames, made absolute.
  for (const std::string& line : std::vector<std::string>{
           "#SBATCH --array=0-4\n",  // 101 frames in chunks of 25
        "#SBATCH --job-name=orbulet-sh010\n",
        "#SBATCH --output=\"" + folder + "/frames/logs/%x_%A_%a.log\"\n",
        "cd '" + folder + "'\n",
        "exec '/opt/orbulet/bin/orbulet' --module '/opt/orbulet/lib/VQOrbulet.so' render "
        "'shots/sh010.json' \\\n  --frames '1001-1100, 1200' --chunk-size 25 --chunk "
        "\"$SLURM_ARRAY_TASK_ID\" \\\n  --out 'frames/sh010_####.exr' --skip-existing\n"}) {
    EXPECT_NE(script.find(line), std::string::npos) << line << "in:\n" << script;
  }
  FarmSlurmOptions other = Job();
  // An absolute folder given by the user replaces the default and is not joined to the current
  // one.
  other.logs = "/var/log/farm";
  EXPECT_NE(Script(other).find("#SBATCH --output=\"/var/log/farm/%x_%A_%a.log\"\n"),
            std::string::npos);
}

TEST(FarmSlurm, RefusesWhatWouldMakeABrokenJob) {
  // Each case breaks one thing in an otherwise valid job, so the refusal can only come from that
  // change.
  const auto with = [](auto change) {
    FarmSlurmOptions options = Job();
    change(options);
    return options;
  };
  // The messages are fragments that name the option at fault. The list covers the frame and
  // pattern parsers, the chunk size check, values refused while the script is built, and render
  // options in both spellings.
  const struct {
    FarmSlurmOptions options;
    const char* message;
  } cases[] = {
      {with([](FarmSlurmOptions& o) { o.frames = "10-"; }), "--frames: "},
      {with([](FarmSlurmOptions& o) { o.out = "frames/sh010.exr"; }), "--out: "},
      {with([](FarmSlurmOptions& o) { o.chunk_size = 0; }), "--chunk-size 0"},
      {with([](FarmSlurmOptions& o) { o.partition = "gpu;rm"; }), "--partition gpu;rm"},
      {with([](FarmSlurmOptions& o) { o.logs = "/logs/100%"; }), "--logs /logs/100%"},
      {with([](FarmSlurmOptions& o) { o.render_options = {"--jobs", "2", "--frames", "3"}; }),
       "the job script sets --frames"},
      {with([](FarmSlurmOptions& o) { o.render_options = {"--chunk=1"}; }),
       "the job script sets --chunk"},
      {with([](FarmSlurmOptions& o) { o.render_options = {"--skip-existing"}; }),
       "the job script sets --skip-existing"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    try {
      // The module path is handled only as text here, so no such file is needed.
      RunFarmSlurm("/m.so", c.options, out, err);
      ADD_FAILURE() << "accepted; expected " << c.message;
    } catch (const CommandError& error) {
      // Only CommandError is caught; another exception type would escape and fail the test.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    // A refusal must come before the first byte of the script, or a caller piping the output would
    // get part of one.
    EXPECT_EQ(out.str(), "") << c.message;
  }
}

}  // namespace
}  // namespace cli
