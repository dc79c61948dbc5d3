#include "host/image_io/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>


extern char** environ;

namespace host {
namespace {

// The running children's process groups, for a signal handler: a fixed
// table of lock-free slots (0: free). A child beyond it is only waited for.
constexpr int kChildSlots = 16;
std::atomic<pid_t> g_children[kChildSlots];

void Register(pid_t pid) {
  for (std::atomic<pid_t>& slot : g_children) {
    pid_t free = 0;
    if (slot.compare_exchange_strong(free, pid)) return;
  }
}

void Unregister(pid_t pid) {
  for (std::atomic<pid_t>& slot : g_children) {
    pid_t expected = pid;
    if (slot.compare_exchange_strong(expected, 0)) return;
  }
}

}  // namespace

void StopChildProcesses() {
  for (std::atomic<pid_t>& slot : g_children) {
    const pid_t pid = slot.load();
    if (pid > 0) ::kill(-pid, SIGKILL);
  }
}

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
  // Writes take what the pipe has room for and wait in poll, never in write.
  ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
  Register(pid_);
  // Without it a cancel could not wake a write; the child still ends when
  // its input closes or on a stall.
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  Wait();
  if (wake_ >= 0) ::close(wake_);
}

void ChildProcess::Cancel() {
  cancelled_.store(true);
  if (wake_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
  }
}

bool ChildProcess::Write(const void* data, std::size_t size) {
  if (input_ < 0 || stalled_ || cancelled_.load()) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(input_, bytes, size);
    if (written > 0) {
      bytes += written;
      size -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return false;  // EPIPE: the child stopped reading
    // The pipe is full: wait for room for at most the stall time, so that a
    // child that stops reading ends the write instead of blocking it, and
    // for a cancel, which ends it at once.
    pollfd ready[2] = {{input_, POLLOUT, 0}, {wake_, POLLIN, 0}};
    int polled = 0;
    do {
      polled = ::poll(ready, wake_ >= 0 ? 2 : 1, kStallSeconds * 1000);
    } while (polled < 0 && errno == EINTR && !cancelled_.load());
    if (cancelled_.load()) return false;
    if (polled == 0) {
      stalled_ = true;
      return false;
    }
    if (polled < 0 || (ready[0].revents & POLLERR) != 0) return false;
  }
  return true;
}

void ChildProcess::Stop() {
  // The whole group: whatever the child started goes with it. The group
  // cannot be reused before the child is reaped below.
  ::kill(-pid_, SIGTERM);
  constexpr int kStepMs = 10;
  for (int waited = 0; waited < kStopGraceMs; waited += kStepMs) {
    siginfo_t info{};
    // WNOWAIT: the child stays a zombie, holding its pid and group.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid_) {
      break;
    }
    const timespec step{0, kStepMs * 1'000'000L};
    ::nanosleep(&step, nullptr);
  }
  // A child that ignored SIGTERM, or one stopped, and anything left in its
  // group.
  ::kill(-pid_, SIGKILL);
}

void ChildProcess::AwaitEndOrCancel() {
  constexpr int kLookMs = 50;
  for (;;) {
    siginfo_t info{};
    // WNOWAIT: the child stays a zombie, holding its pid and group.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid_) {
      return;
    }
    if (cancelled_.load()) return;
    // Without the eventfd this is a plain pause between looks.
    pollfd woken{wake_, POLLIN, 0};
    ::poll(&woken, wake_ >= 0 ? 1 : 0, kLookMs);
  }
}

int ChildProcess::Wait() {
  if (input_ >= 0) {
    ::close(input_);
    input_ = -1;
  }
  if (pid_ > 0) {
    int status = 0;
    // A child that stalled, or whose work was cancelled, is not waited for
    // to end by itself: it may never read again.
    if (!stalled_ && !cancelled_.load()) AwaitEndOrCancel();
    if (stalled_ || cancelled_.load()) Stop();
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    Unregister(pid_);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
  }
  return status_;
}

}  // namespace host
