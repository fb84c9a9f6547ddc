#include "internal/reporters/console_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "text/terminal_safe.hpp"

namespace harness::internal {
namespace {

std::string_view ansi_code(Color color) {
  switch (color) {
    case Color::green: return "\x1b[32m";
    case Color::red: return "\x1b[31m";
    case Color::yellow: return "\x1b[33m";
  }
  return "";
}

bool has_output(const TestOutcome& outcome) { return !outcome.captured.empty() || outcome.failure.has_value(); }

// A "failures:" or "successes:" section: a "---- NAME stdout ----" block per
// test with output, then the names, sorted and indented. The output and the
// failure are written piece by piece: a failure that quotes a hook's output
// may be megabytes, and each copy of it would cost as much again.
void write_outputs_section(std::ostream& out, std::string_view title, const std::vector<TestOutcome>& outcomes) {
  out << fmt::format("\n{}:\n", title);
  std::vector<std::string_view> names;
  if (std::any_of(outcomes.begin(), outcomes.end(), has_output)) out << '\n';
  for (const TestOutcome& outcome : outcomes) {
    names.push_back(outcome.record->name);
    if (!has_output(outcome)) continue;
    out << fmt::format("---- {} stdout ----\n", text::terminal_safe(outcome.record->name));
    // Each piece is followed by ASCII, so no character reaches from one into
    // the next: escaping them apart gives what escaping them together would.
    const auto write = [&](std::string_view piece) { out << piece; };
    text::terminal_safe_in_pieces(outcome.captured, write);
    if (outcome.failure) {
      out << text::terminal_safe(failure_heading(outcome.record->name, *outcome.failure));
      text::terminal_safe_in_pieces(outcome.failure->message, write);
      out << '\n';
    }
    out << '\n';
  }
  out << fmt::format("\n{}:\n", title);
  std::sort(names.begin(), names.end());
  for (std::string_view name : names) out << fmt::format("    {}\n", text::terminal_safe(name));
}

}  // namespace

void write_colored(std::ostream& out, std::string_view text, Color color, bool enabled) {
  if (enabled) {
    out << ansi_code(color) << text << "\x1b[0m";
  } else {
    out << text;
  }
}

void write_running_line(std::ostream& out, const RunStart& start) {
  out << fmt::format("\nrunning {} {}", start.test_count, start.test_count == 1 ? "test" : "tests");
  if (start.shuffle_seed) out << fmt::format(" (shuffle seed: {})", *start.shuffle_seed);
  out << '\n';
}

void write_long_running_line(std::ostream& out, const TestRecord& test) {
  out << fmt::format("test {} has been running for over {} seconds\n", text::terminal_safe(test.name),
                     LONG_RUNNING_AFTER.count());
}

void RunEnd::keep(const TestOutcome& outcome) {
  if (outcome.status == TestStatus::failed) failures_.push_back(outcome);
  if (outcome.status == TestStatus::passed && show_output_) successes_.push_back(outcome);
  for (const std::string& warning : outcome.warnings) {
    warning_lines_.push_back(
        fmt::format("    test {}: {}\n", text::terminal_safe(outcome.record->name), text::terminal_safe(warning)));
  }
}

void RunEnd::write(std::ostream& out, const RunTotals& totals) const {
  if (show_output_) write_outputs_section(out, "successes", successes_);
  if (!failures_.empty()) write_outputs_section(out, "failures", failures_);
  if (!warning_lines_.empty()) {
    out << "\nwarnings:\n";
    for (const std::string& line : warning_lines_) out << line;
  }
  out << "\ntest result: ";
  if (totals.success()) {
    write_colored(out, "ok", Color::green, color_);
  } else {
    write_colored(out, "FAILED", Color::red, color_);
  }
  out << fmt::format(". {} passed; {} failed; {} ignored; 0 measured; {} filtered out; finished in {:.2f}s\n\n",
                     totals.passed, totals.failed, totals.ignored, totals.filtered_out, totals.exec_time.count());
}

}  // namespace harness::internal
