// libtest's default report: one line per test, then the failures and the
// totals.
#include <fmt/format.h>

#include "internal/reporters/console_text.hpp"
#include "internal/reporters/reporters.hpp"
#include "text/terminal_safe.hpp"

namespace harness::internal {
namespace {

// Writes each test's line in two parts, the name and then the verdict, which may come from
// different events. name_written_ tells whether the line now open already holds the name. One at a
// time, test_started() writes "test a ... " and test_finished() adds "ok"; otherwise
// test_finished() writes both.
class PrettyReporter final : public Reporter {
 public:
  // The stream is kept by reference and must outlive the reporter.
  PrettyReporter(const ReportSettings& settings, std::ostream& out) : settings_(settings), out_(out) {}

  void run_started(const RunStart& start) override { write_running_line(out_, start); }

  // With one test at a time, libtest names a test as it starts, so that a
  // test that hangs can be seen.
  void test_started(const TestRecord& test) override {
    // When tests may overlap, a name written here could be followed by another test's verdict.
    if (!settings_.one_at_a_time) return;
    write_name(test);
    name_written_ = true;
  }

  void test_running_long(const TestRecord& test) override {
    // Ends the open "test NAME ... " line so that the notice gets its own. Clearing the flag makes
    // test_finished() write the name again before the verdict.
    if (name_written_) out_ << '\n';
    name_written_ = false;
    write_long_running_line(out_, test);
  }

  void test_finished(const TestOutcome& outcome) override {
    if (!name_written_) write_name(*outcome.record);
    name_written_ = false;
    switch (outcome.status) {
      case TestStatus::passed: write_colored(out_, "ok", Color::green, settings_.color); break;
      case TestStatus::failed: write_colored(out_, "FAILED", Color::red, settings_.color); break;
      case TestStatus::ignored:
        write_colored(
            out_,
            outcome.ignore_reason ? fmt::format("ignored, {}", text::terminal_safe(*outcome.ignore_reason)) : "ignored",
            Color::yellow, settings_.color);
        break;
    }
    // An ignored test shows no time, even with report_time set.
    if (settings_.report_time && outcome.status != TestStatus::ignored) {
      out_ << fmt::format(" <{:.3f}s>", outcome.exec_time.count());
    }
    out_ << '\n';
    // Kept for run_finished(), which shows failures and warnings again below the test lines.
    run_end_.keep(outcome);
  }

  void run_finished(const RunTotals& totals) override { run_end_.write(out_, totals); }

 private:
  void write_name(const TestRecord& test) { out_ << fmt::format("test {} ... ", text::terminal_safe(test.name)); }

  ReportSettings settings_;
  std::ostream& out_;
  bool name_written_ = false;
  // Built from settings_, so it must stay declared after it: members are initialised in
  // declaration order.
  RunEnd run_end_{settings_};
};

}  // namespace

std::unique_ptr<Reporter> make_pretty_reporter(const ReportSettings& settings, std::ostream& out) {
  return std::make_unique<PrettyReporter>(settings, out);
}

}  // namespace harness::internal
