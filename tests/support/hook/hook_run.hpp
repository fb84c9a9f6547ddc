#pragma once
// One run of `yix hook-check` inside a test's sandbox, reported rather than
// asserted: what was started, with what input, and what came of it. The
// tests of primer_first_run go through run_hook_check(), which turns a report
// into a test failure; unit tests and benchmarks call run_hook() directly.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "harness/test_stop.hpp"
#include "support/hook/binary_lookup.hpp"
#include "support/hook/child_environment.hpp"
#include "support/hook/home_snapshot.hpp"
#include "support/hook/hook_output.hpp"
#include "support/process/run_process.hpp"

namespace fixture {

struct HookRun {
  BinaryLocation binary;
  // The launcher variable's value, when the binary was started through it.
  std::optional<std::string> launcher;
  // The program started and its arguments, as given to the system's start
  // (posix_spawn, CreateProcessW).
  std::vector<std::string> command_line;
  // What the fixture set and removed in the child's environment; the rest
  // of it was the test process's own and is never shown.
  EnvChanges environment;
  // The home, and the working directory the child started in.
  std::filesystem::path home;
  std::filesystem::path working_directory;
  std::string stdin_bytes;
  // The home just before the child was started, and once it had ended.
  HomeSnapshot home_before;
  HomeSnapshot home_after;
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
  // The most kept of each output stream, and what each stream wrote past it:
  // read so that the hook never blocked on a full pipe, then dropped. A
  // stream with bytes dropped is not whole, so no verdict may rest on it.
  std::size_t capture_limit = process::CAPTURE_LIMIT_BYTES;
  std::uint64_t stdout_dropped = 0;
  std::uint64_t stderr_dropped = 0;
};

// A hook run that could not be made. what() is the whole failure message.
class HookRunError : public std::runtime_error {
 public:
  enum class Kind {
    binary_unset,     // "`QOR_BIN_EXE_yix` is unset" and a help line
    binary_unusable,  // "yix binary must be built: <error>"
    spawn_failed,     // "yix hook-check subprocess failed to spawn: <error>"
    run_failed,       // "yix hook-check was started but could not be waited for: <error>; ..."
  };
  HookRunError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  [[nodiscard]] Kind kind() const noexcept { return kind_; }

 private:
  Kind kind_;
};

// Locates yix (QOR_BIN_EXE_yix, else beside the running program), takes a
// snapshot of `home`, starts `yix hook-check` (through the launcher when its
// variable is set) with child_environment(home, extra_env), writes
// `stdin_json` to it and closes it, and waits for its exit and the end of its output, no longer than
// `stop` allows (see process/run_process.hpp), keeping at most
// `capture_limit` bytes of each output stream, and takes a snapshot of
// `home` again. A non-zero exit, a stopped run
// and a cut stream are reported in the result; a binary that cannot be found
// or started, or a started run that cannot be waited for, throws
// HookRunError; output that cannot be kept for want of memory throws
// std::bad_alloc.
[[nodiscard]] HookRun run_hook(const std::filesystem::path& home, std::string_view stdin_json,
                               const EnvPairs& extra_env, const harness::TestStop& stop,
                               std::size_t capture_limit = process::CAPTURE_LIMIT_BYTES);

// The failure message for a stopped run: "yix hook-check timed out after N s;
// killed its process group", "yix hook-check interrupted by SIGTERM; killed
// its process group", or, for a run stopped before it started, "yix
// hook-check not started: ...". `signal` is the interrupting signal (0 when
// unknown).
[[nodiscard]] std::string stop_message(const HookRun& run, int signal);

// The failure message for a run whose output was cut at the capture bound:
// "yix hook-check wrote more than 16 MiB to stdout; the rest was drained and
// dropped, so the verdict cannot rest on it" ("to stdout and stderr" when
// both were cut); nothing when both streams are whole.
[[nodiscard]] std::optional<std::string> cut_message(const HookRun& run);

// A size in bytes as a message shows it: "16 MiB" for whole mebibytes,
// "1000 bytes" otherwise.
[[nodiscard]] std::string shown_size(std::size_t bytes);

}  // namespace fixture
