#include "host/image_io/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "host/files/write_all.h"

extern char** environ;

namespace host {

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
  // A child that exits early must turn our writes into errors, not into a
  // SIGPIPE that ends this command.
  std::signal(SIGPIPE, SIG_IGN);
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    throw ChildProcessError("cannot start " + arguments[0] + ": " + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int error =
      ::posix_spawnp(&pid_, arguments[0].c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_ends[0]);
  if (error != 0) {
    ::close(pipe_ends[1]);
    pid_ = -1;
    throw ChildProcessError(error == ENOENT
                                ? arguments[0] + " is not installed (not found on PATH)"
                                : "cannot start " + arguments[0] + ": " + std::strerror(error));
  }
  input_ = pipe_ends[1];
}

ChildProcess::~ChildProcess() { Wait(); }

bool ChildProcess::Write(const void* data, std::size_t size) {
  return input_ >= 0 && WriteAll(input_, data, size) == 0;
}

int ChildProcess::Wait() {
  if (input_ >= 0) {
    ::close(input_);
    input_ = -1;
  }
  if (pid_ > 0) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
  }
  return status_;
}

}  // namespace host
