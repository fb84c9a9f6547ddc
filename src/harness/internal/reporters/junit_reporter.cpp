// The JUnit XML report (--format junit) in the shape CI servers read:
// testsuites > testsuite > testcase, with failure, skipped and system-out.
// Written whole when the run ends. Every name, message and output passes
// through the XML escaping, so the document stays well-formed whatever the
// tests print.
#include <fmt/format.h>
#include <fmt/ostream.h>

#include <chrono>
#include <ctime>
#include <vector>

#include "harness/internal/reporters/reporters.hpp"
#include "harness/internal/xml_escape.hpp"

namespace harness::internal {
namespace {

// ISO 8601 in UTC, to the second: 2024-05-01T12:34:56Z.
std::string iso8601_utc(std::chrono::system_clock::time_point when) {
  // `gmtime_r` fills a local struct instead of the shared one behind `gmtime`, so other threads'
  // time calls cannot disturb it.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // The pattern takes 20 characters and a terminator; the 8 spare bytes leave room for a year of
  // more than four digits.
  char text[sizeof "YYYY-MM-DDTHH:MM:SSZ" + 8];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Collects the outcomes as they arrive and writes nothing until `run_finished`, because the
// opening tags carry totals that are known only then. The stream is held by reference and each
// outcome points to its record, so both must outlive the run.
class JunitReporter final : public Reporter {
 public:
  JunitReporter(const ReportSettings& settings, std::ostream& out) : settings_(settings), out_(out) {}

  // The wall clock serves the timestamp only; durations come from the totals and the outcomes.
  void run_started(const RunStart&) override { started_at_ = std::chrono::system_clock::now(); }
  void test_started(const TestRecord&) override {}
  void test_running_long(const TestRecord&) override {}
  // Stores a copy, captured output included, so memory grows with what the tests print.
  void test_finished(const TestOutcome& outcome) override { outcomes_.push_back(outcome); }

  void run_finished(const RunTotals& totals) override {
    const std::string suite = escape_xml_attribute(settings_.suite_name);
    // Filtered-out tests are not counted: 5 passed, 1 failed and 2 ignored give tests="8"
    // failures="1" skipped="2". There is one suite, so both outer elements repeat the same
    // numbers.
    const std::size_t tests = totals.passed + totals.failed + totals.ignored;
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    fmt::print(out_,
               "<testsuites name=\"{}\" tests=\"{}\" failures=\"{}\" errors=\"0\" skipped=\"{}\" time=\"{:.3f}\">\n",
               suite, tests, totals.failed, totals.ignored, totals.exec_time.count());
    fmt::print(out_,
               "  <testsuite name=\"{}\" tests=\"{}\" failures=\"{}\" errors=\"0\" skipped=\"{}\" time=\"{:.3f}\" "
               "timestamp=\"{}\">\n",
               suite, tests, totals.failed, totals.ignored, totals.exec_time.count(), iso8601_utc(started_at_));
    for (const TestOutcome& outcome : outcomes_) write_test_case(suite, outcome);
    out_ << "  </testsuite>\n</testsuites>\n";
  }

 private:
  // `suite` arrives already escaped. Escaping it again here would turn an `&amp;` into
  // `&amp;amp;`. A test that passed and printed nothing gets an element with no children.
  void write_test_case(const std::string& suite, const TestOutcome& outcome) {
    const TestRecord& test = *outcome.record;
    fmt::print(out_, "    <testcase classname=\"{}\" name=\"{}\" time=\"{:.3f}\" file=\"{}\">\n", suite,
               escape_xml_attribute(test.name), outcome.exec_time.count(), escape_xml_attribute(test.source.file));
    if (outcome.failure) {
      // Some CI servers show the attribute, others the body: both hold it.
      fmt::print(out_, "      <failure message=\"{}\" type=\"assertion\">{}</failure>\n",
                 escape_xml_attribute(outcome.failure->message),
                 escape_xml_text(describe_failure(test.name, *outcome.failure)));
    }
    if (outcome.status == TestStatus::ignored) {
      if (outcome.ignore_reason) {
        fmt::print(out_, "      <skipped message=\"{}\"/>\n", escape_xml_attribute(*outcome.ignore_reason));
      } else {
        out_ << "      <skipped/>\n";
      }
    }
    // A failed test's output is written whatever the settings, a passed test's only with
    // show_output. An empty capture leaves the element out.
    const bool show_output = outcome.status == TestStatus::failed || settings_.show_output;
    if (show_output && !outcome.captured.empty()) {
      fmt::print(out_, "      <system-out>{}</system-out>\n", escape_xml_text(outcome.captured));
    }
    out_ << "    </testcase>\n";
  }

  ReportSettings settings_;
  std::ostream& out_;
  std::chrono::system_clock::time_point started_at_;
  std::vector<TestOutcome> outcomes_;
};

}  // namespace

std::unique_ptr<Reporter> make_junit_reporter(const ReportSettings& settings, std::ostream& out) {
  return std::make_unique<JunitReporter>(settings, out);
}

}  // namespace harness::internal
