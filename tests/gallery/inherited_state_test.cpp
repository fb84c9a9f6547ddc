// What a parent may leave to primer_first_run, as shells, CI agents,
// supervisors and language runtimes start it: SIGCHLD ignored, standard
// output closed, a file-size limit. Each is put right or reported; none
// gives a false failure, a report in the wrong place or an orphaned hook.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "os/read_file.hpp"
#include "paths.hpp"
#include "program_run.hpp"
#include "report.hpp"
#include "support/sandbox/temp_dir.hpp"

namespace gallery {
namespace {

namespace fs = std::filesystem;

// Runs the program against the well-behaved hook behind `wrapper`, with a
// JSON report file in `reports`.
ProgramResult run_behind(const std::vector<std::string>& wrapper, const fixture::TempDir& tmpdir,
                         const fs::path& report) {
  return run_program({.hook = hook_path("well_behaved"),
                      .tmpdir = tmpdir.path(),
                      .arguments = {"--report", "json=" + report.string()},
                      .wrapper = wrapper});
}

std::string read_report(const fs::path& path) {
  return os::read_file(path, std::size_t{16} << 20).value_or("(missing)");
}

// A shell that runs `commands`, then executes the program.
std::vector<std::string> shell_then(const std::string& commands) {
  return {"/bin/sh", "-c", commands + " && exec \"$@\"", "sh"};
}

// Ignored, SIGCHLD would let the kernel reap each hook before the runner
// waits for it: every test would fail although every hook ran.
TEST(LeftByTheParent, IgnoredSigchldStillLetsEveryHookRunBeWaitedFor) {
  const fixture::TempDir tmpdir;
  const fixture::TempDir reports;
  const ProgramResult run = run_behind({"env", "--ignore-signal=CHLD"}, tmpdir, reports.path() / "r.json");

  EXPECT_TRUE(WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) == 0)
      << describe_wait_status(run.wait_status) << "\n"
      << shortened(run.stdout_bytes);
  const JsonReport report = parse_json_report(read_report(reports.path() / "r.json"));
  ASSERT_TRUE(report.suite_end.has_value());
  EXPECT_EQ(report.suite_end->value("passed", 0U), program_tests().size());
  EXPECT_TRUE(fs::is_empty(tmpdir.path())) << "the suite left files in the temporary directory";
}

// With standard output closed the report file must not become descriptor 1
// (the console report would be written into it), and the console report,
// which went nowhere, is not a pass: the run ends with 101 and says why.
TEST(LeftByTheParent, ClosedStandardOutputKeepsTheReportFileWholeAndFailsTheRun) {
  const fixture::TempDir tmpdir;
  const fixture::TempDir reports;
  const ProgramResult run = run_behind(shell_then("exec >&-"), tmpdir, reports.path() / "r.json");

  EXPECT_TRUE(WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) == 101)
      << describe_wait_status(run.wait_status) << "\n"
      << run.stderr_bytes;
  EXPECT_NE(run.stderr_bytes.find("error: the test report was not written: standard output was closed"),
            std::string::npos)
      << run.stderr_bytes;
  const std::string text = read_report(reports.path() / "r.json");
  std::optional<JsonReport> report;
  EXPECT_NO_THROW(report = parse_json_report(text)) << shortened(text);
  ASSERT_TRUE(report && report->suite_end.has_value()) << shortened(text);
  EXPECT_EQ(report->suite_end->value("passed", 0U), program_tests().size());
}

// Past the file-size limit a write fails with EFBIG, and the run says so
// with 101, naming the file, instead of dying by SIGXFSZ with its hook
// orphaned and its home left behind.
TEST(LeftByTheParent, FileSizeLimitIsAWriteErrorThatNamesTheFile) {
  const fixture::TempDir tmpdir;
  const fixture::TempDir reports;
  const fs::path report = reports.path() / "r.json";
  // 512-byte blocks in sh: room for a hook's sentinel, not for the report.
  const ProgramResult run = run_behind(shell_then("ulimit -f 1"), tmpdir, report);

  ASSERT_TRUE(WIFEXITED(run.wait_status)) << describe_wait_status(run.wait_status);
  EXPECT_EQ(WEXITSTATUS(run.wait_status), 101);
  EXPECT_NE(run.stderr_bytes.find(report.string() + ": File too large"), std::string::npos) << run.stderr_bytes;
  EXPECT_TRUE(fs::is_empty(tmpdir.path())) << "the suite left files in the temporary directory";
}

}  // namespace
}  // namespace gallery
