// The harness's entry: a flat ladder from the command line to the exit
// status. Every way out that is not a clean run returns kExitFailure with a
// message on standard error; nothing here ends the process.
#include "harness/run.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <variant>

#include "harness/internal/listing.hpp"
#include "harness/internal/options.hpp"
#include "harness/internal/output_sink.hpp"
#include "harness/internal/reporters/reporter.hpp"
#include "harness/internal/runner.hpp"
#include "harness/internal/selection.hpp"
#include "harness/internal/shuffle.hpp"

namespace harness {
namespace {

using namespace internal;

// While the harness runs, a closed standard output (or a child's closed
// pipe) is a write error to report, not a signal that kills the process.
class [[nodiscard]] SigpipeIgnored {
 public:
  SigpipeIgnored() { previous_ = std::signal(SIGPIPE, SIG_IGN); }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;
  ~SigpipeIgnored() {
    if (previous_ != SIG_ERR) std::signal(SIGPIPE, previous_);
  }

 private:
  void (*previous_)(int) = SIG_ERR;
};

int fail_with(std::string_view message) {
  fmt::print(stderr, "{}\n", message);
  return kExitFailure;
}

// The report is part of the result: when any of it could not be written the
// run has not succeeded, whatever the tests did.
int check_written(const OutputSink& sink, int status) {
  if (const std::error_code error = sink.error()) {
    return fail_with(fmt::format("error: failed to write the test report to standard output: {}", error.message()));
  }
  return status;
}

std::string program_name(int argc, const char* const* argv) {
  if (argc < 1 || argv[0] == nullptr) return "tests";
  const std::string_view path = argv[0];
  return std::string(path.substr(path.rfind('/') + 1));
}

bool use_color(ColorChoice choice) {
  switch (choice) {
    case ColorChoice::always: return true;
    case ColorChoice::never: return false;
    case ColorChoice::automatic: return ::isatty(STDOUT_FILENO) == 1;
  }
  return false;
}

int run_selection(const Selection& selection, const Options& options, std::size_t thread_count,
                  std::optional<std::uint64_t> shuffle_seed, const std::string& suite_name) {
  OutputSink sink(STDOUT_FILENO);
  const ReportSettings report_settings{.format = options.format,
                                       .color = use_color(options.color),
                                       .show_output = options.show_output,
                                       .report_time = options.report_time,
                                       .one_at_a_time = thread_count == 1,
                                       .suite_name = suite_name};
  const auto reporter = make_reporter(report_settings, sink.stream());
  const RunnerSettings runner_settings{
      .max_parallel = thread_count,
      .capture = options.nocapture ? CaptureMode::pass_through : CaptureMode::capture,
  };

  const auto start = std::chrono::steady_clock::now();
  sink.emit([&] { reporter->run_started({selection.tests.size(), shuffle_seed}); });
  RunnerResult result = run_selected(selection.tests, *reporter, sink, runner_settings);
  if (result.thread_error) return fail_with(fmt::format("error: {}", *result.thread_error));

  result.totals.filtered_out = selection.filtered_out;
  result.totals.exec_time = std::chrono::steady_clock::now() - start;
  sink.emit([&] { reporter->run_finished(result.totals); });
  return check_written(sink, result.totals.success() ? kExitSuccess : kExitFailure);
}

int run_checked(std::span<const TestRecord> tests, int argc, const char* const* argv) {
  const CommandLine command_line = parse_command_line(argc, argv);
  if (const auto* error = std::get_if<CommandLineError>(&command_line)) return fail_with(error->message);
  if (const auto* help = std::get_if<HelpRequest>(&command_line)) {
    OutputSink sink(STDOUT_FILENO);
    sink.write_text(help->usage);
    return check_written(sink, kExitSuccess);
  }
  const Options& options = std::get<Options>(command_line);

  Selection selection = select_tests(tests, {options.filters, options.exact, options.skips, options.run_ignored});
  // Listed in table order, as libtest lists in name order even with --shuffle.
  if (options.list) {
    OutputSink sink(STDOUT_FILENO);
    sink.emit([&] { write_listing(sink.stream(), selection, options.format); });
    return check_written(sink, kExitSuccess);
  }

  std::optional<std::uint64_t> shuffle_seed;
  if (options.shuffle) {
    shuffle_seed = options.shuffle_seed.value_or(seed_from_clock());
    shuffle_tests(selection.tests, *shuffle_seed);
  }

  const auto thread_count = resolve_thread_count(options.test_threads, std::getenv(kThreadCountVariable));
  if (const auto* error = std::get_if<CommandLineError>(&thread_count)) return fail_with(error->message);

  return run_selection(selection, options, std::get<std::size_t>(thread_count), shuffle_seed, program_name(argc, argv));
}

}  // namespace

int run_tests(std::span<const TestRecord> tests, int argc, const char* const* argv) {
  const SigpipeIgnored sigpipe_ignored;
  // What the program printed through stdio before handing over must come
  // before the report, which bypasses stdio.
  std::fflush(stdout);
  try {
    return run_checked(tests, argc, argv);
  } catch (const std::exception& error) {
    return fail_with(fmt::format("error: the test harness failed: {}", error.what()));
  }
}

}  // namespace harness
