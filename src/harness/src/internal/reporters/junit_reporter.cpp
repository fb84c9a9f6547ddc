// The JUnit XML report (--format junit) in the shape CI servers read:
// testsuites > testsuite > testcase, with failure (an assertion that did
// not hold), error (a test that could not reach its verdict), skipped and
// system-out, and system-err for the test's warnings. Where the strict schemas and the readers disagree (`file` and
// `line` on testcase, `skipped` counts, a timestamp in UTC with its "Z") this
// follows the readers: Jenkins' JUnit plugin, GitLab, the GitHub test-report
// actions and xunit-viewer all read these.
// Written whole when the run ends; into a file that is replaced after each
// event (junit_snapshots), also whole at the start and after each test, with
// what has finished so far. Every name, message and output passes
// through the XML escaping, so the document stays well-formed whatever the
// tests print.
#include <fmt/format.h>

#include <chrono>
#include <vector>

#include "internal/reporters/reporters.hpp"
#include "text/xml_escape.hpp"

namespace harness::internal {
namespace {

// ISO 8601 in UTC, to the second: 2024-05-01T12:34:56Z. By the calendar of
// <chrono> (the system clock counts from 1970-01-01 UTC), which needs no
// call of the C library's, whose thread-safe form differs by platform.
std::string iso8601_utc(std::chrono::system_clock::time_point when) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(when);
  const auto day = std::chrono::floor<std::chrono::days>(seconds);
  const std::chrono::year_month_day date(day);
  const std::chrono::hh_mm_ss time(seconds - day);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                     time.minutes().count(), time.seconds().count());
}

bool is_error(const TestOutcome& outcome) {
  return outcome.failure.has_value() && outcome.failure->kind == FailureKind::error;
}

class JunitReporter final : public Reporter {
 public:
  JunitReporter(const ReportSettings& settings, std::ostream& out) : settings_(settings), out_(out) {}

  void run_started(const RunStart&) override {
    started_at_ = std::chrono::system_clock::now();
    started_ = std::chrono::steady_clock::now();
    if (settings_.junit_snapshots) write_document(totals_so_far());
  }
  void test_started(const TestRecord&) override {}
  void test_running_long(const TestRecord&) override {}
  void test_finished(const TestOutcome& outcome) override {
    outcomes_.push_back(outcome);
    if (settings_.junit_snapshots) write_document(totals_so_far());
  }

  void run_finished(const RunTotals& totals) override { write_document(totals); }

 private:
  RunTotals totals_so_far() const {
    RunTotals totals;
    for (const TestOutcome& outcome : outcomes_) {
      switch (outcome.status) {
        case TestStatus::passed: ++totals.passed; break;
        case TestStatus::failed: ++totals.failed; break;
        case TestStatus::ignored: ++totals.ignored; break;
      }
    }
    totals.exec_time = std::chrono::steady_clock::now() - started_;
    return totals;
  }

  void write_document(const RunTotals& totals) {
    const std::string suite = text::escape_xml_attribute(settings_.suite_name);
    const std::size_t tests = totals.passed + totals.failed + totals.ignored;
    std::size_t errors = 0;
    for (const TestOutcome& outcome : outcomes_) errors += is_error(outcome);
    const std::size_t failures = totals.failed - errors;
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ << fmt::format(
        "<testsuites name=\"{}\" tests=\"{}\" failures=\"{}\" errors=\"{}\" skipped=\"{}\" time=\"{:.3f}\">\n", suite,
        tests, failures, errors, totals.ignored, totals.exec_time.count());
    out_ << fmt::format(
        "  <testsuite name=\"{}\" tests=\"{}\" failures=\"{}\" errors=\"{}\" skipped=\"{}\" time=\"{:.3f}\" "
        "timestamp=\"{}\">\n",
        suite, tests, failures, errors, totals.ignored, totals.exec_time.count(), iso8601_utc(started_at_));
    for (const TestOutcome& outcome : outcomes_) write_test_case(suite, outcome);
    out_ << "  </testsuite>\n</testsuites>\n";
  }

  void write_test_case(const std::string& suite, const TestOutcome& outcome) {
    const TestRecord& test = *outcome.record;
    out_ << fmt::format("    <testcase classname=\"{}\" name=\"{}\" time=\"{:.3f}\" file=\"{}\"", suite,
                        text::escape_xml_attribute(test.name), outcome.exec_time.count(),
                        text::escape_xml_attribute(test.source.file));
    if (test.source.start_line > 0) out_ << fmt::format(" line=\"{}\"", test.source.start_line);
    out_ << ">\n";
    if (outcome.failure) {
      // Some CI servers show the attribute, others the body: both hold it.
      const std::string_view element = is_error(outcome) ? "error" : "failure";
      out_ << fmt::format("      <{} message=\"{}\" type=\"{}\">{}</{}>\n", element,
                          text::escape_xml_attribute(outcome.failure->message),
                          is_error(outcome) ? "error" : "assertion",
                          text::escape_xml_text(describe_failure(test.name, *outcome.failure)), element);
    }
    if (outcome.status == TestStatus::ignored) {
      if (outcome.ignore_reason) {
        out_ << fmt::format("      <skipped message=\"{}\"/>\n", text::escape_xml_attribute(*outcome.ignore_reason));
      } else {
        out_ << "      <skipped/>\n";
      }
    }
    const bool show_output = outcome.status == TestStatus::failed || settings_.show_output;
    if (show_output && !outcome.captured.empty()) {
      out_ << fmt::format("      <system-out>{}</system-out>\n", text::escape_xml_text(outcome.captured));
    }
    // Whatever the status: a passed test may leave something behind too.
    if (!outcome.warnings.empty()) {
      std::string lines;
      for (const std::string& warning : outcome.warnings) lines += fmt::format("warning: {}\n", warning);
      out_ << fmt::format("      <system-err>{}</system-err>\n", text::escape_xml_text(lines));
    }
    out_ << "    </testcase>\n";
  }

  ReportSettings settings_;
  std::ostream& out_;
  std::chrono::system_clock::time_point started_at_;
  std::chrono::steady_clock::time_point started_;
  std::vector<TestOutcome> outcomes_;
};

}  // namespace

std::unique_ptr<Reporter> make_junit_reporter(const ReportSettings& settings, std::ostream& out) {
  return std::make_unique<JunitReporter>(settings, out);
}

}  // namespace harness::internal
