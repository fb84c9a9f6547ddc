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
#include <string>

#include "hook_processes.hpp"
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

TEST_P(TimeLimit, EndsTheRunWithACompleteJunitReport) {
  const HookMarkers markers;
  const fixture::TempDir tmpdir;
  const ProgramResult run = run_program(
      marked_request(GetParam().label, tmpdir.path(), markers, {"--test-timeout", "2", "--format", "junit"}));

  ASSERT_TRUE(WIFEXITED(run.wait_status)) << describe_wait_status(run.wait_status) << "\n" << run.stderr_bytes;
  EXPECT_EQ(WEXITSTATUS(run.wait_status), 101) << run.stderr_bytes;
  EXPECT_EQ(harness_test::xml_problem(run.stdout_bytes), "") << shortened(run.stdout_bytes);
  // Every test has a hook run that the limit cuts short.
  const std::size_t tests = program_tests().size();
  EXPECT_EQ(occurrences(run.stdout_bytes, "<testcase "), tests) << shortened(run.stdout_bytes);
  EXPECT_EQ(occurrences(run.stdout_bytes, "<failure "), tests) << shortened(run.stdout_bytes);
  EXPECT_NE(run.stdout_bytes.find("timed out after 2 s"), std::string::npos) << shortened(run.stdout_bytes);
  EXPECT_FALSE(markers.recorded().empty()) << "the hook never ran";
  EXPECT_EQ(survivors(markers, SURVIVOR_GRACE), "") << "processes of the hook's group outlived the run";
  EXPECT_TRUE(fs::is_empty(tmpdir.path())) << "the suite left files in the temporary directory";
}

INSTANTIATE_TEST_SUITE_P(Gallery, TimeLimit, testing::Values(HookCase{"hangs"}, HookCase{"forks_holding_stdout"}),
                         unit_test::ByLabel());

}  // namespace
}  // namespace gallery
