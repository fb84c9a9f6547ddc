#pragma once
// One run of `yix hook-check` inside a test's sandbox, reported rather than
// asserted: what was started, with what input, and what came of it. The
// seven tests go through run_hook_check(), which turns a report into a test
// failure; unit tests and benchmarks call run_hook() directly.

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "harness/test_stop.hpp"
#include "support/hook/binary_lookup.hpp"
#include "support/hook/child_environment.hpp"
#include "support/hook/hook_output.hpp"
#include "support/process/run_process.hpp"

namespace fixture {

struct HookRun {
  BinaryLocation binary;
  // The launcher variable's value, when the binary was started through it.
  std::optional<std::string> launcher;
  // The program started and its arguments, as given to posix_spawn.
  std::vector<std::string> command_line;
  std::string stdin_bytes;
  // False when the run was stopped before the child was started; `output`
  // is empty then.
  bool started = true;
  HookOutput output{ExitStatus(0), {}, {}};
  std::chrono::nanoseconds duration{};
  // Set when the deadline or an interruption ended the run: the child's
  // process group was killed and `output` holds what it wrote until then.
  std::optional<process::StopReason> stopped;
  // The time limit in force, for messages; none without one.
  std::optional<std::chrono::seconds> time_limit;
};

// A hook run that could not be made. what() is the whole failure message.
class HookRunError : public std::runtime_error {
 public:
  enum class Kind {
    binary_unset,     // "`QOR_BIN_EXE_yix` is unset" and a help line
    binary_unusable,  // "yix binary must be built: <error>"
    spawn_failed,     // "yix hook-check subprocess failed to spawn: <error>"
  };
  HookRunError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  [[nodiscard]] Kind kind() const noexcept { return kind_; }

 private:
  Kind kind_;
};

// Locates yix (QOR_BIN_EXE_yix, else beside the running program), starts
// `yix hook-check` (through the launcher when its variable is set) with
// child_environment(home, extra_env), writes `stdin_json` to it and closes
// it, and waits for its exit and the end of its output, no longer than
// `stop` allows (see process/run_process.hpp). A non-zero exit and a stopped
// run are reported in the result; a binary that cannot be found or started
// throws HookRunError.
[[nodiscard]] HookRun run_hook(const std::filesystem::path& home, std::string_view stdin_json,
                               const EnvPairs& extra_env, const harness::TestStop& stop);

// The failure message for a stopped run: "yix hook-check timed out after N s;
// killed its process group", "yix hook-check interrupted by SIGTERM; killed
// its process group", or, for a run stopped before it started, "yix
// hook-check not started: ...". `signal` is the interrupting signal (0 when
// unknown).
[[nodiscard]] std::string stop_message(const HookRun& run, int signal);

}  // namespace fixture
