// The command line, read by a small parser over the table of options
// (option_table.hpp). Every option mirrors libtest's, so that people and
// tools (ctest discovery, IDEs) drive this harness as they would a
// libtest-style runner.
#include "internal/command_line.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "harness/debug_form.hpp"
#include "internal/help_text.hpp"
#include "internal/option_table.hpp"
#include "internal/suggestion.hpp"
#include "os/path_text.hpp"
#include "text/terminal_safe.hpp"

namespace harness::internal {

namespace {

// Reads the arguments one by one. The first error is kept, but reading goes
// on, so that --help anywhere still shows the help.
class Parser {
 public:
  Parser(int argc, const char* const* argv, const EnvironmentLookup& lookup)
      : argc_(argc), argv_(argv), lookup_(lookup) {}

  void run() {
    for (next_ = 1; next_ < argc_; ++next_) {
      const std::string_view argument = argv_[next_] != nullptr ? argv_[next_] : "";
      if (options_ended_ || argument.size() < 2 || argument[0] != '-') {
        state_.filters.emplace_back(argument);
      } else if (argument == "--") {
        options_ended_ = true;
      } else if (argument.starts_with("--")) {
        read_long(argument);
      } else {
        read_short_group(argument);
      }
    }
    read_variables();
  }

  [[nodiscard]] bool help_asked() const { return state_.help; }
  [[nodiscard]] const std::optional<std::string>& error() const { return error_; }
  [[nodiscard]] ParseState& state() { return state_; }

 private:
  void fail(std::string reason) {
    if (!error_) error_ = std::move(reason);
  }

  void read_long(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(2, equals == std::string_view::npos ? equals : equals - 2);
    const OptionSpec* option = find_long(name);
    if (option == nullptr) {
      // Without a name ("--=x") the whole argument says more than "--".
      const std::string_view typed = name.empty() ? argument : argument.substr(0, equals);
      if (const auto near = nearest_option(typed)) {
        fail(fmt::format("unknown option {}; did you mean `--{}`?", text::terminal_safe(typed), *near));
      } else {
        fail(fmt::format("unknown option {}", text::terminal_safe(typed)));
      }
      return;
    }
    if (equals != std::string_view::npos) {
      if (option->value_name.empty()) {
        fail(fmt::format("{} takes no value, got {}", spelled(*option), debug_form(argument)));
        return;
      }
      take(*option, argument.substr(equals + 1));
    } else {
      take_next_or_flag(*option);
    }
  }

  // "-q", "-qh", "-Zunstable-options", "-qZ unstable-options".
  void read_short_group(std::string_view argument) {
    for (std::size_t at = 1; at < argument.size(); ++at) {
      const OptionSpec* option = find_short(argument[at]);
      if (option == nullptr) {
        fail(fmt::format("unknown option -{}{}", text::terminal_safe(argument.substr(at, 1)),
                         argument.size() > 2 ? fmt::format(" in {}", debug_form(argument)) : std::string()));
        return;
      }
      if (!option->value_name.empty() && at + 1 < argument.size()) {
        take(*option, argument.substr(at + 1));
        return;
      }
      take_next_or_flag(*option);
    }
  }

  void take_next_or_flag(const OptionSpec& option) {
    if (option.value_name.empty()) {
      take(option, {});
    } else if (next_ + 1 < argc_ && argv_[next_ + 1] != nullptr) {
      ++next_;
      take(option, argv_[next_]);
    } else {
      fail(fmt::format("{} needs a value: {}", spelled(option), option_synopsis(option)));
    }
  }

  void take(const OptionSpec& option, std::string_view value) {
    const auto index = static_cast<std::size_t>(&option - option_table().data());
    if (!option.value_name.empty() && !option.repeatable && given_[index]) {
      fail(fmt::format("{} is given more than once", spelled(option)));
      return;
    }
    given_[index] = true;
    if (!option.choices.empty() &&
        std::find(option.choices.begin(), option.choices.end(), value) == option.choices.end()) {
      fail(fmt::format("{} must be {}, got {}", spelled(option), or_list(option.choices), debug_form(value)));
      return;
    }
    if (auto reason = option.apply(state_, option, value, spelled(option))) fail(std::move(*reason));
  }

  // An option that the command line left out takes its variable's value,
  // checked as its own; the message names the variable. The first variable
  // refused is kept for the run to report: --list has no use for it.
  void read_variables() {
    for (const OptionSpec& option : option_table()) {
      const auto index = static_cast<std::size_t>(&option - option_table().data());
      if (option.variable.empty() || given_[index]) continue;
      const std::string name(option.variable);
      const char* const value = lookup_(name.c_str());
      if (value == nullptr) continue;
      auto reason = option.apply(state_, option, value, option.variable);
      if (reason && !state_.variable_error) state_.variable_error = "error: " + *reason;
    }
  }

  int argc_;
  const char* const* argv_;
  const EnvironmentLookup& lookup_;
  int next_ = 1;
  bool options_ended_ = false;
  std::optional<std::string> error_;
  std::vector<bool> given_ = std::vector<bool>(option_table().size());
  ParseState state_;
};

// The checks that span several options, and the defaults that depend on them.
std::optional<std::string> finish(ParseState& state) {
  Options& options = state;
  if (state.ignored_only && state.include_ignored) return "--ignored and --include-ignored cannot be given together";
  if (options.shard_index.value_or(0) >= options.shard_count.value_or(1)) {
    return fmt::format("--shard-index must be below --shard-count ({}), got {}", options.shard_count.value_or(1),
                       *options.shard_index);
  }
  // As in libtest, an explicit --format wins over -q.
  if (state.quiet && !state.format_given) options.format = ReportFormat::terse;
  options.run_ignored = state.ignored_only      ? RunIgnored::only
                        : state.include_ignored ? RunIgnored::include
                                                : RunIgnored::no;
  // libtest: --bench runs the benchmarks and reports the plain tests
  // ignored, unless --test asks for them too.
  options.run_tests = !state.bench || state.test;
  return {};
}

}  // namespace

std::string program_base_name(int argc, const char* const* argv) {
  if (argc < 1 || argv[0] == nullptr) return "tests";
  // Split as the system splits a path: at '/', and on Windows at '\\' and
  // after a drive ("C:") too.
  const std::string base = os::utf8_of(os::path_from_utf8(argv[0]).filename());
  return base.empty() ? "tests" : base;
}

CommandLine parse_command_line(int argc, const char* const* argv, const EnvironmentLookup& lookup) {
  Parser parser(argc, argv, lookup);
  parser.run();
  Options& options = parser.state();
  options.program_name = program_base_name(argc, argv);
  // argv[0] is the caller's text: shown as the console report shows outside
  // text, so that it cannot drive the terminal.
  const std::string program = text::terminal_safe(options.program_name);
  if (parser.help_asked()) return HelpRequest{usage_text(program)};
  std::optional<std::string> error = parser.error();
  if (!error) error = finish(parser.state());
  if (error) {
    return CommandLineError{fmt::format("error: {}\n{}\nRun with --help for the options.", *error, usage_line(program)),
                            std::move(options)};
  }
  return std::move(options);
}

std::size_t thread_count(const Options& options) {
  if (options.test_threads) return *options.test_threads;
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? std::size_t{1} : std::size_t{processors};
}

}  // namespace harness::internal
