// libtest's JSON event stream (--format json): one object per line, keys in
// libtest's order, so that tools reading libtest's stream read ours as well.
// Times are in seconds; a failed test's "stdout" holds its output and its
// failure.
#include "internal/json_line.hpp"
#include "internal/reporters/reporters.hpp"

namespace harness::internal {
namespace {

std::string_view event_name(TestStatus status) {
  switch (status) {
    case TestStatus::passed: return "ok";
    case TestStatus::failed: return "failed";
    case TestStatus::ignored: return "ignored";
  }
  return "failed";
}

class JsonReporter final : public Reporter {
 public:
  JsonReporter(const ReportSettings& settings, std::ostream& out) : settings_(settings), out_(out) {}

  void run_started(const RunStart& start) override {
    JsonLine event;
    event.text("type", "suite").text("event", "started").count("test_count", start.test_count);
    if (start.shuffle_seed) event.count("shuffle_seed", *start.shuffle_seed);
    write(event);
  }

  void test_started(const TestRecord& test) override {
    write(JsonLine().text("type", "test").text("event", "started").text("name", test.name));
  }

  void test_running_long(const TestRecord& test) override {
    write(JsonLine().text("type", "test").text("event", "timeout").text("name", test.name));
  }

  void test_finished(const TestOutcome& outcome) override {
    JsonLine event;
    event.text("type", "test").text("name", outcome.record->name).text("event", event_name(outcome.status));
    // As libtest: a test's time only with --report-time; the suite's always.
    if (settings_.report_time) event.seconds("exec_time", outcome.exec_time.count());
    if (outcome.status == TestStatus::failed || settings_.show_output) {
      if (const std::string output = full_output(outcome); !output.empty()) event.text("stdout", output);
    }
    if (outcome.ignore_reason) event.text("message", *outcome.ignore_reason);
    // A field of the result event rather than an event of its own: readers
    // of libtest's stream pass over keys they do not know, while an unknown
    // event name stops the strict ones.
    if (!outcome.warnings.empty()) event.texts("warnings", outcome.warnings);
    write(event);
  }

  void run_finished(const RunTotals& totals) override {
    write(JsonLine()
              .text("type", "suite")
              .text("event", totals.success() ? "ok" : "failed")
              .count("passed", totals.passed)
              .count("failed", totals.failed)
              .count("ignored", totals.ignored)
              .count("measured", 0)
              .count("filtered_out", totals.filtered_out)
              .seconds("exec_time", totals.exec_time.count()));
  }

 private:
  // Messages may hold any bytes; JsonLine turns invalid UTF-8 into U+FFFD
  // instead of throwing in the middle of a report.
  void write(const JsonLine& event) { out_ << event.line(); }

  ReportSettings settings_;
  std::ostream& out_;
};

}  // namespace

std::unique_ptr<Reporter> make_json_reporter(const ReportSettings& settings, std::ostream& out) {
  return std::make_unique<JsonReporter>(settings, out);
}

}  // namespace harness::internal
