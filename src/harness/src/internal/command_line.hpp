#pragma once
// The harness's command line, in the conventions of libtest-style runners,
// with the environment variables that stand in for some of its options, and
// the number of tests it may run at once.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "internal/color_choice.hpp"
#include "internal/report_format.hpp"

namespace harness::internal {

// Whether tests marked ignored run: not at all, only they, or with the others.
enum class RunIgnored { no, only, include };

// The value of an environment variable, or null when it is unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

struct Options {
  // The last part of argv[0]'s path (program_base_name): the name that the
  // usage line and the JUnit suite give the program.
  std::string program_name;
  std::vector<std::string> filters;  // positional: a test is selected when its name contains any
  bool exact = false;                // filters and skips must equal the name
  std::vector<std::string> skips;
  bool list = false;
  // The command line's count, else its variable's (QOR_TEST_THREADS); none
  // when neither gives one (thread_count() then counts the processors).
  std::optional<std::size_t> test_threads;
  bool nocapture = false;
  bool show_output = false;
  ReportFormat format = ReportFormat::pretty;
  ColorChoice color = ColorChoice::automatic;
  RunIgnored run_ignored = RunIgnored::no;
  bool shuffle = false;  // also set by --shuffle-seed
  std::optional<std::uint64_t> shuffle_seed;
  bool report_time = false;
  std::optional<std::chrono::seconds> test_timeout;  // the command line's, else QOR_TEST_TIMEOUT's
  std::vector<ReportFile> report_files;
  std::optional<std::string> logfile;  // libtest's plain result log
  bool run_tests = true;               // false with --bench alone: plain tests are reported ignored
  bool exclude_should_panic = false;   // drop tests that expect a failure
  // This run's part of the selection, for a CI matrix (Catch2's spelling):
  // the tests at positions I, I + N, I + 2N, ... Either alone takes the
  // other's default: index 0, count 1.
  std::optional<std::size_t> shard_index;
  std::optional<std::size_t> shard_count;
  // Likely mistakes that are not errors, for standard error: a report path
  // that is one of the option names.
  std::vector<std::string> warnings;
  // The first variable that stands in for an option and could not be used,
  // as a whole message ("error: QOR_TEST_THREADS must be ..."). It refuses a
  // run, but not --list, which has no use for the value.
  std::optional<std::string> variable_error;
};

struct HelpRequest {
  std::string usage;
};

struct CommandLineError {
  std::string message;
  // What the command line asked for as far as it could be read, so that a
  // refused run still writes the reports it names.
  Options options_read = {};
};

using CommandLine = std::variant<Options, HelpRequest, CommandLineError>;

// Reads argv[1..argc) in libtest's way: an option's value is the text after
// "=" or the next argument, whatever it starts with; short flags group
// ("-qh"); "--" ends the options; every other argument is a filter, wherever
// it stands. argv[0] names the program in the usage line. An error's message
// ends with the usage line and a pointer to --help.
// An option that the command line does not give takes the value of the
// variable the table names for it, read through `lookup`, checked as the
// option's own value; a variable that fails the check is kept in
// Options::variable_error.
[[nodiscard]] CommandLine parse_command_line(int argc, const char* const* argv, const EnvironmentLookup& lookup);

// The last part of argv[0]'s path, or "tests" when there is none: the name
// that the usage line and the JUnit suite give the program.
[[nodiscard]] std::string program_base_name(int argc, const char* const* argv);

// The command line's or the variable's count, else the number of logical
// processors, else 1.
[[nodiscard]] std::size_t thread_count(const Options& options);

}  // namespace harness::internal
