#pragma once
// A run of a demo program built on the harness, watched from outside: its
// standard output goes to a file, its standard error to a pipe read as it
// comes. Started by the fixture's process runner; killed with its group (on
// Windows, its job) and reaped on every exit path; its directory is removed.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "os/unique_fd.hpp"
#include "support/process/spawned_child.hpp"
#include "support/process/wait_status.hpp"

namespace harness_test {

class DemoRun {
 public:
  // Starts `program` with `args`; "@" in an argument or in an environment
  // entry stands for the run's own directory. The child gets this process's
  // environment with `extra_environment` ("NAME=value") in place of the
  // variables of the same names, the null device as standard input, and (on
  // POSIX) an empty signal mask and default dispositions for every signal.
  // Throws std::system_error when the directory, the pipe or the child
  // cannot be made.
  DemoRun(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& extra_environment = {});
  DemoRun(const DemoRun&) = delete;
  DemoRun& operator=(const DemoRun&) = delete;
  ~DemoRun();

  // Reads standard error until `line` has come, for 10 s at most.
  [[nodiscard]] bool wait_for_line(const std::string& line);

  // Interrupts the demo itself, as from outside; nothing once the run has
  // ended. On POSIX sends `signal`. On Windows, which has no signals between
  // processes, raises the console's control event that the C runtime names
  // `signal` (SIGINT: Ctrl+C; SIGBREAK: Ctrl+Break) in the demo's console,
  // for the demo's process group alone; throws std::invalid_argument for any
  // other signal, std::system_error when the event cannot be raised.
  void send(int signal) const;

  // Ends the demo and all it started at once, as nothing it runs can heed
  // (SIGKILL to its process group; on Windows, the end of its job);
  // nothing once the run has ended.
  void kill() const noexcept;

  // The wait status, or nothing when the run has not ended within `seconds`
  // (an outer bound against a hang, not a timing check). Standard error is
  // read to its end meanwhile.
  [[nodiscard]] std::optional<fixture::process::WaitStatus> wait(int seconds = 20);

  // A file of the run's directory ("stdout" holds its standard output).
  [[nodiscard]] std::string file(const char* name) const;
  // Standard error as read so far.
  [[nodiscard]] const std::string& err() const noexcept { return err_; }
  [[nodiscard]] const std::filesystem::path& dir() const noexcept { return dir_; }

 private:
  // Reads what comes on standard error within `timeout_ms`; false at its
  // end or on an error.
  bool read_err(int timeout_ms);
  [[nodiscard]] std::string replace_dir(std::string text) const;

  std::filesystem::path dir_;
  // Empty once reaped.
  std::optional<fixture::process::SpawnedChild> child_;
  os::UniqueFd err_read_;
  bool err_ended_ = false;
  std::string err_;
};

}  // namespace harness_test
