// A program started with an argument list (never through a shell, so no
// file name is ever read as shell syntax), its standard input a pipe from
// this process. It runs in a process group of its own, so that a Ctrl-C on
// the terminal reaches this command alone, which then ends the child: by
// closing its input when its work is done; when its work is cancelled or it
// stalled, by closing its input, SIGTERM to its group, a short grace and
// SIGKILL; when exiting on a second signal, by SIGKILL to its group
// (StopChildProcesses). Every child is waited for: none is left a zombie or
// running.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

class ChildProcessError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ChildProcess {
 public:
  // arguments[0] is looked up on PATH. Throws ChildProcessError, saying
  // when the program is not installed.
  explicit ChildProcess(const std::vector<std::string>& arguments);
  ~ChildProcess();  // closes the input and waits, if Wait was not called
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes every byte to the child's input; false once the child has
  // stopped reading, or when it took no byte for kStallSeconds (stalled()
  // then says so): a child that hangs must not hang this command.
  bool Write(const void* data, std::size_t size);
  bool stalled() const { return stalled_; }
  static constexpr int kStallSeconds = 60;
  // Gives up the child's work, from any thread (also while another is in
  // Write, which then returns false at once): the next Wait stops the
  // child instead of waiting for it to finish. Async-signal-safe.
  void Cancel();
  // Closes the input and waits; the exit status (128 + signal when killed).
  // After a cancel or a stall the child is stopped: SIGTERM to its group,
  // kStopGraceMs for it to end, then SIGKILL. A cancel while it waits (a
  // child that never ends, or was stopped) stops the child too.
  int Wait();
  static constexpr int kStopGraceMs = 1000;

 private:
  // Until the child has ended (left a zombie) or its work is cancelled.
  void AwaitEndOrCancel();
  void Stop();

  pid_t pid_ = -1;
  int input_ = -1;
  int wake_ = -1;  // an eventfd that Cancel makes readable, for Write's poll
  int status_ = -1;
  bool stalled_ = false;
  std::atomic<bool> cancelled_{false};
};

// Sends SIGKILL to the process group of every child still running: what
// they were making is given up and its files removed, and a child that
// ignores SIGTERM must not outlive the command either. Async-signal-safe:
// for a signal handler about to exit.
void StopChildProcesses();

}  // namespace host
