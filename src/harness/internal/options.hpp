#pragma once
// The harness's command line, in the conventions of libtest-style runners,
// and the number of tests it may run at once.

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

// The name of the variable that sets the thread count when the command line
// does not.
inline constexpr const char* kThreadCountVariable = "QOR_TEST_THREADS";

// The command line's count, else the variable's (`variable_value` is its
// value, or null when unset), else the number of logical processors, else 1.
// An invalid variable gives a CommandLineError naming it.
[[nodiscard]] std::variant<std::size_t, CommandLineError> resolve_thread_count(
    std::optional<std::size_t> from_command_line, const char* variable_value);

}  // namespace harness::internal
