#pragma once
// The parts that the pretty and the terse report share, written as libtest
// writes them so that tools that read its console output read ours. Both
// reports go to a terminal, so every name, reason, message and captured
// output passes through text::terminal_safe: a test's output (a child
// process's bytes) shows its control characters as \x1B-style escapes
// instead of acting on the terminal.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "internal/outcome.hpp"
#include "internal/reporters/reporter.hpp"

namespace harness::internal {

enum class Color { green, red, yellow };

// `text`, wrapped in the colour's ANSI codes when `enabled`.
void write_colored(std::ostream& out, std::string_view text, Color color, bool enabled);

// "\nrunning N tests\n", with " (shuffle seed: S)" before the newline when shuffled.
void write_running_line(std::ostream& out, const RunStart& start);

// "test NAME has been running for over 60 seconds\n"
void write_long_running_line(std::ostream& out, const TestRecord& test);

// The end of a console report: it shows the failed tests again, and the passed
// ones with --show-output, then the totals.
class RunEnd {
 public:
  explicit RunEnd(const ReportSettings& settings) : show_output_(settings.show_output), color_(settings.color) {}

  // Keeps `outcome` if the end of the report shows it again.
  void keep(const TestOutcome& outcome);

  // The "successes:" section with --show-output, the "failures:" section, the
  // "warnings:" section ("    test NAME: TEXT" lines, whatever the tests'
  // verdicts) and "test result: ok. P passed; F failed; ...; finished in
  // S.SSs".
  void write(std::ostream& out, const RunTotals& totals) const;

 private:
  bool show_output_;
  bool color_;
  std::vector<TestOutcome> successes_;
  std::vector<TestOutcome> failures_;
  std::vector<std::string> warning_lines_;
};

}  // namespace harness::internal
