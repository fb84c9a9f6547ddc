#pragma once
// Runs the built primer_first_run.exe from outside, as a user or a CI job
// would on Windows: against a given hook, with temporary directories (TMP and
// TEMP) of the caller's, its report and diagnostics going to files, in a job
// of its own that holds every hook it starts. Every run has an outer bound
// that only stops a hang; no test asserts on how long a run took.

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/process/spawned_child.hpp"
#include "support/process/wait_status.hpp"
#include "support/sandbox/temp_dir.hpp"

namespace gallery {

// The bound on one whole run: room for the longest row (the time limit
// waited out once per test) and wine's process starts on a loaded machine.
inline constexpr std::chrono::seconds PROGRAM_RUN_BOUND{150};

struct ProgramRequest {
  // Given to the program as QOR_BIN_EXE_yix.
  std::filesystem::path hook;
  // Given to the program as TMP and TEMP, where its temporary homes go.
  std::filesystem::path temporary_directory;
  std::vector<std::string> arguments = {};
  // Further environment variables, set after the ones above.
  std::vector<std::pair<std::string, std::string>> environment = {};
};

struct ProgramResult {
  // The exit code (an NTSTATUS when an exception ended the program).
  fixture::process::WaitStatus status;
  std::string stdout_bytes;
  std::string stderr_bytes;
};

// A started primer_first_run. Its standard input is the null device; its
// standard output and error go to files of its own. Until the owner lets it
// go, its job (and so whatever of it is left) stays, so that the caller can
// look at what outlived the program before everything in the job is ended.
class [[nodiscard]] RunningProgram final {
 public:
  // Throws std::system_error when the program cannot be started.
  explicit RunningProgram(const ProgramRequest& request);
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Waits until the program ends, at most `bound`, and returns what it did.
  // Past the bound its job is ended and std::runtime_error says so.
  [[nodiscard]] ProgramResult finish(std::chrono::milliseconds bound = PROGRAM_RUN_BOUND);

 private:
  fixture::TempDir output_dir_;
  fixture::process::SpawnedChild child_;
};

// Starts the program and finishes it within `bound`.
[[nodiscard]] ProgramResult run_program(const ProgramRequest& request,
                                        std::chrono::milliseconds bound = PROGRAM_RUN_BOUND);

using fixture::process::describe_wait_status;

}  // namespace gallery
