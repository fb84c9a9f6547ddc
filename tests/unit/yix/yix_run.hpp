#pragma once
// Runs the built yix (or a shell in front of it) through the fixture's
// process runner, with the standard streams the test chooses: the record fed
// through a pipe, or a descriptor the test prepared (a FIFO, /dev/zero, a
// full or broken pipe), /dev/null or nothing at all, with standard output
// and standard error captured or handed over.
//
// Waits: the runner's one poll loop, bounded by unit_test::OUTER_BOUND. Past
// it the child's group is killed and reaped and the result says so; the
// bound only keeps a hang from holding the suite and is never a timed
// assertion. The test program ignores SIGPIPE from the first run on: the
// tests write to pipes of their own whose reader, yix, may be gone. On POSIX
// the child starts with every signal at its default and none blocked, so
// yix's own handling is what the tests see.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/process/stream_choice.hpp"
#include "support/process/wait_status.hpp"
#include "test_only/outer_bound.hpp"

namespace yix_test {

using fixture::process::StreamChoice;
using unit_test::OUTER_BOUND;

struct ChildStreams {
  // Fed to a standard input chosen as a pipe, which is closed after it.
  std::string input;
  StreamChoice stdin_choice = StreamChoice::pipe();
  StreamChoice stdout_choice = StreamChoice::pipe();
  StreamChoice stderr_choice = StreamChoice::pipe();
};

struct ChildResult {
  fixture::process::WaitStatus wait_status = 0;
  std::string out;  // captured standard output
  std::string err;  // captured standard error
  bool killed_at_bound = false;

  // True when the child exited by itself with `code`.
  [[nodiscard]] bool exited_with(int code) const;
  // "exit status: 0", "signal: 13 (SIGPIPE)" (on Windows "exception:
  // 0xC0000005 (STATUS_ACCESS_VIOLATION)"), or "killed after hanging for
  // 30 s", for messages.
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
[[nodiscard]] ChildResult run_yix_hook_check(const std::filesystem::path& home, std::string_view record,
                                             const std::vector<std::string>& extra_env = {});

}  // namespace yix_test
