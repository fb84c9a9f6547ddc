// libtest's -q report: a character per test, then the failures and the
// totals.
#include "internal/reporters/console_text.hpp"
#include "internal/reporters/reporters.hpp"

namespace harness::internal {
namespace {

// libtest breaks the line of characters here, so that line-buffered readers
// see progress.
constexpr std::size_t CHARACTERS_PER_LINE = 88;

// Each outcome takes two paths: one character goes out at once, and the outcome itself is kept in
// run_end_ until run_finished writes the end of the report.
class TerseReporter final : public Reporter {
 public:
  TerseReporter(const ReportSettings& settings, std::ostream& out) : settings_(settings), out_(out) {}

  void run_started(const RunStart& start) override {
    test_count_ = start.test_count;
    write_running_line(out_, start);
  }

  void test_started(const TestRecord&) override {}

  void test_running_long(const TestRecord& test) override { write_long_running_line(out_, test); }

  void test_finished(const TestOutcome& outcome) override {
    switch (outcome.status) {
      case TestStatus::passed: write_colored(out_, ".", Color::green, settings_.color); break;
      case TestStatus::failed: write_colored(out_, "F", Color::red, settings_.color); break;
      case TestStatus::ignored: write_colored(out_, "i", Color::yellow, settings_.color); break;
    }
    // Counted before the check, so the break follows the 88th character, not the first. With 200
    // tests, " 88/200" and " 176/200" end their lines, and the last 24 characters get no count.
    // The total is the one run_started stored, so that event must come first.
    if (++written_ % CHARACTERS_PER_LINE == 0) out_ << ' ' << written_ << '/' << test_count_ << '\n';
    run_end_.keep(outcome);
  }

  void run_finished(const RunTotals& totals) override { run_end_.write(out_, totals); }

 private:
  ReportSettings settings_;
  std::ostream& out_;
  std::size_t test_count_ = 0;
  std::size_t written_ = 0;
  // Initialised from settings_, so it must stay declared after it: members are initialised in
  // declaration order.
  RunEnd run_end_{settings_};
};

}  // namespace

std::unique_ptr<Reporter> make_terse_reporter(const ReportSettings& settings, std::ostream& out) {
  return std::make_unique<TerseReporter>(settings, out);
}

}  // namespace harness::internal
