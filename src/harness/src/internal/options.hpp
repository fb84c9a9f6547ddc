#pragma once
// The harness's command line, in the conventions of libtest-style runners,
// and the number of tests it may run at once.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace harness::internal {

enum class ReportFormat { pretty, terse, json, junit };
enum class ColorChoice { automatic, always, never };
// Whether tests marked ignored run: not at all, only they, or with the others.
enum class RunIgnored { no, only, include };

// A report written to a file besides the console's (--report FORMAT=PATH).
struct ReportFile {
  ReportFormat format = ReportFormat::junit;
  std::string path;
};

struct Options {
  std::vector<std::string> filters;  // positional: a test is selected when its name contains any
  bool exact = false;                // filters and skips must equal the name
  std::vector<std::string> skips;
  bool list = false;
  std::optional<std::size_t> test_threads;
  bool nocapture = false;
  bool show_output = false;
  ReportFormat format = ReportFormat::pretty;
  ColorChoice color = ColorChoice::automatic;
  RunIgnored run_ignored = RunIgnored::no;
  bool shuffle = false;  // also set by --shuffle-seed
  std::optional<std::uint64_t> shuffle_seed;
  bool report_time = false;
  std::optional<std::chrono::seconds> test_timeout;
  std::vector<ReportFile> report_files;
  std::optional<std::string> logfile;  // libtest's plain result log
  bool run_tests = true;               // false with --bench alone: plain tests are reported ignored
  bool exclude_should_panic = false;   // drop tests that expect a failure
};

struct HelpRequest {
  std::string usage;
};

struct CommandLineError {
  std::string message;
};

using CommandLine = std::variant<Options, HelpRequest, CommandLineError>;

// Reads argv[1..argc). argv[0] names the program in the usage text.
[[nodiscard]] CommandLine parse_command_line(int argc, const char* const* argv);

// A count of at least 1 written in decimal digits only, or nothing.
[[nodiscard]] std::optional<std::size_t> parse_positive_count(std::string_view text);

// The variables that set the thread count and the time limit when the
// command line does not.
inline constexpr const char* THREAD_COUNT_VARIABLE = "QOR_TEST_THREADS";
inline constexpr const char* TIME_LIMIT_VARIABLE = "QOR_TEST_TIMEOUT";

// The longest time limit accepted, so that a deadline never overflows the
// clock: a year.
inline constexpr std::chrono::seconds MAX_TIME_LIMIT{365LL * 24 * 60 * 60};

// The command line's count, else the variable's (`variable_value` is its
// value, or null when unset), else the number of logical processors, else 1.
// An invalid variable gives a CommandLineError naming it.
[[nodiscard]] std::variant<std::size_t, CommandLineError> resolve_thread_count(
    std::optional<std::size_t> from_command_line, const char* variable_value);

// The command line's limit, else the variable's (`variable_value`, or null
// when unset), else none. An invalid variable gives a CommandLineError
// naming it.
[[nodiscard]] std::variant<std::optional<std::chrono::seconds>, CommandLineError> resolve_time_limit(
    std::optional<std::chrono::seconds> from_command_line, const char* variable_value);

// The usage text of --help for the program `program`.
[[nodiscard]] std::string usage_text(std::string_view program);

}  // namespace harness::internal
