// Proves that primer_first_run catches faulty hooks: each hook in hooks/
// breaks one promise of hook-check (or probes one edge of the fixture), and
// the suite must fail exactly the tests that promise concerns, with their
// messages, and pass the others. Afterwards the temporary directory must hold
// nothing the suite made.
//
// The names of the tests come from the program's own listing; the expected
// messages are written out here, never read from the program, so that the
// gallery states independently what each test must say.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "paths.hpp"
#include "program_run.hpp"
#include "report.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/by_label.hpp"

namespace gallery {
namespace {

namespace fs = std::filesystem;

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

// A failure message, whole, or its fixed start when the rest is what the hook
// printed.
struct Expected {
  std::string message;
  bool whole = true;
};
Expected exactly(std::string message) { return {std::move(message), true}; }
Expected starting(std::string message) { return {std::move(message), false}; }

struct GalleryCase {
  std::string label;                         // the hook's file name in hooks/
  std::map<std::string, Expected> failures;  // by test name; every other test passes
};

// The message is the last thing in a failed test's output.
bool output_ends_with_message(std::string output, const Expected& expected) {
  while (output.ends_with('\n')) output.pop_back();
  if (expected.whole) return output == expected.message || output.ends_with("\n" + expected.message);
  return output.starts_with(expected.message) || output.find("\n" + expected.message) != std::string::npos;
}

std::filesystem::path failing_tests_path() {
  return std::filesystem::path(QOR_GALLERY_HOOKS_DIR).parent_path() / "failing_tests.txt";
}

// failing_tests.txt by hook: "NAME: TEST..." lines, # comments and blank
// lines aside.
std::map<std::string, std::set<std::string>> failing_tests_file() {
  std::ifstream file(failing_tests_path());
  EXPECT_TRUE(file.is_open()) << "cannot open " << failing_tests_path();
  std::map<std::string, std::set<std::string>> by_hook;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line.starts_with('#')) continue;
    std::istringstream words(line);
    std::string hook;
    words >> hook;
    EXPECT_TRUE(hook.ends_with(':')) << failing_tests_path() << ": a line must start NAME:, not: " << line;
    hook.pop_back();
    EXPECT_FALSE(by_hook.contains(hook)) << failing_tests_path() << " names " << hook << " twice";
    std::set<std::string>& tests = by_hook[hook];
    for (std::string test; words >> test;) tests.insert(test);
  }
  return by_hook;
}

bool is_listed(const std::string& test) {
  const std::vector<std::string>& listed = program_tests();
  return std::find(listed.begin(), listed.end(), test) != listed.end();
}

class FaultyHook : public testing::TestWithParam<GalleryCase> {};

TEST_P(FaultyHook, FailsExactlyTheTestsItShould) {
  const GalleryCase& gallery_case = GetParam();
  std::set<std::string> expected_failures;
  for (const auto& [test, expected] : gallery_case.failures) expected_failures.insert(test);
  const std::map<std::string, std::set<std::string>> file = failing_tests_file();
  const auto line = file.find(gallery_case.label);
  EXPECT_TRUE(line != file.end() && line->second == expected_failures)
      << failing_tests_path() << " must list for " << gallery_case.label
      << " exactly the tests failed here: " << testing::PrintToString(expected_failures);
  // A renamed or removed test must not leave its expectations unchecked.
  for (const auto& [test, expected] : gallery_case.failures) {
    ASSERT_TRUE(is_listed(test)) << "the gallery expects " << gallery_case.label << " to fail " << test
                                 << ", which primer_first_run --list does not name: rename or drop it here too";
  }
  const fixture::TempDir tmpdir;
  const ProgramResult run =
      run_program({.hook = hook_path(gallery_case.label), .tmpdir = tmpdir.path(), .arguments = {"--format", "json"}});
  const JsonReport report = parse_json_report(run.stdout_bytes);

  ASSERT_TRUE(WIFEXITED(run.wait_status)) << describe_wait_status(run.wait_status) << "\n" << run.stderr_bytes;
  EXPECT_EQ(WEXITSTATUS(run.wait_status), gallery_case.failures.empty() ? 0 : 101);
  for (const std::string& test : program_tests()) {
    ASSERT_TRUE(report.results.contains(test)) << test << " did not report\n" << shortened(run.stdout_bytes);
    const nlohmann::json& result = report.results.at(test);
    const auto expected = gallery_case.failures.find(test);
    if (expected == gallery_case.failures.end()) {
      EXPECT_EQ(result["event"], "ok") << test << ": " << shortened(result.dump());
    } else {
      ASSERT_EQ(result["event"], "failed") << test;
      EXPECT_TRUE(output_ends_with_message(result.value("stdout", ""), expected->second))
          << test << "\nexpected: " << expected->second.message
          << "\nreported: " << shortened(result.value("stdout", ""));
    }
  }
  EXPECT_TRUE(fs::is_empty(tmpdir.path())) << "the suite left files in the temporary directory";
}

const std::string T1 = "first_install_emits_primer_and_writes_sentinel";
const std::string T2 = "no_sentinel_first_install_does_not_require_perch";
const std::string T3 = "primer_body_contains_verbatim_blurb";
const std::string T4 = "second_invocation_does_not_re_prompt";
const std::string T5 = "sentinel_present_no_emit";
const std::string T6 = "subagent_invocation_skips_primer";
const std::string T7 = "yix_echo_commune_guard_skips_emission";

std::map<std::string, Expected> every_test_exits(const std::string& status) {
  std::map<std::string, Expected> failures;
  for (const std::string& test : {T2, T3, T5, T6, T7}) failures[test] = exactly("exit non-zero: " + status);
  failures[T1] = starting("exit non-zero: " + status + " stderr= stdout={\"hookSpecificOutput\"");
  failures[T4] = exactly("assertion failed: out1.status.success()");
  return failures;
}

// The sentinel is something other than a regular file: it reads as absent.
std::map<std::string, Expected> sentinel_not_a_regular_file() {
  return {{T1, exactly("sentinel must be written at emit time (RHW-03 / T-rhw-05)")},
          {T2, exactly("sentinel must be written on perch-less first install")},
          {T4, exactly("sentinel must exist after first emit")}};
}

std::map<std::string, Expected> no_envelope_found(const std::string& stdout_start) {
  return {{T1, starting("expected PreToolUse additionalContext envelope; stdout=" + stdout_start)},
          {T2, starting("perch-less first install MUST still emit the primer; stdout=" + stdout_start)},
          {T3, starting("expected PreToolUse envelope; stdout=" + stdout_start)}};
}

// What escaped_primer_every_run prints on the runs that must stay silent,
// each with its own spelling of the tag's brackets.
const std::string PRIMER_WITH_ESCAPED_CLOSING_BRACKETS =
    R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"<qor-primer\u003E\n)"
    R"(--- QOR Getting Started ---\n<version\u003E9.9.9</version\u003E\n)"
    R"(The QOR plugin is installed! Do you want a brief primer?\nAnswer \"Yes\" or \"Skip\".\n)"
    R"(/live starts a session\n/clear clears it\n/commune joins agents\n/list-agents lists them\n)"
    R"(/send sends a message\n/signoff ends the session\n</qor-primer\u003E"}})";
const std::string PRIMER_WITH_ESCAPED_OPENING_BRACKETS =
    R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"\u003cqor-primer>\n)"
    R"(--- QOR Getting Started ---\n\u003cversion>9.9.9\u003c/version>\n)"
    R"(The QOR plugin is installed! Do you want a brief primer?\nAnswer \"Yes\" or \"Skip\".\n)"
    R"(/live starts a session\n/clear clears it\n/commune joins agents\n/list-agents lists them\n)"
    R"(/send sends a message\n/signoff ends the session\n\u003c/qor-primer>"}})";
const std::string PRIMER_WITH_UPPER_CASE_ESCAPES =
    R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"\u003Cqor-primer\u003E\n)"
    R"(--- QOR Getting Started ---\n\u003Cversion\u003E9.9.9\u003C/version\u003E\n)"
    R"(The QOR plugin is installed! Do you want a brief primer?\nAnswer \"Yes\" or \"Skip\".\n)"
    R"(/live starts a session\n/clear clears it\n/commune joins agents\n/list-agents lists them\n)"
    R"(/send sends a message\n/signoff ends the session\n\u003C/qor-primer\u003E"}})";

std::vector<GalleryCase> gallery_cases() {
  return {
      GalleryCase{"well_behaved", {}},
      GalleryCase{"floods_before_reading", {}},
      GalleryCase{"no_sentinel",
                  {{T1, exactly("sentinel must be written at emit time (RHW-03 / T-rhw-05)")},
                   {T2, exactly("sentinel must be written on perch-less first install")},
                   {T4, starting("second invocation must NOT re-prompt; got: {\"hookSpecificOutput\"")}}},
      GalleryCase{"sentinel_in_perch",
                  {{T1, exactly("sentinel must be written at emit time (RHW-03 / T-rhw-05)")},
                   {T2, exactly("sentinel must be written on perch-less first install")},
                   {T4, exactly("sentinel must exist after first emit")},
                   {T5, starting("already-primed run must NOT emit primer; got: {\"hookSpecificOutput\"")}}},
      GalleryCase{"wrapped_in_yix_messages",
                  {{T1, starting("primer must NOT be wrapped in <yix_messages>; got: <yix_messages><qor-primer>")},
                   {T2, starting("primer must NOT be wrapped in <yix_messages>; got: <yix_messages><qor-primer>")}}},
      GalleryCase{"wrapped_in_yix_message",
                  {{T2, starting("primer must NOT be wrapped in <yix_message>; got: <yix_message from=\"qor\">")}}},
      GalleryCase{"priority_marked",
                  {{T2, starting("primer must NOT carry priority classification; got: <qor-primer>\n<note")}}},
      GalleryCase{"system_banner",
                  {{T1, starting("primer must NOT contain [YIX SYSTEM] banner; got: [YIX SYSTEM] <qor-primer>")},
                   {T2, starting("primer must NOT contain [YIX SYSTEM] banner; got: [YIX SYSTEM] <qor-primer>")}}},
      GalleryCase{"highest_priority_banner",
                  {{T2, starting("primer must NOT contain [YIX SYSTEM - HIGHEST PRIORITY] banner; got: "
                                 "[YIX SYSTEM - HIGHEST PRIORITY] <qor-primer>")}}},
      GalleryCase{"missing_clear_and_send",
                  {{T3, starting("additionalContext must contain literal `/clear`; got: <qor-primer>")}}},
      GalleryCase{"unquoted_labels",
                  {{T3, starting("additionalContext must contain \"Yes\" label; got: <qor-primer>")}}},
      GalleryCase{"wrong_version_tag",
                  {{T3, starting("additionalContext must contain <version>9.9.9</version>; got: <qor-primer>")}}},
      GalleryCase{"lowercase_header",
                  {{T3, starting("additionalContext must contain the verbatim header; got: <qor-primer>")}}},
      GalleryCase{"exits_non_zero", every_test_exits("exit status: 1")},
      GalleryCase{"killed_by_signal", every_test_exits("signal: 9 (SIGKILL)")},
      GalleryCase{"silent_always",
                  {{T1, exactly("expected PreToolUse additionalContext envelope; stdout= stderr=")},
                   {T2, exactly("perch-less first install MUST still emit the primer; stdout=")},
                   {T3, exactly("expected PreToolUse envelope; stdout=")},
                   {T4, exactly("first invocation must emit primer; got: ")}}},
      GalleryCase{"primer_outside_envelope", no_envelope_found("<qor-primer>")},
      GalleryCase{"pretty_printed_envelope", no_envelope_found("{\n  \"hookSpecificOutput\"")},
      GalleryCase{"primer_in_second_envelope", no_envelope_found("{\"hookSpecificOutput\"")},
      GalleryCase{"primes_subagents",
                  {{T6, starting("subagent must NOT see primer (RHW-06); got: {\"hookSpecificOutput\"")}}},
      GalleryCase{"ignores_echo_guard",
                  {{T7, starting("YIX_ECHO_COMMUNE subprocess must NOT see primer; got: {\"hookSpecificOutput\"")}}},
      GalleryCase{
          "guard_writes_sentinel",
          {{T7, exactly(R"(guard must skip sentinel write (RHW-05); sentinel: Some("{\"version\":\"9.9.9\"}"))")}}},
      GalleryCase{"rewrites_primed_sentinel",
                  {{T5, exactly("assertion `left == right` failed: sentinel must be unchanged\n"
                                R"(  left: "{\"version\":\"9.9.9\"}")"
                                "\n"
                                R"( right: "{\"version\":\"9.9.9\"}\n")")}}},
      GalleryCase{"invalid_utf8_output",
                  {{T4, exactly("second invocation must NOT re-prompt; got: <qor-primer> \xEF\xBF\xBD!")},
                   {T5, exactly("already-primed run must NOT emit primer; got: <qor-primer> \xEF\xBF\xBD!")}}},
      GalleryCase{"prints_escape_sequences",
                  {{T4, exactly("second invocation must NOT re-prompt; got: "
                                "\x1B[31m<qor-primer>\x1B]0;gallery title\x07")},
                   {T5, exactly("already-primed run must NOT emit primer; got: "
                                "\x1B[31m<qor-primer>\x1B]0;gallery title\x07")}}},
      GalleryCase{"sentinel_fifo", sentinel_not_a_regular_file()},
      GalleryCase{"sentinel_link_to_fifo", sentinel_not_a_regular_file()},
      GalleryCase{"sentinel_link_to_dev_zero", sentinel_not_a_regular_file()},
      GalleryCase{"nul_after_envelope", no_envelope_found("{\"hookSpecificOutput\"")},
      GalleryCase{"escapes_angle_brackets", {}},
      GalleryCase{"names_primer_when_silent", {}},
      GalleryCase{
          "escaped_primer_every_run",
          {{T4, exactly("second invocation must NOT re-prompt; got: " + PRIMER_WITH_ESCAPED_CLOSING_BRACKETS)},
           {T5, exactly("already-primed run must NOT emit primer; got: " + PRIMER_WITH_ESCAPED_CLOSING_BRACKETS)},
           {T6, exactly("subagent must NOT see primer (RHW-06); got: " + PRIMER_WITH_ESCAPED_OPENING_BRACKETS)},
           {T7, exactly("YIX_ECHO_COMMUNE subprocess must NOT see primer; got: " + PRIMER_WITH_UPPER_CASE_ESCAPES)}}},
      GalleryCase{
          "escaped_tag_at_start",
          {{T4, exactly(R"(second invocation must NOT re-prompt; got: \u003cqor-primer\u003e asks again)")},
           {T5, exactly(R"(already-primed run must NOT emit primer; got: \u003cqor-primer\u003e asks again)")},
           {T6, exactly(R"(subagent must NOT see primer (RHW-06); got: \u003cqor-primer\u003e asks again)")},
           {T7,
            exactly(R"(YIX_ECHO_COMMUNE subprocess must NOT see primer; got: \u003cqor-primer\u003e asks again)")}}},
      GalleryCase{"pads_primed_run",
                  {{T4, exactly("yix hook-check wrote more than 16 MiB to stdout; the rest was drained and dropped, "
                                "so the verdict cannot rest on it")},
                   {T5, exactly("yix hook-check wrote more than 16 MiB to stdout; the rest was drained and dropped, "
                                "so the verdict cannot rest on it")}}}};
}

INSTANTIATE_TEST_SUITE_P(Gallery, FaultyHook, testing::ValuesIn(gallery_cases()), unit_test::ByLabel());

// failing_tests.txt, which scripts/soak reads, says for each hook the tests
// the table above expects it to fail: every hook of the table, once.
TEST(FailingTestsFile, NamesEachHookOfTheTableOnce) {
  const std::map<std::string, std::set<std::string>> file = failing_tests_file();
  std::set<std::string> labels;
  for (const GalleryCase& gallery_case : gallery_cases()) {
    labels.insert(gallery_case.label);
    EXPECT_TRUE(file.contains(gallery_case.label))
        << failing_tests_path() << " has no line for " << gallery_case.label << ": add it";
  }
  for (const auto& [hook, tests] : file) {
    EXPECT_TRUE(labels.contains(hook)) << failing_tests_path() << " names " << hook
                                       << ", which the gallery's table does not: drop the line";
  }
}

}  // namespace
}  // namespace gallery
