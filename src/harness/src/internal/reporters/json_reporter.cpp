// libtest's JSON event stream (--format json): one object per line, keys in
// libtest's order, so that tools reading libtest's stream read ours as well.
// Times are in seconds; a failed test's "stdout" holds its output and its
// failure.
#include <nlohmann/json.hpp>

#include "internal/reporters/reporters.hpp"

namespace harness::internal {
namespace {

using Json = nlohmann::ordered_json;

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
    Json event{{"type", "suite"}, {"event", "started"}, {"test_count", start.test_count}};
    if (start.shuffle_seed) event["shuffle_seed"] = *start.shuffle_seed;
    write(event);
  }

  void test_started(const TestRecord& test) override {
    write({{"type", "test"}, {"event", "started"}, {"name", test.name}});
  }

  void test_running_long(const TestRecord& test) override {
    write({{"type", "test"}, {"event", "timeout"}, {"name", test.name}});
  }

  void test_finished(const TestOutcome& outcome) override {
    Json event{{"type", "test"}, {"name", outcome.record->name}, {"event", event_name(outcome.status)}};
    // As libtest: a test's time only with --report-time; the suite's always.
    if (settings_.report_time) event["exec_time"] = outcome.exec_time.count();
    if (outcome.status == TestStatus::failed || settings_.show_output) {
      if (std::string output = full_output(outcome); !output.empty()) event["stdout"] = std::move(output);
    }
    if (outcome.ignore_reason) event["message"] = *outcome.ignore_reason;
    // A field of the result event rather than an event of its own: readers
    // of libtest's stream pass over keys they do not know, while an unknown
    // event name stops the strict ones.
    if (!outcome.warnings.empty()) event["warnings"] = outcome.warnings;
    write(event);
  }

  void run_finished(const RunTotals& totals) override {
    write({{"type", "suite"},
           {"event", totals.success() ? "ok" : "failed"},
           {"passed", totals.passed},
           {"failed", totals.failed},
           {"ignored", totals.ignored},
           {"measured", 0},
           {"filtered_out", totals.filtered_out},
           {"exec_time", totals.exec_time.count()}});
  }

 private:
  // Messages may hold any bytes; invalid UTF-8 becomes U+FFFD instead of
  // throwing in the middle of a report.
  void write(const Json& event) { out_ << event.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n'; }

  ReportSettings settings_;
  std::ostream& out_;
};

}  // namespace

std::unique_ptr<Reporter> make_json_reporter(const ReportSettings& settings, std::ostream& out) {
  return std::make_unique<JsonReporter>(settings, out);
}

}  // namespace harness::internal
