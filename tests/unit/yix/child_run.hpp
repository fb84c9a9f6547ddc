#pragma once
// Runs the built yix (or a shell in front of it) as a child whose standard
// streams the test chooses: the record fed through a pipe, or a descriptor
// the test prepared (a FIFO, /dev/zero, a full or broken pipe, nothing at
// all), with standard output and standard error captured or handed over.
// The fixture's runner always wires three pipes of its own; these tests need
// every other shape of stream, and a bound on every run, since the faults
// they look for are hangs.
//
// Waits: one poll() loop on the child's pidfd, the input pipe and the
// captured outputs, bounded by OUTER_BOUND. Past it the child is killed and
// reaped and the result says so; the bound only keeps a hang from holding
// the suite and is never a timed assertion. The child is reaped on every way
// out, exceptions included. The test program ignores SIGPIPE (a child that
// exits before reading its input must not end it); the child starts with
// every signal at its default and none blocked, so yix's own handling is
// what the tests see.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace yix_test {

inline constexpr std::chrono::seconds OUTER_BOUND{30};

// For a descriptor of ChildStreams: capture through a pipe, or leave the
// child's descriptor closed.
inline constexpr int CAPTURE = -1;
inline constexpr int CLOSED = -2;

struct ChildStreams {
  // Fed through a pipe that is closed after it, unless `stdin_fd` is set.
  std::string input;
  int stdin_fd = CAPTURE;
  int stdout_fd = CAPTURE;
  int stderr_fd = CAPTURE;
};

struct ChildResult {
  int wait_status = 0;
  std::string out;  // captured standard output
  std::string err;  // captured standard error
  bool killed_at_bound = false;

  // True when the child exited by itself with `code`.
  [[nodiscard]] bool exited_with(int code) const;
  // "exit 0", "signal 13", or "killed after hanging for 30 s", for messages.
  [[nodiscard]] std::string status_text() const;
};

// The yix built beside the tests.
[[nodiscard]] std::filesystem::path yix_binary();

// The whole environment of a hook run: QOR_HOME and HOME set to `home`, the
// version forced to 9.9.9, PATH, then `extra` ("NAME=value"; a later entry
// of the same name wins, as the child's getenv finds the first).
[[nodiscard]] std::vector<std::string> hook_environment(const std::filesystem::path& home,
                                                        const std::vector<std::string>& extra = {});

// Starts `argv` (argv[0] is the program file) with exactly `environment`
// and the given streams, and waits for its exit and the end of its captured
// output, for at most OUTER_BOUND. Throws std::system_error when it cannot
// be started.
[[nodiscard]] ChildResult run_child(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                                    const ChildStreams& streams);

// What the hook tests share: a main-session record, the sentinel that
// records the version the runs are forced to, and where it lies.
inline constexpr std::string_view MAIN_RECORD = R"({"session_id":"sess"})";
inline constexpr std::string_view RECORDED_9_9_9 = R"({"version":"9.9.9"})";
[[nodiscard]] inline std::filesystem::path sentinel_in(const std::filesystem::path& home) {
  return home / "last-seen-version.json";
}
// True when the run printed the primer.
[[nodiscard]] inline bool emitted(const ChildResult& result) {
  return result.out.find("<qor-primer>") != std::string::npos;
}

// `yix hook-check` in `home` with `record` on a pipe.
[[nodiscard]] ChildResult run_hook_check(const std::filesystem::path& home, std::string_view record,
                                         const std::vector<std::string>& extra_env = {});

}  // namespace yix_test
