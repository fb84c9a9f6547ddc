/*
 * Turns a refusal into a report by playing a run of one failed test to the ordinary reporters. It
 * first decides whether a report is wanted, then opens the outputs, builds the outcome and sends
 * the events of a whole run through the sink.
 */
#include "internal/refusal_report.hpp"

#include <exception>
#include <memory>
#include <ostream>
#include <string>

#include "internal/output_sink.hpp"
#include "internal/reporters/report_outputs.hpp"
#include "os/standard_streams.hpp"

namespace harness::internal {
namespace {

// "error: bad flag\nusage" becomes "bad flag". Without a line break, find() gives npos and
// substr() keeps the whole message.
std::string first_line_without_prefix(std::string_view message) {
  message = message.substr(0, message.find('\n'));
  if (message.starts_with("error: ")) message.remove_prefix(std::string_view("error: ").size());
  return std::string(message);
}

}  // namespace

void write_refusal_report(const Options& options, std::string_view suite_name, std::string_view reason) {
  const bool console = options.format == ReportFormat::json || options.format == ReportFormat::junit;
  if (!console && options.report_files.empty() && !options.logfile) return;

  OutputSink sink(os::STANDARD_OUTPUT);
  std::ostream discarded(nullptr);  // the pretty and terse consoles say nothing more than standard error
  const ReportSettings settings{.format = options.format, .suite_name = std::string(suite_name)};
  // Declared after both streams, so it is destroyed before the streams it was given.
  std::unique_ptr<ReportOutputs> reports;
  try {
    reports = std::make_unique<ReportOutputs>(settings, console ? sink.stream() : discarded, options.report_files,
                                              options.logfile);
  } catch (const std::exception&) {
    return;
  }

  TestRecord record{};
  record.name = REFUSAL_TEST_NAME;
  TestOutcome outcome;
  // The outcome only points at the record, which must therefore outlive every use of it below.
  outcome.record = &record;
  outcome.status = TestStatus::failed;
  outcome.failure = Failure{.message = "run refused: " + first_line_without_prefix(reason),
                            .where = std::nullopt,
                            .kind = FailureKind::error};
  Reporter& reporter = reports->reporter();
  // The events come in the order of a real run, and the totals match the one test announced:
  // test_count 1, failed 1.
  sink.emit([&] {
    reporter.run_started({.test_count = 1, .shuffle_seed = std::nullopt});
    reporter.test_started(record);
    reporter.test_finished(outcome);
    reporter.run_finished({.failed = 1});
  });
}

}  // namespace harness::internal
