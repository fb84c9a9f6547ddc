// Proves that primer_first_run catches faulty hooks: each hook in hooks/
// breaks one promise of hook-check (or probes one edge of the fixture), and
// the suite must fail exactly the tests that promise concerns, with their
// messages, and pass the others. Afterwards the temporary directory must hold
// nothing the suite made.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/process/environment_list.hpp"
#include "support/process/run_process.hpp"
#include "support/sandbox/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using fixture::process::CompletedProcess;

const std::vector<std::string> kAllTests = {"first_install_emits_primer_and_writes_sentinel",
                                            "no_sentinel_first_install_does_not_require_perch",
                                            "primer_body_contains_verbatim_blurb",
                                            "second_invocation_does_not_re_prompt",
                                            "sentinel_present_no_emit",
                                            "subagent_invocation_skips_primer",
                                            "yix_echo_commune_guard_skips_emission"};

// A failure message, whole, or its fixed start when the rest is what the hook
// printed.
struct Expected {
  std::string message;
  bool whole = true;
};
Expected exactly(std::string message) { return {std::move(message), true}; }
Expected starting(std::string message) { return {std::move(message), false}; }

struct GalleryCase {
  std::string hook;
  std::map<std::string, Expected> failures;  // by test name; every other test passes
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const GalleryCase& test_case, std::ostream* out) { *out << test_case.hook; }

// The message is the last thing in a failed test's output.
bool output_ends_with_message(std::string output, const Expected& expected) {
  while (output.ends_with('\n')) output.pop_back();
  if (expected.whole) return output == expected.message || output.ends_with("\n" + expected.message);
  return output.starts_with(expected.message) || output.find("\n" + expected.message) != std::string::npos;
}

struct SuiteRun {
  CompletedProcess process;
  std::map<std::string, nlohmann::json> results;  // the final event of each test
};

SuiteRun run_suite_against(const fs::path& hook, const fs::path& tmpdir) {
  auto environment = fixture::process::EnvironmentList::snapshot();
  environment.set("QOR_BIN_EXE_yix", hook.string());
  environment.set("TMPDIR", tmpdir.string());
  const fixture::process::Command command{
      .program = PRIMER_FIRST_RUN, .arguments = {"--format", "json"}, .environment = environment.entries()};
  SuiteRun run{fixture::process::run_process(command, ""), {}};
  std::istringstream lines(run.process.stdout_bytes);
  for (std::string line; std::getline(lines, line);) {
    const auto event = nlohmann::json::parse(line);
    if (event["type"] == "test" && event["event"] != "started") run.results[event["name"]] = event;
  }
  return run;
}

// Keeps a failure report readable when a hook printed megabytes.
std::string shortened(const std::string& text) {
  constexpr std::size_t kLimit = 2000;
  return text.size() <= kLimit ? text : text.substr(0, kLimit) + "...";
}

class FaultyHook : public testing::TestWithParam<GalleryCase> {};

TEST_P(FaultyHook, FailsExactlyTheTestsItShould) {
  const GalleryCase& gallery_case = GetParam();
  const fixture::TempDir tmpdir;
  const SuiteRun run = run_suite_against(fs::path(GALLERY_HOOKS_DIR) / (gallery_case.hook + ".sh"), tmpdir.path());

  ASSERT_TRUE(WIFEXITED(run.process.wait_status)) << run.process.stderr_bytes;
  EXPECT_EQ(WEXITSTATUS(run.process.wait_status), gallery_case.failures.empty() ? 0 : 101);
  for (const std::string& test : kAllTests) {
    ASSERT_TRUE(run.results.contains(test)) << test << " did not report\n" << shortened(run.process.stdout_bytes);
    const nlohmann::json& result = run.results.at(test);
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

std::map<std::string, Expected> no_envelope_found(const std::string& stdout_start) {
  return {{T1, starting("expected PreToolUse additionalContext envelope; stdout=" + stdout_start)},
          {T2, starting("perch-less first install MUST still emit the primer; stdout=" + stdout_start)},
          {T3, starting("expected PreToolUse envelope; stdout=" + stdout_start)}};
}

INSTANTIATE_TEST_SUITE_P(
    Gallery, FaultyHook,
    testing::Values(
        GalleryCase{"well_behaved", {}}, GalleryCase{"floods_before_reading", {}},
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
                     {T5, exactly("already-primed run must NOT emit primer; got: <qor-primer> \xEF\xBF\xBD!")}}}),
    [](const auto& test_case) { return test_case.param.hook; });

}  // namespace
