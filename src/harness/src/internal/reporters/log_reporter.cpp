// libtest's --logfile: one plain line per finished test, "ok NAME",
// "failed NAME" or "ignored NAME", with " <S.SSSs>" after the name under
// --report-time, then a line "warning NAME: TEXT" for each of its warnings.
// Names hold no line breaks, and a warning's control characters (its line
// breaks among them) are escaped, so each line is one test or one warning.
#include <fmt/format.h>

#include "internal/reporters/reporters.hpp"
#include "text/terminal_safe.hpp"

namespace harness::internal {
namespace {

// A warning as one line: what terminal_safe leaves of the control
// characters, less the line feed.
std::string one_line(std::string_view warning) {
  std::string line;
  for (const char c : text::terminal_safe(warning)) {
    if (c == '\n') {
      line += "\\x0A";
    } else {
      line += c;
    }
  }
  return line;
}

class LogReporter final : public Reporter {
 public:
  LogReporter(const ReportSettings& settings, std::ostream& out) : report_time_(settings.report_time), out_(out) {}

  void run_started(const RunStart&) override {}
  void test_started(const TestRecord&) override {}
  void test_running_long(const TestRecord&) override {}

  void test_finished(const TestOutcome& outcome) override {
    switch (outcome.status) {
      case TestStatus::passed: out_ << "ok"; break;
      case TestStatus::failed: out_ << "failed"; break;
      case TestStatus::ignored: out_ << "ignored"; break;
    }
    out_ << fmt::format(" {}", outcome.record->name);
    if (report_time_ && outcome.status != TestStatus::ignored) {
      out_ << fmt::format(" <{:.3f}s>", outcome.exec_time.count());
    }
    out_ << '\n';
    for (const std::string& warning : outcome.warnings) {
      out_ << fmt::format("warning {}: {}\n", outcome.record->name, one_line(warning));
    }
  }

  void run_finished(const RunTotals&) override {}

 private:
  bool report_time_;
  std::ostream& out_;
};

}  // namespace

std::unique_ptr<Reporter> make_log_reporter(const ReportSettings& settings, std::ostream& out) {
  return std::make_unique<LogReporter>(settings, out);
}

}  // namespace harness::internal
