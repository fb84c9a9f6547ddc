#pragma once
// Runs the built primer_first_run from outside, as a user or a CI job would:
// against a given hook, with a private temporary directory, its report and
// its diagnostics going to files. Every run has an outer bound that only
// stops a hang; no test asserts on how long a run took.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/process/spawned_child.hpp"
#include "support/process/wait_status.hpp"
#include "support/sandbox/temp_dir.hpp"

namespace gallery {

// The bound on one whole run of primer_first_run. Longer than the unit
// tests' bound on one child: a run here starts the hook for every test of the
// suite and may wait out the hook time limit; long enough for any run of the gallery on a loaded
// 2-core machine, short enough that a hang fails the gallery instead of
// stalling CI.
inline constexpr std::chrono::seconds PROGRAM_RUN_BOUND{60};

struct ProgramRequest {
  // Given to the program as QOR_BIN_EXE_yix.
  std::filesystem::path hook;
  // Given to the program as TMPDIR, where its temporary homes go.
  std::filesystem::path tmpdir;
  std::vector<std::string> arguments = {};
  // Further environment variables, set after the two above.
  std::vector<std::pair<std::string, std::string>> environment = {};
  // A command put in front of the program, which it ends by executing the
  // program with its arguments, to leave it what a parent may leave
  // (`env --ignore-signal=CHLD`, a shell that sets `ulimit -f` and closes a
  // stream). Searched in PATH; empty for none.
  std::vector<std::string> wrapper = {};
};

struct ProgramResult {
  // As waitpid() reports it.
  int wait_status;
  std::string stdout_bytes;
  std::string stderr_bytes;
};

// A started primer_first_run. Its standard input is /dev/null; standard
// output and standard error go to files of its own, so nothing it leaves
// behind (a hook's child holding a descriptor) can keep a reader waiting.
// A program still running when its owner goes is killed and reaped.
class [[nodiscard]] RunningProgram final {
 public:
  // Throws std::system_error when the program cannot be started.
  explicit RunningProgram(const ProgramRequest& request);
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  [[nodiscard]] pid_t pid() const noexcept { return child_.pid(); }

  // Waits until the program ends, at most `bound`, and returns what it did.
  // Once only. Past the bound the program's process group is killed, the
  // program reaped, and std::runtime_error says so; output past 64 MiB is an
  // error too.
  [[nodiscard]] ProgramResult finish(std::chrono::milliseconds bound = PROGRAM_RUN_BOUND);

 private:
  fixture::TempDir output_dir_;
  // Leads a process group of its own, which holds the hooks it starts.
  fixture::process::SpawnedChild child_;
};

// Starts the program and finishes it within `bound`.
[[nodiscard]] ProgramResult run_program(const ProgramRequest& request,
                                        std::chrono::milliseconds bound = PROGRAM_RUN_BOUND);

// "exit status: 101", "signal: 15 (SIGTERM)", for messages.
using fixture::process::describe_wait_status;

}  // namespace gallery
