// The gallery's Windows rows: primer_first_run.exe, run whole, against hooks
// that misbehave as Windows lets them, must fail exactly the tests each fault
// concerns with their messages, pass the others, end (never hang), and leave
// nothing behind: no temporary home, no process of a hook.
//
// The names of the tests come from the program's own listing; the expected
// messages are written out here, never read from the program.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "os/windows/unique_handle.hpp"
#include "program_run.hpp"
#include "report.hpp"
#include "support/path_text.hpp"
#include "support/sandbox/temp_dir.hpp"

namespace gallery {
namespace {

namespace fs = std::filesystem;

// hooks/NAME.exe of the build.
fs::path hook_path(const std::string& name) { return fs::path(QOR_GALLERY_HOOKS_DIR) / (name + ".exe"); }

// A failure message, whole, or its fixed start when the rest is what the hook
// printed (with a part of that rest which must be there).
struct Expected {
  std::string message;
  bool whole = true;
  std::string later_part = {};
};
Expected exactly(std::string message) { return {std::move(message), true}; }
Expected starting(std::string message, std::string later_part = {}) {
  return {std::move(message), false, std::move(later_part)};
}

// The message is the last thing in a failed test's output.
bool output_ends_with_message(std::string output, const Expected& expected) {
  while (output.ends_with('\n') || output.ends_with('\r')) output.pop_back();
  if (expected.whole) return output == expected.message || output.ends_with("\n" + expected.message);
  const std::size_t start = output.starts_with(expected.message) ? 0 : output.find("\n" + expected.message);
  return start != std::string::npos && output.find(expected.later_part, start) != std::string::npos;
}

// The names of primer_first_run's seven tests.
const std::string FIRST_INSTALL = "first_install_emits_primer_and_writes_sentinel";
const std::string PERCHLESS_FIRST_INSTALL = "no_sentinel_first_install_does_not_require_perch";
const std::string PRIMER_BODY = "primer_body_contains_verbatim_blurb";
const std::string SECOND_INVOCATION = "second_invocation_does_not_re_prompt";
const std::string SENTINEL_PRESENT = "sentinel_present_no_emit";
const std::string SUBAGENT = "subagent_invocation_skips_primer";
const std::string ECHO_COMMUNE_GUARD = "yix_echo_commune_guard_skips_emission";

// Checks a run's exit status and every test's verdict in its JSON report:
// the tests in `failures` fail with their messages, every other one passes.
void expect_verdicts(const ProgramResult& run, const std::map<std::string, Expected>& failures) {
  for (const auto& [test, expected] : failures) {
    const std::vector<std::string>& listed = program_tests();
    ASSERT_NE(std::find(listed.begin(), listed.end(), test), listed.end())
        << "the gallery expects a failure of " << test << ", which primer_first_run --list does not name";
  }
  const JsonReport report = parse_json_report(run.stdout_bytes);
  EXPECT_EQ(run.status, failures.empty() ? 0U : 101U) << describe_wait_status(run.status) << "\n"
                                                      << shortened(run.stderr_bytes);
  for (const std::string& test : program_tests()) {
    ASSERT_TRUE(report.results.contains(test)) << test << " did not report\n" << shortened(run.stdout_bytes);
    const nlohmann::json& result = report.results.at(test);
    const auto expected = failures.find(test);
    if (expected == failures.end()) {
      EXPECT_EQ(result["event"], "ok") << test << ": " << shortened(result.dump());
    } else {
      ASSERT_EQ(result["event"], "failed") << test;
      EXPECT_TRUE(output_ends_with_message(result.value("stdout", ""), expected->second))
          << test << "\nexpected: " << expected->second.message
          << "\nreported: " << shortened(result.value("stdout", ""));
    }
  }
}

// A temporary directory the program's homes go to, checked empty (every home
// removed) when the test has run.
std::string leftovers(const fs::path& directory) {
  std::string names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    names += " " + fixture::path_text(entry.path().filename());
  }
  return names;
}

// Whether `process` is the one a marker names: it started before the marker
// was written. An id freed and given to a later process fails this.
bool started_before(HANDLE process, const fs::path& marker) {
  FILETIME created{}, ended{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return false;
  WIN32_FILE_ATTRIBUTE_DATA written{};
  if (!GetFileAttributesExW(marker.c_str(), GetFileExInfoStandard, &written)) return false;
  return CompareFileTime(&created, &written.ftLastWriteTime) <= 0;
}

// The processes written down in `markers` that are still running after up
// to `grace` (which only absorbs a loaded machine: an ended job's processes
// go at once), as " PID" each; empty when none. Each one found is ended, so
// that a failing row neither leaves it running nor waits on the output it
// holds.
std::string survivors(const fs::path& markers, std::chrono::milliseconds grace) {
  const auto until = std::chrono::steady_clock::now() + grace;
  std::string alive;
  for (const fs::directory_entry& entry : fs::directory_iterator(markers)) {
    const std::string name = fixture::path_text(entry.path().filename());
    if (name.starts_with(".")) continue;
    const os::UniqueHandle process(
        OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, std::stoul(name)));
    if (!process.valid()) continue;  // gone, its id free
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (WaitForSingleObject(process.get(), static_cast<DWORD>(std::max<long long>(left.count(), 0))) == WAIT_OBJECT_0) {
      continue;
    }
    if (!started_before(process.get(), entry.path())) continue;
    alive += " " + name;
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), 5000);
  }
  return alive;
}

constexpr std::chrono::milliseconds SURVIVOR_GRACE{5000};

std::vector<std::pair<std::string, std::string>> real_yix_environment() {
  return {{"GALLERY_REAL_YIX", fixture::path_text(fs::path(QOR_REAL_YIX))}};
}

// A hook that wraps the real yix, its fault, and what the program must say.
struct WrapperCase {
  std::string label;  // the hook's file name in hooks/
  std::map<std::string, Expected> failures;
};

class FaultyWrapper : public testing::TestWithParam<WrapperCase> {};

TEST_P(FaultyWrapper, FailsExactlyTheTestsItShould) {
  const fixture::TempDir temporary;
  const ProgramResult run = run_program({.hook = hook_path(GetParam().label),
                                         .temporary_directory = temporary.path(),
                                         .arguments = {"--format", "json"},
                                         .environment = real_yix_environment()});
  expect_verdicts(run, GetParam().failures);
  EXPECT_EQ(leftovers(temporary.path()), "") << "the suite left files in the temporary directory";
}

// yix answers nothing but a warning on standard error, and exits 0.
std::map<std::string, Expected> primer_not_offered(const std::string& warning_start,
                                                   const std::string& warning_part = {}) {
  return {{FIRST_INSTALL,
           starting("expected PreToolUse additionalContext envelope; stdout= stderr=" + warning_start, warning_part)},
          {PERCHLESS_FIRST_INSTALL, exactly("perch-less first install MUST still emit the primer; stdout=")},
          {PRIMER_BODY, exactly("expected PreToolUse envelope; stdout=")},
          {SECOND_INVOCATION, exactly("first invocation must emit primer; got: ")}};
}

std::map<std::string, Expected> every_test_exits(const std::string& status) {
  std::map<std::string, Expected> failures;
  for (const std::string& test : {PERCHLESS_FIRST_INSTALL, PRIMER_BODY, SENTINEL_PRESENT, SUBAGENT, ECHO_COMMUNE_GUARD})
    failures[test] = exactly("exit non-zero: " + status);
  failures[FIRST_INSTALL] = starting("exit non-zero: " + status + " stderr= stdout={\"hookSpecificOutput\"");
  failures[SECOND_INVOCATION] = exactly("assertion failed: out1.status.success()");
  return failures;
}

std::string case_label(const testing::TestParamInfo<WrapperCase>& info) { return info.param.label; }

// Shown by its label, not its bytes, in GoogleTest's messages.
void PrintTo(const WrapperCase& wrapper_case, std::ostream* out) { *out << wrapper_case.label; }

INSTANTIATE_TEST_SUITE_P(
    Gallery, FaultyWrapper,
    testing::Values(
        // A directory where the sentinel belongs: yix cannot rename its
        // record over it, says so and offers no primer; the tests that
        // start with a sentinel (which the hook leaves alone) or write none
        // pass.
        WrapperCase{"sentinel_directory",
                    primer_not_offered("yix hook-check: primer not offered, it cannot be recorded: rename ")},
        // An older version's record held open without FILE_SHARE_DELETE for
        // longer than yix retries its rename (about a second): yix gives up
        // with its own warning, which names the holder, and offers no
        // primer rather than one it could not record.
        WrapperCase{"holds_stale_sentinel",
                    primer_not_offered("yix hook-check: primer not offered, it cannot be recorded: rename ",
                                       "(another process kept it open throughout)")},
        // Answers correctly, then ends with an access violation's status.
        WrapperCase{"exits_with_access_violation",
                    every_test_exits("exception: 0xC0000005 (STATUS_ACCESS_VIOLATION)")}),
    case_label);

// A hook that hangs while a grandchild it started keeps its standard output
// open: with a time limit every test fails by it, the run ends, and neither
// the hook nor the grandchild outlives the run.
TEST(TimeLimit, EndsEveryTestAndEveryHookProcess) {
  const fixture::TempDir temporary;
  const fixture::TempDir markers;
  RunningProgram program({.hook = hook_path("hangs_holding_output"),
                          .temporary_directory = temporary.path(),
                          .arguments = {"--test-timeout", "2", "--format", "json"},
                          .environment = {{"GALLERY_HOOK_MARKERS", fixture::path_text(markers.path())}}});
  const ProgramResult run = program.finish();

  std::map<std::string, Expected> failures;
  for (const std::string& test : program_tests()) {
    failures[test] = exactly("yix hook-check timed out after 2 s; killed its process group");
  }
  expect_verdicts(run, failures);
  // Two processes a hook run: the hook and its grandchild.
  EXPECT_GE(std::distance(fs::directory_iterator(markers.path()), fs::directory_iterator()), 2)
      << "the hook never started its grandchild";
  // Asked while the program's own job still holds what it left.
  EXPECT_EQ(survivors(markers.path(), SURVIVOR_GRACE), "") << "processes of a hook outlived the run";
  EXPECT_EQ(leftovers(temporary.path()), "") << "the suite left files in the temporary directory";
}

// The real yix copied under a path with spaces and letters beyond ASCII,
// and the homes made under another such path: every test passes. A report
// file named on the command line with such letters (beyond any ANSI code
// page) is written under exactly that name.
TEST(SpacedNonAsciiPaths, EveryTestPasses) {
  const fixture::TempDir scratch;
  const fs::path hook_directory = scratch.path() / fixture::text_path("hook dir \xC3\xA9t\xC3\xA9 \xE6\x97\xA5");
  const fs::path temporary = scratch.path() / fixture::text_path("temp \xC3\xBC \xD0\xB4\xD0\xBE\xD0\xBC");
  fs::create_directory(hook_directory);
  fs::create_directory(temporary);
  const fs::path hook = hook_directory / "yix.exe";
  fs::copy_file(fs::path(QOR_REAL_YIX), hook);
  const std::string report_name =
      "report \xC5\x82\xC3\xB3"
      "d\xC5\xBA \xE6\x97\xA5.xml";
  const fs::path report = scratch.path() / fixture::text_path(report_name);

  const ProgramResult run =
      run_program({.hook = hook,
                   .temporary_directory = temporary,
                   .arguments = {"--format", "json", "--report", "junit=" + fixture::path_text(report)}});
  expect_verdicts(run, {});
  EXPECT_EQ(leftovers(temporary), "") << "the suite left files in the temporary directory";
  EXPECT_GT(fs::exists(report) ? fs::file_size(report) : 0U, 0U)
      << "no report at " << report_name << "; in " << fixture::path_text(scratch.path()) << ":"
      << leftovers(scratch.path());
}

}  // namespace
}  // namespace gallery
