// What the report shows of a hook's run: the transcript of the run in a
// failed test's output (and a passing one's with --show-output, in every
// report), whose reproduce line, run by bash, does what the test's run did;
// and, in the reports meant for a terminal, the hook's bytes with every
// control character made visible, so that a hook can neither recolour nor
// retitle the reader's terminal.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "harness/debug_form.hpp"
#include "os/read_file.hpp"
#include "paths.hpp"
#include "program_run.hpp"
#include "report.hpp"
#include "support/process/environment_list.hpp"
#include "support/process/run_process.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_only/by_label.hpp"
#include "text/utf8.hpp"

namespace gallery {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): found by GoogleTest through ADL

// The hook whose failing run the report must show safely.
constexpr std::string_view ESCAPE_HOOK = "prints_escape_sequences";
// A test this hook fails: it prints a primer tag on the already-primed run.
constexpr std::string_view PRIMED_TEST = "sentinel_present_no_emit";

ProgramResult run_escape_hook(std::vector<std::string> arguments) {
  const fixture::TempDir tmpdir;
  return run_program({.hook = hook_path(ESCAPE_HOOK), .tmpdir = tmpdir.path(), .arguments = std::move(arguments)});
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

TEST(HookRunTranscript, FailedTestShowsWhatTheHookDid) {
  const ProgramResult run = run_escape_hook({"--format", "json"});
  const JsonReport report = parse_json_report(run.stdout_bytes);
  ASSERT_TRUE(report.results.contains(std::string(PRIMED_TEST))) << shortened(run.stdout_bytes);
  const std::string output = report.results.at(std::string(PRIMED_TEST)).value("stdout", "");

  EXPECT_TRUE(contains(output, hook_path(ESCAPE_HOOK).string())) << "the command, " << output;
  EXPECT_TRUE(contains(output, "hook-check")) << "the command, " << output;
  EXPECT_TRUE(contains(output, R"({"session_id":"sess-already-primed"})")) << "the record sent, " << output;
  EXPECT_TRUE(contains(output, "escape hook on stderr")) << "standard error, " << output;
  EXPECT_TRUE(contains(output, "<qor-primer>")) << "standard output, " << output;
  EXPECT_TRUE(contains(output, "\nenv set: QOR_OVERRIDE_PKG_VERSION=9.9.9\n")) << "the environment, " << output;
  EXPECT_TRUE(contains(output, R"(home before: sentinel "{\"version\":\"9.9.9\"}"; perch yixery/ absent)"))
      << "the home the test prepared, " << output;
  EXPECT_TRUE(contains(output, "\nreproduce: home=$(mktemp -d) ")) << "the reproduce line, " << output;
}

// The transcript is in the output of a passing test too when asked for, in
// the JSON report and in the JUnit report alike.
TEST(HookRunTranscript, PassingTestShowsItWithShowOutputInEveryReport) {
  const fixture::TempDir report_dir;
  const std::string junit_path = (report_dir.path() / "report.xml").string();
  const ProgramResult run = run_escape_hook({"--format", "json", "--show-output", "--report", "junit=" + junit_path});
  const JsonReport report = parse_json_report(run.stdout_bytes);
  const std::string passing = "first_install_emits_primer_and_writes_sentinel";
  ASSERT_TRUE(report.results.contains(passing)) << shortened(run.stdout_bytes);
  ASSERT_EQ(report.results.at(passing)["event"], "ok");
  const std::string output = report.results.at(passing).value("stdout", "");
  EXPECT_TRUE(contains(output, "\nenv set: QOR_TRAMPOLINE_GUARD=1\n")) << output;
  EXPECT_TRUE(contains(output, R"(home after: sentinel "{\"version\":\"9.9.9\"}")")) << output;
  EXPECT_TRUE(contains(output, "\nreproduce: home=$(mktemp -d) ")) << output;

  const std::optional<std::string> junit = os::read_file(junit_path, std::size_t{64} << 20);
  ASSERT_TRUE(junit.has_value()) << junit_path;
  EXPECT_TRUE(contains(*junit, "env set: QOR_TRAMPOLINE_GUARD=1\n")) << shortened(*junit);
  EXPECT_TRUE(contains(*junit, "reproduce: home=$(mktemp -d) ")) << shortened(*junit);
}

// The last transcript in a test's output, as the reader sees it.
struct ShownRun {
  std::size_t stdout_size = 0;
  std::string stdout_lines;  // the "| " lines of standard output, prefixes removed
  std::string sentinel_after;
  std::string reproduce;
};

ShownRun last_shown_run(std::string_view output) {
  ShownRun shown;
  const std::size_t start = output.rfind("=== yix hook-check");
  std::string_view transcript = output.substr(start == std::string_view::npos ? output.size() : start);
  bool in_stdout = false;
  while (!transcript.empty()) {
    const std::size_t end = transcript.find('\n');
    const std::string_view line = transcript.substr(0, end);
    transcript.remove_prefix(end == std::string_view::npos ? transcript.size() : end + 1);
    if (in_stdout && line.starts_with("| ")) {
      shown.stdout_lines.append(line.substr(2)).append("\n");
      continue;
    }
    in_stdout = false;
    if (line.starts_with("stdout (")) {
      in_stdout = true;
      shown.stdout_size = std::stoul(std::string(line.substr(8)));
    } else if (line.starts_with("home after: sentinel ")) {
      const std::string_view rest = line.substr(21);
      shown.sentinel_after = rest.substr(0, rest.find("; perch "));
    } else if (line.starts_with("reproduce: ")) {
      shown.reproduce = line.substr(11);
    }
  }
  return shown;
}

struct ReproduceCase {
  std::string label;  // the faulty hook
  std::string test;   // a test it fails with one hook run
};

class ReproduceLine : public testing::TestWithParam<ReproduceCase> {};

// A developer pastes the reproduce line of a failed test into bash: the hook
// prints the same and leaves the same sentinel as in the test's own run.
// Each hook here gives another answer when the line leaves something out:
// the sentinel the test planted, the echo guard, the forced version.
TEST_P(ReproduceLine, RunByBashGivesTheSameStdoutAndSentinel) {
  const ReproduceCase& reproduce_case = GetParam();
  const fixture::TempDir tmpdir;
  const ProgramResult run = run_program({.hook = hook_path(reproduce_case.label),
                                         .tmpdir = tmpdir.path(),
                                         .arguments = {"--format", "json", "--exact", reproduce_case.test}});
  const JsonReport report = parse_json_report(run.stdout_bytes);
  ASSERT_TRUE(report.results.contains(reproduce_case.test)) << shortened(run.stdout_bytes);
  ASSERT_EQ(report.results.at(reproduce_case.test)["event"], "failed");
  const ShownRun shown = last_shown_run(report.results.at(reproduce_case.test).value("stdout", ""));
  ASSERT_FALSE(shown.reproduce.empty()) << shortened(run.stdout_bytes);

  const fixture::TempDir bash_tmpdir;
  auto environment = fixture::process::EnvironmentList::snapshot();
  environment.set("TMPDIR", bash_tmpdir.path().string());
  const fixture::process::Command bash{.program = "bash",
                                       .search_path = true,
                                       .arguments = {"-c", shown.reproduce},
                                       .environment = environment.entries()};
  const auto again = fixture::process::run_process(bash, "", {std::chrono::steady_clock::now() + PROGRAM_RUN_BOUND});

  ASSERT_TRUE(again.stderr_bytes.starts_with("home: ")) << again.stderr_bytes;
  const std::filesystem::path home = again.stderr_bytes.substr(6, again.stderr_bytes.find('\n') - 6);
  EXPECT_EQ(home.parent_path(), bash_tmpdir.path());
  // The hooks here print plain text, which the transcript shows unchanged.
  EXPECT_EQ(again.stdout_bytes.size(), shown.stdout_size) << again.stdout_bytes;
  EXPECT_EQ(again.stdout_bytes.empty() ? "" : again.stdout_bytes + (again.stdout_bytes.ends_with('\n') ? "" : "\n"),
            shown.stdout_lines);
  const std::optional<std::string> sentinel = os::read_file(home / "last-seen-version.json", 4096);
  ASSERT_TRUE(sentinel.has_value()) << "no sentinel in " << home;
  EXPECT_EQ(harness::debug_form(text::to_text_lossy(*sentinel)), shown.sentinel_after);
}

INSTANTIATE_TEST_SUITE_P(Gallery, ReproduceLine,
                         testing::Values(ReproduceCase{"rewrites_primed_sentinel", "sentinel_present_no_emit"},
                                         ReproduceCase{"guard_writes_sentinel",
                                                       "yix_echo_commune_guard_skips_emission"},
                                         ReproduceCase{"ignores_echo_guard", "yix_echo_commune_guard_skips_emission"}),
                         unit_test::ByLabel());

struct TerminalReport {
  std::string label;
  std::string format;
  std::string color;
};

// The first byte a terminal would act on: C0 other than line feed and tab,
// DEL, or C1 (U+0080 to U+009F). The colour sequences (ESC [ digits m) of the
// report itself are allowed where `colour` is.
std::string first_control_byte(std::string_view report, bool colour) {
  for (std::size_t i = 0; i < report.size(); ++i) {
    const auto byte = static_cast<unsigned char>(report[i]);
    if (colour && byte == 0x1B && i + 1 < report.size() && report[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < report.size() && (std::isdigit(static_cast<unsigned char>(report[end])) || report[end] == ';')) {
        ++end;
      }
      if (end < report.size() && report[end] == 'm') {
        i = end;
        continue;
      }
    }
    const bool c1 = byte == 0xC2 && i + 1 < report.size() && static_cast<unsigned char>(report[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(report[i + 1]) <= 0x9F;
    if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F || c1) {
      return "byte " + std::to_string(byte) + " at " + std::to_string(i) + ": " +
             shortened(report.substr(i >= 40 ? i - 40 : 0, 80));
    }
  }
  return "";
}

std::string lower_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

class TerminalReportTest : public testing::TestWithParam<TerminalReport> {};

TEST_P(TerminalReportTest, ShowsTheHooksControlBytesVisibly) {
  const TerminalReport& form = GetParam();
  const ProgramResult run = run_escape_hook({"--format", form.format, "--color", form.color});

  ASSERT_TRUE(WIFEXITED(run.wait_status)) << describe_wait_status(run.wait_status) << "\n" << run.stderr_bytes;
  EXPECT_EQ(WEXITSTATUS(run.wait_status), 101);
  EXPECT_EQ(first_control_byte(run.stdout_bytes, form.color == "always"), "");
  // Made visible, not dropped: the failure message still shows them.
  EXPECT_TRUE(contains(lower_case(run.stdout_bytes),
                       R"(already-primed run must not emit primer; got: \x1b[31m<qor-primer>\x1b]0;gallery title\x07)"))
      << shortened(run.stdout_bytes);
}

INSTANTIATE_TEST_SUITE_P(Gallery, TerminalReportTest,
                         testing::Values(TerminalReport{"pretty_color_always", "pretty", "always"},
                                         TerminalReport{"pretty_color_never", "pretty", "never"},
                                         TerminalReport{"terse_color_always", "terse", "always"},
                                         TerminalReport{"terse_color_never", "terse", "never"}),
                         unit_test::ByLabel());

}  // namespace
}  // namespace gallery
