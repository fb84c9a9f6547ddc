// libtest's --logfile: one plain line per finished test, "ok NAME",
// "failed NAME" or "ignored NAME", with " <S.SSSs>" after the name under
// --report-time. Names hold no line breaks, so each line is one test.
#include <fmt/format.h>
#include <fmt/ostream.h>

#include "internal/reporters/reporters.hpp"

namespace harness::internal {
namespace {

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
    fmt::print(out_, " {}", outcome.record->name);
    if (report_time_ && outcome.status != TestStatus::ignored) {
      fmt::print(out_, " <{:.3f}s>", outcome.exec_time.count());
    }
    out_ << '\n';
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
