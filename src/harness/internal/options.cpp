// Command-line parsing with CLI11. Every option mirrors libtest's, so that
// people and tools (ctest discovery, IDEs) drive this harness as they would a
// libtest-style runner.
#include "harness/internal/options.hpp"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <charconv>
#include <map>
#include <thread>

#include "harness/debug_form.hpp"

namespace harness::internal {
namespace {

// Turns the command line into a checked set of options, and settles how many tests may run at
// once. parse_command_line lets CLI11 fill plain fields and local strings, then converts those
// strings itself, so its result is options, a help text or an error message to show.
// resolve_thread_count works afterwards on the count found there, falling back to an environment
// value and then to the processor count. These two tables serve twice: their keys are the values
// CLI11 accepts, and the same keys are later looked up for the enumerators.
const std::map<std::string, ReportFormat> kFormats = {{"pretty", ReportFormat::pretty},
                                                      {"terse", ReportFormat::terse},
                                                      {"json", ReportFormat::json},
                                                      {"junit", ReportFormat::junit}};

const std::map<std::string, ColorChoice> kColors = {
    {"auto", ColorChoice::automatic}, {"always", ColorChoice::always}, {"never", ColorChoice::never}};

// An empty argument vector is possible, with argc 0 or a null argv[0], so a fixed name stands in
// for the usage text.
std::string program_name(int argc, const char* const* argv) {
  return argc > 0 && argv[0] != nullptr ? argv[0] : "tests";
}

}  // namespace

std::optional<std::size_t> parse_positive_count(std::string_view text) {
  std::size_t value = 0;
  const char* const end = text.data() + text.size();
  // from_chars alone would accept a leading '-' for no type and stop early on
  // "4x"; insisting on the whole text keeps "4x" and "" out.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // A number too large for size_t comes back as an error code, and "0" parses but is refused here,
  // so a returned count is at least 1.
  if (text.empty() || error != std::errc() || stop != end || value == 0) return std::nullopt;
  return value;
}

CommandLine parse_command_line(int argc, const char* const* argv) {
  Options options;
  // Numbers are taken as text, so that the strict parsing below judges them and the error can
  // quote exactly what was typed.
  std::string threads_text;
  std::string format_text;
  std::string color_text = "auto";
  bool quiet = false;
  bool ignored_only = false;
  bool include_ignored = false;
  std::string seed_text;

  CLI::App app("Runs the tests of this program and reports their outcomes.", program_name(argc, argv));
  app.add_option("FILTER", options.filters, "Run only tests whose names contain one of these");
  app.add_flag("--exact", options.exact, "Match FILTER and --skip against whole names");
  // A list option in CLI11 takes all the plain words after it by default. With one value per
  // --skip, "--skip slow net" skips "slow" and leaves "net" as a FILTER.
  app.add_option("--skip", options.skips, "Skip tests whose names contain FILTER (repeatable)")
      ->type_name("FILTER")
      ->allow_extra_args(false);
  app.add_flag("--list", options.list, "List the selected tests instead of running them");
  app.add_option("--test-threads", threads_text, "Run at most N tests at once")->type_name("N");
  app.add_flag("--nocapture,--no-capture", options.nocapture, "Let tests print straight to standard output");
  app.add_flag("--show-output", options.show_output, "Show the captured output of passed tests too");
  app.add_option("--format", format_text, "Report format")
      ->type_name("pretty|terse|json|junit")
      ->check(CLI::IsMember(kFormats));
  app.add_flag("-q,--quiet", quiet, "Same as --format terse");
  app.add_option("--color", color_text, "Colour the report")
      ->type_name("auto|always|never")
      ->check(CLI::IsMember(kColors));
  auto* ignored = app.add_flag("--ignored", ignored_only, "Run only the ignored tests");
  app.add_flag("--include-ignored", include_ignored, "Run the ignored tests as well")->excludes(ignored);
  app.add_flag("--shuffle", options.shuffle, "Start the tests in a random order");
  app.add_option("--shuffle-seed", seed_text, "Shuffle with this seed")->type_name("N");
  app.add_flag("--report-time", options.report_time, "Show each test's duration");

  try {
    // CLI11 wants a mutable argv of its own type; it reads and never writes.
    app.parse(argc, const_cast<char**>(argv));
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so it must be caught first or --help would be reported
    // as an error.
    return HelpRequest{app.help()};
  } catch (const CLI::ParseError& error) {
    return CommandLineError{fmt::format("error: {}\nRun with --help for usage.", error.what())};
  }

  // Asking whether the option was given, not whether its text is empty, keeps an empty value an
  // error instead of a silent default.
  if (app.count("--test-threads") > 0) {
    options.test_threads = parse_positive_count(threads_text);
    if (!options.test_threads) {
      return CommandLineError{
          fmt::format("error: --test-threads must be a positive integer, got {}", debug_form(threads_text))};
    }
  }
  if (app.count("--shuffle-seed") > 0) {
    std::uint64_t seed = 0;
    const char* const end = seed_text.data() + seed_text.size();
    const auto [stop, error] = std::from_chars(seed_text.data(), end, seed);
    // Unlike a thread count, a seed of 0 is valid; 18446744073709551616, one past the 64-bit
    // range, is refused.
    if (seed_text.empty() || error != std::errc() || stop != end) {
      return CommandLineError{
          fmt::format("error: --shuffle-seed must be an unsigned integer, got {}", debug_form(seed_text))};
    }
    options.shuffle_seed = seed;
  }
  // As in libtest, an explicit --format wins over -q.
  if (!format_text.empty()) {
    options.format = kFormats.at(format_text);
  } else if (quiet) {
    options.format = ReportFormat::terse;
  }
  // The lookup cannot throw: the text is either the initial "auto" or a key that IsMember has let
  // through.
  options.color = kColors.at(color_text);
  // Giving both flags has already failed in parsing through excludes, so the order of these tests
  // decides nothing.
  options.run_ignored = ignored_only ? RunIgnored::only : include_ignored ? RunIgnored::include : RunIgnored::no;
  // A seed alone turns shuffling on: "--shuffle-seed 7" needs no --shuffle beside it.
  options.shuffle = options.shuffle || options.shuffle_seed.has_value();
  return options;
}

// The command line wins outright, so a malformed variable goes unnoticed when --test-threads is
// given. Otherwise a variable that is set but empty is an error, not the same as unset.
std::variant<std::size_t, CommandLineError> resolve_thread_count(std::optional<std::size_t> from_command_line,
                                                                 const char* variable_value) {
  if (from_command_line) return *from_command_line;
  if (variable_value != nullptr) {
    if (auto count = parse_positive_count(variable_value)) return *count;
    return CommandLineError{
        fmt::format("error: {} must be a positive integer, got {}", kThreadCountVariable, debug_form(variable_value))};
  }
  const unsigned processors = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the number is unknown, and the run needs at least one
  // thread.
  return processors == 0 ? std::size_t{1} : std::size_t{processors};
}

}  // namespace harness::internal
