#pragma once
// Runs `yix hook-check` once as a child process inside a test's sandbox, for
// the tests of primer_first_run: every way the run can go wrong ends the
// running test, and every run leaves its transcript in the test's output.

#include <filesystem>
#include <source_location>
#include <string_view>

#include "support/hook/child_environment.hpp"
#include "support/hook/hook_output.hpp"

namespace fixture {

// run_hook() (hook_run.hpp) within the running test's time limit and the
// run's interruption (harness::current_test_stop()), then:
//  - writes the run's transcript (hook_transcript.hpp) to the test's output;
//  - ends the test with an error when yix cannot be found or started:
//    "`QOR_BIN_EXE_yix` is unset" (two lines), "yix binary must be built:
//    ..." or "yix hook-check subprocess failed to spawn: ...";
//  - fails the test when the run was stopped: "yix hook-check timed out
//    after N s; killed its process group", or "yix hook-check interrupted by
//    SIGTERM; killed its process group";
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

}  // namespace fixture
