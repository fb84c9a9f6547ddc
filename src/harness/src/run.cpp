// The harness's entry: a flat ladder from the command line to the exit
// status. Every way out that is not a clean run returns EXIT_TESTS_FAILED
// with a message on standard error; the process is ended here only when
// returning is unsafe (see run.hpp).
#include "harness/run.hpp"

#include <fmt/format.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <variant>

#include "harness/warnings.hpp"
#include "internal/color_choice.hpp"
#include "internal/command_line.hpp"
#include "internal/listing.hpp"
#include "internal/output_sink.hpp"
#include "internal/premature_exit_file.hpp"
#include "internal/process_variables.hpp"
#include "internal/refusal_report.hpp"
#include "internal/reporters/report_destination.hpp"
#include "internal/reporters/report_outputs.hpp"
#include "internal/run_events.hpp"
#include "internal/runner.hpp"
#include "internal/selection.hpp"
#include "internal/shuffle.hpp"
#include "internal/signal_watcher.hpp"
#include "internal/test_engine_protocol.hpp"
#include "os/process_start.hpp"
#include "os/standard_streams.hpp"

namespace harness {
namespace {

using namespace internal;

int fail_with(std::string_view message) {
  fmt::print(stderr, "{}\n", message);
  return EXIT_TESTS_FAILED;
}

// A run refused before any test: the message, and the reports that the
// options ask for say so.
int refuse(const Options& options, std::string_view suite_name, std::string_view message) {
  const int status = fail_with(message);
  write_refusal_report(options, suite_name, message);
  return status;
}

// The report is part of the result: when any of it could not be written the
// run has not succeeded, whatever the tests did. Standard output that was
// closed when the program started holds /dev/null, which takes every write
// and delivers none.
int check_written(const OutputSink& sink, bool output_closed_at_start, int status) {
  if (output_closed_at_start) {
    return fail_with(
        "error: the test report was not written: standard output was closed when the program started; start it "
        "with standard output open (redirect it to /dev/null to discard the report)");
  }
  if (const std::error_code error = sink.error()) {
    return fail_with(fmt::format("error: failed to write the test report to standard output: {}", error.message()));
  }
  return status;
}

struct RunPlan {
  bool output_closed_at_start = false;
  std::size_t thread_count = 1;
  std::optional<std::chrono::seconds> time_limit;
  std::optional<std::uint64_t> shuffle_seed;
  std::string suite_name;
  PrematureExitFile* premature_exit_file = nullptr;
};

// Ends the process when returning is unsafe: by the interrupting signal, or
// without static destructors when a test thread was abandoned. Stops the
// watcher first, so that a signal that came after the report was closed is
// seen too: the watcher has taken it (received_signal()) or it is pending
// and takes its default action once the mask is restored.
// An end by std::_Exit is still the run's own, with its reports complete:
// the premature-exit file goes first. Death by a signal leaves it.
void end_if_unsafe_to_return(std::optional<SignalWatcher>& watcher, const RunnerResult& result, int status,
                             PrematureExitFile& premature_exit_file) {
  watcher.reset();
  const int signal = result.interrupted_by != 0 ? result.interrupted_by : received_signal();
  if (signal != 0) os::die_by_signal(signal);
  if (result.abandoned > 0) {
    premature_exit_file.remove();
    std::_Exit(status);
  }
}

int run_selection(const Selection& selection, const Options& options, const RunPlan& plan) {
  OutputSink sink(os::STANDARD_OUTPUT);
  const ReportSettings report_settings{
      .format = options.format,
      .color = use_color(options.color, color_environment(), os::is_terminal(os::STANDARD_OUTPUT)),
      .show_output = options.show_output,
      .report_time = options.report_time,
      .one_at_a_time = plan.thread_count == 1,
      .suite_name = plan.suite_name};
  std::unique_ptr<ReportOutputs> reports;
  try {
    reports = std::make_unique<ReportOutputs>(report_settings, sink.stream(), options.report_files, options.logfile);
  } catch (const ReportPathError& error) {
    return fail_with(error.what());
  } catch (const std::system_error& error) {
    return fail_with(
        fmt::format("error: cannot create the report file: {}; check that its directory exists and is "
                    "writable",
                    error.what()));
  }
  Reporter& reporter = reports->reporter();

  auto events = std::make_shared<RunEvents>();
  // Before the first test thread starts, so that every one inherits the
  // blocked signals.
  std::optional<SignalWatcher> watcher;
  watcher.emplace([events](int signal) { events->interrupt(signal); });
  const RunnerSettings runner_settings{
      .max_parallel = plan.thread_count,
      .capture = options.nocapture ? CaptureMode::pass_through : CaptureMode::capture,
      .time_limit = plan.time_limit,
      .events = events,
  };

  const auto start = std::chrono::steady_clock::now();
  sink.emit([&] { reporter.run_started({selection.tests.size(), plan.shuffle_seed}); });
  // The first event wrote every file that is replaced whole: one that could
  // not be created stops the run before any test.
  if (const auto error = reports->creation_error()) {
    const int status = fail_with(fmt::format("error: {}", *error));
    end_if_unsafe_to_return(watcher, {}, status, *plan.premature_exit_file);
    return status;
  }
  RunnerResult result = run_selected(selection.tests, reporter, sink, runner_settings);
  result.totals.filtered_out = selection.filtered_out;
  result.totals.exec_time = std::chrono::steady_clock::now() - start;
  // Closed after a thread that could not start too: the test it was for is
  // an error in the report, which must not end short as if cut off.
  sink.emit([&] { reporter.run_finished(result.totals); });
  int status =
      check_written(sink, plan.output_closed_at_start, result.totals.success() ? EXIT_TESTS_PASSED : EXIT_TESTS_FAILED);
  if (result.thread_error) status = fail_with(fmt::format("error: {}", *result.thread_error));
  if (const auto error = reports->write_error()) status = fail_with(fmt::format("error: {}", *error));
  end_if_unsafe_to_return(watcher, result, status, *plan.premature_exit_file);
  return status;
}

int run_checked(std::span<const TestRecord> tests, int argc, const char* const* argv, const RunSettings& settings,
                const EnvironmentLookup& variables, const TestEngine& engine, PrematureExitFile& premature_exit_file,
                bool output_closed_at_start) {
  const CommandLine command_line = parse_command_line(argc, argv, variables);
  if (const auto* error = std::get_if<CommandLineError>(&command_line)) {
    return refuse(with_engine_requests(error->options_read, engine), error->options_read.program_name, error->message);
  }
  if (const auto* help = std::get_if<HelpRequest>(&command_line)) {
    OutputSink sink(os::STANDARD_OUTPUT);
    sink.write_text(help->usage);
    if (!settings.help_footer.empty()) {
      sink.write_text("\n");
      sink.write_text(settings.help_footer);
    }
    return check_written(sink, output_closed_at_start, EXIT_TESTS_PASSED);
  }
  const Options options = with_engine_requests(std::get<Options>(command_line), engine);
  for (const std::string& warning : options.warnings) report_warning(warning);

  const auto shard = resolve_shard(options, engine);
  if (const auto* error = std::get_if<CommandLineError>(&shard)) {
    return refuse(options, options.program_name, error->message);
  }
  if (const auto error = touch_shard_status_files(engine)) return refuse(options, options.program_name, *error);

  const SelectionCriteria criteria{.filters = options.filters,
                                   .exact = options.exact,
                                   .skips = options.skips,
                                   .run_ignored = options.run_ignored,
                                   .run_tests = options.run_tests,
                                   .exclude_should_panic = options.exclude_should_panic,
                                   .shard = std::get<std::optional<Shard>>(shard)};
  Selection selection = select_tests(tests, criteria);
  // A mistyped filter would otherwise pass as a green run of nothing. On
  // standard error only: the listing or report on standard output stays
  // libtest's.
  if (const auto note = no_match_note(criteria, selection)) fmt::print(stderr, "{}\n", *note);
  // Listed in table order, as libtest lists in name order even with --shuffle.
  if (options.list) {
    OutputSink sink(os::STANDARD_OUTPUT);
    sink.emit([&] { write_listing(sink.stream(), selection, options.format); });
    return check_written(sink, output_closed_at_start, EXIT_TESTS_PASSED);
  }

  RunPlan plan;
  plan.output_closed_at_start = output_closed_at_start;
  plan.suite_name = options.program_name;
  plan.premature_exit_file = &premature_exit_file;
  if (options.shuffle) {
    plan.shuffle_seed = options.shuffle_seed.value_or(seed_from_clock());
    shuffle_tests(selection.tests, *plan.shuffle_seed);
  }

  // A variable that stands in for an option was read with the command line;
  // only a run needs its value, so only a run is refused for it.
  if (options.variable_error) return refuse(options, plan.suite_name, *options.variable_error);
  plan.thread_count = thread_count(options);
  plan.time_limit = options.test_timeout;

  return run_selection(selection, options, plan);
}

}  // namespace

int run_tests(std::span<const TestRecord> tests, int argc, const char* const* argv, const RunSettings& settings) {
  // Before anything is opened: a closed standard output or error would
  // otherwise become the first report file, and the console report or the
  // warnings would be written into it.
  const os::ClosedStandardStreams closed = os::fill_closed_standard_streams();
  if (closed.fill_error != 0) {
    return fail_with(
        fmt::format("error: cannot open /dev/null for a closed standard stream: {}; start the program "
                    "with standard input, output and error open",
                    std::strerror(closed.fill_error)));
  }
  // While the harness runs, a closed standard output (or a child's closed
  // pipe) and a file past the file-size limit are write errors to report
  // (EPIPE, EFBIG), not signals that kill the process and orphan a hook; and
  // a parent that left SIGCHLD ignored cannot have the kernel reap every
  // hook before the runner could wait for it and learn its exit status.
  const os::ScopedRunnerDispositions runner_dispositions;
  // What the program printed through stdio before handing over must come
  // before the report, which bypasses stdio.
  std::fflush(stdout);
  try {
    ProcessVariables process_variables;
    const EnvironmentLookup variables = process_variables.lookup();
    const TestEngine engine = read_test_engine(variables);
    PrematureExitFile premature_exit_file(engine.premature_exit_file);
    return run_checked(tests, argc, argv, settings, variables, engine, premature_exit_file, closed.output);
  } catch (const std::exception& error) {
    return fail_with(fmt::format("error: the test harness failed: {}", error.what()));
  }
}

}  // namespace harness
