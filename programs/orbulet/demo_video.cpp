/*
 * Finds ffmpeg on the search path and runs it as a child process to turn numbered frames into an
 * MP4. The caller passes the path from FindFfmpeg to EncodeVideo, which spawns the encoder, waits
 * for it, and gives the result its final name only after a zero exit status. Failures to start,
 * wait, encode or rename are thrown as CommandError.
 */
#include "demo_video.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "effect_host.h"

extern char** environ;

namespace cli {

std::optional<std::filesystem::path> FindFfmpeg() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty PATH entry stands for the current folder, as in a shell.
    const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / "ffmpeg";
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

void EncodeVideo(const std::filesystem::path& ffmpeg, const std::string& pattern, int fps,
                 int width, int height, const std::filesystem::path& video) {
  // Written under another name and renamed when complete, so that a failed
  // encode never leaves a broken file under the video's name.
  const std::filesystem::path partial = video.string() + ".partial";
  const std::string rate = std::to_string(fps);
  // For 960 by 540 at 30 fps this gives color=c=0x1f1f1f:s=960x540:r=30, a source without an end;
  // shortest=1 below stops the video with the last frame.
  const std::string background =
      "color=c=0x1f1f1f:s=" + std::to_string(width) + "x" + std::to_string(height) + ":r=" + rate;
  // The format is named with -f mp4 because ffmpeg cannot infer it from the .partial ending, and
  // -y overwrites a partial file left by an earlier run.
  std::vector<std::string> arguments = {
      ffmpeg.string(), "-nostdin", "-y", "-loglevel", "error",
      "-f", "lavfi", "-i", background,
      "-framerate", rate, "-start_number", "0", "-i", pattern,
      "-filter_complex", "[0:v][1:v]overlay=shortest=1,format=yuv420p",
      "-c:v", "libx264", "-movflags", "+faststart", "-f", "mp4", partial.string()};
  std::vector<char*> argv;
  // The pointers refer into the strings of arguments, so that vector must stay unchanged until the
  // spawn.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawn returns its error number instead of setting errno.
  if (const int error = posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ);
      error != 0) {
    throw CommandError("cannot start " + ffmpeg.string() + ": " + std::strerror(error));
  }
  int status = 0;
  // A signal can interrupt the wait while ffmpeg still runs, so EINTR waits again.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      throw CommandError("lost track of " + ffmpeg.string() + ": " + std::strerror(errno));
    }
  }
  // WEXITSTATUS means something only after a normal exit; a child ended by a signal is reported as
  // -1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    throw CommandError("ffmpeg could not encode " + video.string() + " (exit status " +
                       std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
  }
  std::error_code error;
  std::filesystem::rename(partial, video, error);
  if (error) {
    throw CommandError("cannot write " + video.string() + ": " + error.message());
  }
}

}  // namespace cli
