#pragma once
// Starting a child process with posix_spawn and owning it until it is reaped.

#include <sys/types.h>

#include "support/process/command.hpp"

namespace fixture::process {

// The descriptors that become the child's standard input, output and error.
struct StandardStreams {
  int input;
  int output;
  int error;
};

// A started child that has not been reaped yet.
class [[nodiscard]] SpawnedChild final {
 public:
  explicit SpawnedChild(pid_t pid) noexcept : pid_(pid) {}
  // A child still running when its owner goes (an exception left the caller
  // before wait()) is killed and reaped, so it neither lingers as a zombie
  // nor keeps pipes open that other threads are waiting on.
  ~SpawnedChild();
  SpawnedChild(SpawnedChild&& other) noexcept;
  SpawnedChild& operator=(SpawnedChild&&) = delete;
  SpawnedChild(const SpawnedChild&) = delete;
  SpawnedChild& operator=(const SpawnedChild&) = delete;

  [[nodiscard]] pid_t pid() const noexcept { return pid_; }

  // Waits, without a time limit, until the child ends and returns the status
  // as waitpid() reports it. Once only. Throws std::system_error naming
  // waitpid when the wait fails; the child is given up on then.
  [[nodiscard]] int wait();

 private:
  pid_t pid_;
};

// Starts `command` with `streams` as its descriptors 0, 1 and 2 and no other
// descriptor open, with default dispositions for every signal and an empty
// signal mask, in the caller's working directory. Throws std::system_error
// naming posix_spawn (or posix_spawnp) and the program when the child cannot
// be started, a missing program or a lack of execute permission included.
[[nodiscard]] SpawnedChild spawn(const Command& command, StandardStreams streams);

}  // namespace fixture::process
