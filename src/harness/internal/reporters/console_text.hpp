#pragma once
// The parts that the pretty and the terse report share, written as libtest
// writes them so that tools that read its console output read ours.

#include <ostream>
#include <string_view>
#include <vector>

#include "harness/internal/outcome.hpp"
#include "harness/internal/reporters/reporter.hpp"

namespace harness::internal {

enum class Color { green, red, yellow };

// `text`, wrapped in the colour's ANSI codes when `enabled`.
void write_colored(std::ostream& out, std::string_view text, Color color, bool enabled);

// "\nrunning N tests\n", with " (shuffle seed: S)" before the newline when shuffled.
void write_running_line(std::ostream& out, const RunStart& start);

// "test NAME has been running for over 60 seconds\n"
void write_long_running_line(std::ostream& out, const TestRecord& test);

// A "failures:" or "successes:" section: a "---- NAME stdout ----" block per
// test with output, then the names, sorted and indented.
void write_outputs_section(std::ostream& out, std::string_view title, const std::vector<TestOutcome>& outcomes);

// The end of the report: the successes with --show-output, the failures, and
// "test result: ok. P passed; F failed; ...; finished in S.SSs".
void write_run_end(std::ostream& out, const RunTotals& totals, const std::vector<TestOutcome>& successes,
                   const std::vector<TestOutcome>& failures, bool show_output, bool color);

}  // namespace harness::internal
