#pragma once
// Runs `yix hook-check` once as a child process inside a test's sandbox, for
// the tests of primer_first_run: every way the run can go wrong ends the
// running test, and every run leaves its transcript in the test's output.

#include <cstddef>
#include <filesystem>
#include <source_location>
#include <string_view>

#include "harness/test_stop.hpp"
#include "support/process/run_process.hpp"

#include "support/hook/child_environment.hpp"
#include "support/hook/hook_output.hpp"

namespace fixture {

// run_hook() (hook_run.hpp) within the running test's time limit and the
// run's interruption (harness::current_test_stop()), then:
//  - writes the run's transcript (hook_transcript.hpp) to the test's output;
//  - ends the test with an error when yix cannot be found or started:
//    "`QOR_BIN_EXE_yix` is unset" (two lines), "yix binary must be built:
//    ..." or "yix hook-check subprocess failed to spawn: ...";
//  - ends the test with an error when the hook's output cannot be kept for
//    want of memory ("yix hook-check output could not be kept: out of
//    memory (std::bad_alloc)"), never judging an empty capture instead;
//  - fails the test when the run was stopped (the time limit, the run's
//    interruption), with stop_message() (hook_run.hpp);
//  - fails the test when an output stream went past its bound of
//    process::CAPTURE_LIMIT_BYTES, with cut_message() (hook_run.hpp);
//  - returns the hook output otherwise, a non-zero exit included.
// A failure names `where`, the call in the test, as its place.
//
// Waits: for the child and its output, bounded only by the test's time limit
// and the run's interruption; without a limit, a hook that neither ends nor
// closes its output (or leaves a process holding it) holds the test for as
// long as that goes on. process/run_process.hpp gives the full account.
[[nodiscard]] HookOutput run_hook_check(const std::filesystem::path& home, std::string_view stdin_json,
                                        const EnvPairs& extra_env = {},
                                        std::source_location where = std::source_location::current());

// What run_hook_check() takes from the running test, given instead, for the
// fixture's own tests.
struct HookCheckConditions {
  harness::TestStop stop;
  // Asked for the interrupting signal once a run was interrupted.
  int (*interrupting_signal)() noexcept = harness::interrupting_signal;
  std::size_t capture_limit = process::CAPTURE_LIMIT_BYTES;
};

// run_hook_check() under `conditions`.
[[nodiscard]] HookOutput run_hook_check_under(const HookCheckConditions& conditions, const std::filesystem::path& home,
                                              std::string_view stdin_json, const EnvPairs& extra_env = {},
                                              std::source_location where = std::source_location::current());

}  // namespace fixture
