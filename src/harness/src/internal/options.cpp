// Command-line parsing with CLI11. Every option mirrors libtest's, so that
// people and tools (ctest discovery, IDEs) drive this harness as they would a
// libtest-style runner.
#include "internal/options.hpp"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <charconv>
#include <chrono>
#include <map>
#include <thread>

#include "harness/debug_form.hpp"

namespace harness::internal {
namespace {

// This map does two jobs: its keys are the set that --format accepts through CLI::IsMember, and
// its values are what the accepted text is turned into once parsing is over. A format added here
// is accepted at once by --format but not by --report, whose formats parse_report_file compares by
// hand.
const std::map<std::string, ReportFormat> FORMATS = {{"pretty", ReportFormat::pretty},
                                                     {"terse", ReportFormat::terse},
                                                     {"json", ReportFormat::json},
                                                     {"junit", ReportFormat::junit}};

const std::map<std::string, ColorChoice> COLORS = {
    {"auto", ColorChoice::automatic}, {"always", ColorChoice::always}, {"never", ColorChoice::never}};

// Falls back to "tests" because a process may be started with an argc of 0 or a null argv[0], and
// building a std::string from null is undefined.
std::string program_name(int argc, const char* const* argv) {
  return argc > 0 && argv[0] != nullptr ? argv[0] : "tests";
}

// Shared by --test-timeout and its environment variable, so both have the same range. The bound is
// checked while the count is still a std::size_t, before the conversion to the signed type of
// std::chrono::seconds: 31536000 (365 days) is accepted, 31536001 is refused, and so is 0, by
// parse_positive_count.
std::optional<std::chrono::seconds> parse_time_limit(std::string_view text) {
  const auto count = parse_positive_count(text);
  if (!count || *count > static_cast<std::size_t>(MAX_TIME_LIMIT.count())) return std::nullopt;
  return std::chrono::seconds(static_cast<std::chrono::seconds::rep>(*count));
}

// `source` is the option or the variable the text came from, so that one wording serves both
// callers.
CommandLineError time_limit_error(std::string_view source, std::string_view text) {
  return CommandLineError{fmt::format("error: {} must be a whole number of seconds from 1 to {}, got {}", source,
                                      MAX_TIME_LIMIT.count(), debug_form(text))};
}

// FORMAT=PATH, FORMAT being json or junit and PATH not empty.
std::optional<ReportFile> parse_report_file(std::string_view text) {
  // The split is at the first '=', so a path may contain others: "json=a=b.json" gives the path
  // "a=b.json". "json" has no '=' and "json=" has nothing after it; both are refused.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals + 1 == text.size()) return std::nullopt;
  const std::string_view format = text.substr(0, equals);
  ReportFile report;
  if (format == "json") {
    report.format = ReportFormat::json;
  } else if (format == "junit") {
    report.format = ReportFormat::junit;
  } else {
    // The console-only formats end here too: "pretty=out.txt" is refused although --format knows
    // "pretty".
    return std::nullopt;
  }
  report.path = std::string(text.substr(equals + 1));
  return report;
}

}  // namespace

std::optional<std::size_t> parse_positive_count(std::string_view text) {
  std::size_t value = 0;
  const char* const end = text.data() + text.size();
  // from_chars alone would accept a leading '-' for no type and stop early on
  // "4x"; insisting on the whole text keeps "4x" and "" out.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Each test refuses something different: `error` a text without leading digits or a number too
  // large for std::size_t, `stop` trailing characters, and the last one a plain "0". Leading
  // spaces and '+' are refused as well, since from_chars skips neither; leading zeros pass, so
  // "007" is 7.
  if (text.empty() || error != std::errc() || stop != end || value == 0) return std::nullopt;
  return value;
}

// Works in two stages. CLI11 first sorts the arguments into `options` and the local variables;
// then the locals that need a range check, a translation or a combination with others are turned
// into members of `options`. The first problem found ends the function with a CommandLineError,
// and the half-filled `options` is dropped.
CommandLine parse_command_line(int argc, const char* const* argv) {
  Options options;
  // Numbers are taken as text and converted after the parse, so that the messages for a bad value
  // are written here and quote what the user typed.
  std::string threads_text;
  std::string timeout_text;
  std::string format_text;
  // Starts as a key of COLORS, so the lookup after the parse succeeds when --color is absent.
  std::string color_text = "auto";
  std::vector<std::string> report_texts;
  std::string logfile;
  std::string unstable_text;
  bool quiet = false;
  bool ignored_only = false;
  bool include_ignored = false;
  bool bench = false;
  bool test = false;
  bool ignored_flag = false;
  std::string seed_text;

  // The descriptions live in usage_text(), written by hand, so that --help
  // reads as one text rather than as CLI11's table.
  CLI::App app("", program_name(argc, argv));
  app.set_help_flag("-h,--help");
  app.add_option("FILTER", options.filters);
  app.add_flag("--exact", options.exact);
  // An option bound to a vector would otherwise take every plain argument that follows. With this,
  // "--skip a b" skips "a" and leaves "b" as a FILTER.
  app.add_option("--skip", options.skips)->allow_extra_args(false);
  app.add_flag("--list", options.list);
  app.add_option("--test-threads", threads_text);
  app.add_option("--test-timeout", timeout_text);
  app.add_flag("--nocapture,--no-capture", options.nocapture);
  app.add_flag("--show-output", options.show_output);
  app.add_option("--format", format_text)->check(CLI::IsMember(FORMATS));
  app.add_flag("-q,--quiet", quiet);
  app.add_option("--color", color_text)->check(CLI::IsMember(COLORS));
  // The pointer is kept so that --include-ignored can exclude this flag; giving both is a parse
  // error.
  auto* ignored = app.add_flag("--ignored", ignored_only);
  app.add_flag("--include-ignored", include_ignored)->excludes(ignored);
  app.add_flag("--shuffle", options.shuffle);
  app.add_option("--shuffle-seed", seed_text);
  app.add_flag("--report-time", options.report_time);
  app.add_option("--report", report_texts)->allow_extra_args(false);
  app.add_option("--logfile", logfile);
  app.add_flag("--bench", bench);
  app.add_flag("--test", test);
  app.add_flag("--exclude-should-panic", options.exclude_should_panic);
  // libtest options without a meaning here: accepted and ignored.
  app.add_flag("--ensure-time,--force-run-in-process", ignored_flag);
  app.add_option("-Z", unstable_text)->check(CLI::IsMember({"unstable-options"}));

  // CallForHelp derives from ParseError, so its handler has to come first, or --help would be
  // reported as an error. The checks after this block are not reached when help is asked for:
  // "--test-threads 0 --help" prints the usage.
  try {
    // CLI11 wants a mutable argv of its own type; it reads and never writes.
    app.parse(argc, const_cast<char**>(argv));
  } catch (const CLI::CallForHelp&) {
    return HelpRequest{usage_text(program_name(argc, argv))};
  } catch (const CLI::ParseError& error) {
    return CommandLineError{fmt::format("error: {}\nRun with --help for usage.", error.what())};
  }

  // Whether the option was given is decided by its count and not by its text, so an empty value is
  // refused rather than taken for an absent option.
  if (app.count("--test-threads") > 0) {
    options.test_threads = parse_positive_count(threads_text);
    if (!options.test_threads) {
      return CommandLineError{
          fmt::format("error: --test-threads must be a positive integer, got {}", debug_form(threads_text))};
    }
  }
  if (app.count("--test-timeout") > 0) {
    options.test_timeout = parse_time_limit(timeout_text);
    if (!options.test_timeout) return time_limit_error("--test-timeout", timeout_text);
  }
  // Unlike the counts above, a seed may be 0: the whole range of std::uint64_t is valid. A larger
  // number, a sign or trailing characters are refused.
  if (app.count("--shuffle-seed") > 0) {
    std::uint64_t seed = 0;
    const char* const end = seed_text.data() + seed_text.size();
    const auto [stop, error] = std::from_chars(seed_text.data(), end, seed);
    if (seed_text.empty() || error != std::errc() || stop != end) {
      return CommandLineError{
          fmt::format("error: --shuffle-seed must be an unsigned integer, got {}", debug_form(seed_text))};
    }
    options.shuffle_seed = seed;
  }
  // Reports keep the order of the command line, and the same format may come more than once, each
  // with its own path.
  for (const std::string& text : report_texts) {
    auto report = parse_report_file(text);
    if (!report) {
      return CommandLineError{fmt::format(
          "error: --report must be json=PATH or junit=PATH, got {}\nRun with --help for usage.", debug_form(text))};
    }
    options.report_files.push_back(std::move(*report));
  }
  if (app.count("--logfile") > 0) options.logfile = logfile;
  // As in libtest, an explicit --format wins over -q.
  if (!format_text.empty()) {
    // at() finds the key, because IsMember has let only keys of FORMATS through.
    options.format = FORMATS.at(format_text);
  } else if (quiet) {
    options.format = ReportFormat::terse;
  }
  options.color = COLORS.at(color_text);
  // Both flags can't be true here, since the parser refuses the pair, so the order of the two
  // tests doesn't matter.
  options.run_ignored = ignored_only ? RunIgnored::only : include_ignored ? RunIgnored::include : RunIgnored::no;
  // "--shuffle-seed 7" alone shuffles, while --shuffle alone leaves `shuffle_seed` empty.
  options.shuffle = options.shuffle || options.shuffle_seed.has_value();
  // libtest: --bench runs the benchmarks and reports the plain tests
  // ignored, unless --test asks for them too.
  options.run_tests = !bench || test;
  return options;
}

std::variant<std::size_t, CommandLineError> resolve_thread_count(std::optional<std::size_t> from_command_line,
                                                                 const char* variable_value) {
  // A count from the command line returns before the variable is looked at, so an invalid variable
  // is an error only when it would be used.
  if (from_command_line) return *from_command_line;
  if (variable_value != nullptr) {
    // A variable that is set but empty counts as set: the empty text is no count, and the result
    // is an error, not the default.
    if (auto count = parse_positive_count(variable_value)) return *count;
    return CommandLineError{
        fmt::format("error: {} must be a positive integer, got {}", THREAD_COUNT_VARIABLE, debug_form(variable_value))};
  }
  // hardware_concurrency() may return 0 when the number can't be determined, and a run needs at
  // least one thread.
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? std::size_t{1} : std::size_t{processors};
}

std::variant<std::optional<std::chrono::seconds>, CommandLineError> resolve_time_limit(
    std::optional<std::chrono::seconds> from_command_line, const char* variable_value) {
  // The optional inside the variant keeps two results apart: an empty optional means that there is
  // no limit, a CommandLineError that the variable was invalid.
  if (from_command_line) return from_command_line;
  if (variable_value == nullptr) return std::nullopt;
  if (auto limit = parse_time_limit(variable_value)) return limit;
  return time_limit_error(TIME_LIMIT_VARIABLE, variable_value);
}

std::string usage_text(std::string_view program) {
  // The text is a fmt format string whose single {} takes `program`; a literal brace added to it
  // must be doubled, and the sequence )" would end the raw string. Option names, defaults and
  // variable names are spelled out here, so a change to the parser or to the constants has to be
  // repeated by hand.
  return fmt::format(R"(Usage: {} [OPTIONS] [FILTER...]

Runs the tests of this program and reports their outcomes.

Selection:
  FILTER...                  Run the tests whose names contain any FILTER
                             (default: every test)
  --exact                    FILTER and --skip must equal the whole name
  --skip FILTER              Leave out the tests whose names contain FILTER;
                             give it once per FILTER
  --ignored                  Run only the tests marked ignored
  --include-ignored          Run the tests marked ignored as well
  --exclude-should-panic     Leave out the tests that expect to fail
  --list                     List the selected tests instead of running them

Running:
  --test-threads N           Run at most N tests at once (default:
                             QOR_TEST_THREADS, else the number of processors)
  --test-timeout SECS        Fail a test that runs longer than SECS seconds
                             (default: QOR_TEST_TIMEOUT, else no limit)
  --shuffle                  Start the tests in a random order
  --shuffle-seed N           Shuffle with seed N, to repeat an order
  --nocapture                Let tests print straight to standard output
                             (also --no-capture)

Report:
  --format FORMAT            pretty, terse, json or junit (default: pretty)
  -q, --quiet                The same as --format terse
  --color WHEN               auto, always or never (default: auto: colour
                             when standard output is a terminal, unless
                             NO_COLOR is set or TERM is dumb; CLICOLOR_FORCE
                             colours even when it is not)
  --show-output              Show the output of passed tests too
  --report-time              Show each test's duration
  --report FORMAT=PATH       Also write a json or junit report to PATH,
                             whatever --format is; repeatable
  --logfile PATH             Also write a line per test to PATH
                             ("ok NAME", "failed NAME", "ignored NAME")

Accepted for tools that drive libtest-style programs:
  -Z unstable-options        (no effect)
  --test                     Run the tests (the default)
  --bench                    Run only benchmarks; report tests ignored
                             unless --test is given too
  --ensure-time, --force-run-in-process
                             (no effect)

  -h, --help                 Show this text

Environment:
  QOR_TEST_THREADS           Tests at once, when --test-threads is not given
  QOR_TEST_TIMEOUT           Time limit in seconds, when --test-timeout is
                             not given
  NO_COLOR, CLICOLOR_FORCE, TERM
                             Colour choice under --color auto (see above)

Exit status:
  0    no selected test failed (also for --list and --help)
  101  a test failed, or the command line, an environment variable or a
       report could not be used
  On SIGINT, SIGTERM or SIGHUP the run stops, closes its reports and ends
  by the same signal; a second signal ends it at once.
)",
                     program);
}

}  // namespace harness::internal
