// A run that a hook would hold up for ever ends with a time limit: against a
// hook that hangs, and one that leaves a child holding its output, a run with
// --test-timeout ends with exit status 101 and a complete, well-formed JUnit
// report, no process of the hook's group is left and the temporary directory
// holds nothing the suite made.

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hook_processes.hpp"
#include "paths.hpp"
#include "program_run.hpp"
#include "report.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/by_label.hpp"
#include "test_only/xml_well_formed.hpp"

namespace gallery {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

namespace fs = std::filesystem;

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

struct HookCase {
  std::string label;  // the hook's file name in hooks/
};

class TimeLimit : public testing::TestWithParam<HookCase> {};

// The tests of the run take their turns (each sets the plugin variables of
// the process), so the run lasts the limit once per test: the shortest limit
// keeps it short.
TEST_P(TimeLimit, EndsTheRunWithACompleteJunitReport) {
  const HookMarkers markers;
  const fixture::TempDir tmpdir;
  const ProgramResult run = run_program(
      marked_request(GetParam().label, tmpdir.path(), markers, {"--test-timeout", "1", "--format", "junit"}));

  ASSERT_TRUE(WIFEXITED(run.wait_status)) << describe_wait_status(run.wait_status) << "\n" << run.stderr_bytes;
  EXPECT_EQ(WEXITSTATUS(run.wait_status), 101) << run.stderr_bytes;
  EXPECT_EQ(harness_test::xml_problem(run.stdout_bytes), "") << shortened(run.stdout_bytes);
  // Every test has a hook run that the limit cuts short.
  const std::size_t tests = program_tests().size();
  EXPECT_EQ(occurrences(run.stdout_bytes, "<testcase "), tests) << shortened(run.stdout_bytes);
  EXPECT_EQ(occurrences(run.stdout_bytes, "<failure "), tests) << shortened(run.stdout_bytes);
  EXPECT_NE(run.stdout_bytes.find("timed out after 1 s"), std::string::npos) << shortened(run.stdout_bytes);
  EXPECT_FALSE(markers.recorded().empty()) << "the hook never ran";
  EXPECT_EQ(survivors(markers, SURVIVOR_GRACE), "") << "processes of the hook's group outlived the run";
  EXPECT_TRUE(fs::is_empty(tmpdir.path())) << "the suite left files in the temporary directory";
}

INSTANTIATE_TEST_SUITE_P(Gallery, TimeLimit, testing::Values(HookCase{"hangs"}, HookCase{"forks_holding_stdout"}),
                         unit_test::ByLabel());

// A program stopped for longer than the time limit (here with its hook, as
// a frozen container stops both) is judged on what it saw once it runs
// again: the stopped time counts against the limit, so the test fails as
// timed out with its transcript, but no thread is abandoned (the grace had
// not passed while the program ran) and the test's home is removed.
TEST(TimeLimitStoppedProgram, GivesUpNoTestAndRemovesItsHome) {
  const fixture::TempDir tmpdir;
  const fixture::TempDir scratch;
  const fs::path hook = scratch.path() / "slow_hook";
  const fs::path hook_pid = scratch.path() / "hook.pid";
  {
    std::ofstream script(hook);
    script << "#!/bin/sh\necho $$ > '" << hook_pid.string() << "'\nsleep 1\nexec '"
           << hook_path("well_behaved").string() << "' \"$@\"\n";
  }
  fs::permissions(hook, fs::perms::owner_all);
  // Stops the program and the hook's group for 3 s once the hook has
  // started, then lets both go on.
  const std::string stop_both = "\"$@\" & program=$!; i=0; while [ ! -s '" + hook_pid.string() +
                                "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i + 1)); done; hook=$(cat '" +
                                hook_pid.string() +
                                "'); kill -s STOP $program; kill -s STOP -- -$hook; sleep 3; "
                                "kill -s CONT $program; kill -s CONT -- -$hook; wait $program";
  const ProgramResult run =
      run_program({.hook = hook,
                   .tmpdir = tmpdir.path(),
                   .arguments = {"--test-timeout", "2", "--exact", "first_install_emits_primer_and_writes_sentinel"},
                   .wrapper = {"/bin/sh", "-c", stop_both, "sh"}});

  ASSERT_TRUE(WIFEXITED(run.wait_status)) << describe_wait_status(run.wait_status) << "\n" << run.stderr_bytes;
  EXPECT_EQ(WEXITSTATUS(run.wait_status), 101) << run.stdout_bytes << run.stderr_bytes;
  EXPECT_EQ(run.stdout_bytes.find("abandoned"), std::string::npos) << run.stdout_bytes;
  EXPECT_NE(run.stdout_bytes.find("=== yix hook-check: "), std::string::npos) << "no transcript: " << run.stdout_bytes;
  EXPECT_NE(run.stdout_bytes.find("1 failed"), std::string::npos) << run.stdout_bytes;
  EXPECT_TRUE(fs::is_empty(tmpdir.path())) << "the test's home was left behind";
}

}  // namespace
}  // namespace gallery
