// A program started with an argument list (never through a shell, so no
// file name is ever read as shell syntax), its standard input a pipe from
// this process. It runs in a process group of its own, so that a Ctrl-C on
// the terminal reaches this command alone, which then ends the child by
// closing its input, or, exiting on a second signal, by SIGTERM to its
// group (StopChildProcesses). Every child is waited for: none is left a
// zombie or running.
#pragma once

#include <sys/types.h>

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
  // Closes the input and waits; the exit status (128 + signal when killed).
  int Wait();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int status_ = -1;
  bool stalled_ = false;
};

// Sends SIGTERM to the process group of every child still running.
// Async-signal-safe: for a signal handler about to exit, so that no child
// outlives the command.
void StopChildProcesses();

}  // namespace host
