// What the report shows of a hook's run: the transcript of the run in a
// failed test's output, and, in the reports meant for a terminal, the hook's
// bytes with every control character made visible, so that a hook can
// neither recolour nor retitle the reader's terminal.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "paths.hpp"
#include "program_run.hpp"
#include "report.hpp"
#include "support/sandbox/temp_dir.hpp"
#include "test_support/by_label.hpp"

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
}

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
