// The command line, read by a small parser over one table of options. Every
// option mirrors libtest's, so that people and tools (ctest discovery, IDEs)
// drive this harness as they would a libtest-style runner.
#include "internal/command_line.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <thread>

#include "harness/debug_form.hpp"
#include "text/help_columns.hpp"
#include "text/terminal_safe.hpp"

namespace harness::internal {

// What the options have said so far: the Options they set directly, and
// what only finish() turns into Options. Plain flags point into either.
struct ParseState : Options {
  bool quiet = false;
  bool format_given = false;
  bool ignored_only = false;
  bool include_ignored = false;
  bool bench = false;
  bool test = false;
  bool help = false;
};

namespace {

// The longest time limit accepted, so that a deadline never overflows the
// clock: a year.
constexpr std::chrono::seconds MAX_TIME_LIMIT{365LL * 24 * 60 * 60};

// The names of a table of named values (REPORT_FORMATS, COLOR_CHOICES), in
// its order: the choices an option accepts.
template <typename Named, std::size_t N>
constexpr std::array<std::string_view, N> names_of(const std::array<Named, N>& table) {
  std::array<std::string_view, N> names{};
  std::transform(table.begin(), table.end(), names.begin(), [](const Named& entry) { return entry.name; });
  return names;
}

// The entry named `name`, or null.
template <typename Named, std::size_t N>
const Named* entry_named(const std::array<Named, N>& table, std::string_view name) {
  const auto* entry = std::find_if(table.begin(), table.end(), [name](const Named& e) { return e.name == name; });
  return entry != table.end() ? entry : nullptr;
}

constexpr auto FORMAT_NAMES = names_of(REPORT_FORMATS);
constexpr auto COLOR_NAMES = names_of(COLOR_CHOICES);
constexpr std::array<std::string_view, 1> UNSTABLE_NAMES = {"unstable-options"};

std::optional<std::chrono::seconds> parse_time_limit(std::string_view text) {
  const auto count = parse_positive_count(text);
  if (!count || *count > static_cast<std::size_t>(MAX_TIME_LIMIT.count())) return std::nullopt;
  return std::chrono::seconds(static_cast<std::chrono::seconds::rep>(*count));
}

// "a, b or c"
std::string or_list(std::span<const std::string_view> words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
    text += words[i];
  }
  return text;
}

// FORMAT=PATH, FORMAT being one that a file may take and PATH not empty.
std::optional<ReportFile> parse_report_file(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals + 1 == text.size()) return std::nullopt;
  const NamedReportFormat* format = entry_named(REPORT_FORMATS, text.substr(0, equals));
  if (format == nullptr || !format->file) return std::nullopt;
  return ReportFile{.format = format->format, .path = std::string(text.substr(equals + 1))};
}

// "json=PATH or junit=PATH": what --report accepts.
std::string report_file_forms() {
  std::vector<std::string> forms;
  for (const NamedReportFormat& format : REPORT_FORMATS) {
    if (format.file) forms.push_back(fmt::format("{}=PATH", format.name));
  }
  const std::vector<std::string_view> words(forms.begin(), forms.end());
  return or_list(words);
}

using Reason = std::optional<std::string>;

const OptionSpec* find_long(std::string_view name);
const OptionSpec* find_short(char name);

// A file named like an option ("--logfile --list" writes the log to a file
// named "--list") is most likely a forgotten path: worth a warning, though
// such a file name is allowed.
void warn_if_option_name(ParseState& s, std::string_view option, std::string_view path) {
  const bool long_name = path.starts_with("--") && path.size() > 2 && find_long(path.substr(2)) != nullptr;
  const bool short_name = path.size() == 2 && path[0] == '-' && find_short(path[1]) != nullptr;
  if (!long_name && !short_name) return;
  s.warnings.push_back(fmt::format(
      "{} writes to a file named {}, which is also an option of this program; if a path was forgotten after {}, "
      "give it and run again",
      option, debug_form(path), option));
}

// The table. A plain flag names the bool it sets; any other option's apply
// records its value. The checks that span several options (--ignored with
// --include-ignored, -q against --format) are in finish().
constexpr auto OPTION_TABLE = std::to_array<OptionSpec>({
    {.long_name = "exact",
     .section = OptionSection::selection,
     .help = "FILTER and --skip must equal the whole name",
     .flag = &ParseState::exact},
    {.long_name = "skip",
     .value_name = "FILTER",
     .section = OptionSection::selection,
     .help = "Leave out the tests whose names contain FILTER; give it once per FILTER",
     .repeatable = true,
     .apply = [](ParseState& s, const OptionSpec&, std::string_view value, std::string_view) -> Reason {
       s.skips.emplace_back(value);
       return {};
     }},
    {.long_name = "ignored",
     .section = OptionSection::selection,
     .help = "Run only the tests marked ignored",
     .flag = &ParseState::ignored_only},
    {.long_name = "include-ignored",
     .section = OptionSection::selection,
     .help = "Run the tests marked ignored as well",
     .flag = &ParseState::include_ignored},
    {.long_name = "exclude-should-panic",
     .section = OptionSection::compatibility,
     .help = "(no effect: no test here expects to fail; kept for command-line compatibility)",
     .flag = &ParseState::exclude_should_panic},
    {.long_name = "list",
     .section = OptionSection::selection,
     .help = "List the selected tests instead of running them",
     .flag = &ParseState::list},
    {.long_name = "test-threads",
     .value_name = "N",
     .section = OptionSection::running,
     .help = "Run at most N tests at once",
     .default_text = "the number of processors",
     .variable = "QOR_TEST_THREADS",
     .apply = [](ParseState& s, const OptionSpec&, std::string_view value, std::string_view source) -> Reason {
       s.test_threads = parse_positive_count(value);
       if (s.test_threads) return {};
       return fmt::format("{} must be a positive integer, got {}", source, debug_form(value));
     }},
    {.long_name = "test-timeout",
     .value_name = "SECS",
     .section = OptionSection::running,
     .help = "Fail a test that runs longer than SECS seconds",
     .default_text = "no limit",
     .variable = "QOR_TEST_TIMEOUT",
     .apply = [](ParseState& s, const OptionSpec&, std::string_view value, std::string_view source) -> Reason {
       s.test_timeout = parse_time_limit(value);
       if (s.test_timeout) return {};
       return fmt::format("{} must be a whole number of seconds from 1 to {}, got {}", source, MAX_TIME_LIMIT.count(),
                          debug_form(value));
     }},
    {.long_name = "shard-index",
     .value_name = "I",
     .section = OptionSection::selection,
     .help = "Run the selected tests at positions I, I + N, I + 2N, ... of the list, N being --shard-count",
     .default_text = "0",
     .apply = [](ParseState& s, const OptionSpec&, std::string_view value, std::string_view source) -> Reason {
       s.shard_index = parse_whole_number(value);
       if (s.shard_index) return {};
       return fmt::format("{} must be a whole number, got {}", source, debug_form(value));
     }},
    {.long_name = "shard-count",
     .value_name = "N",
     .section = OptionSection::selection,
     .help = "Split the selected tests into N shards, of which --shard-index names the one to run",
     .default_text = "1",
     .apply = [](ParseState& s, const OptionSpec&, std::string_view value, std::string_view source) -> Reason {
       s.shard_count = parse_positive_count(value);
       if (s.shard_count) return {};
       return fmt::format("{} must be a positive integer, got {}", source, debug_form(value));
     }},
    {.long_name = "shuffle",
     .section = OptionSection::running,
     .help = "Start the tests in a random order",
     .flag = &ParseState::shuffle},
    {.long_name = "shuffle-seed",
     .value_name = "N",
     .section = OptionSection::running,
     .help = "Shuffle with seed N, to repeat an order",
     .apply = [](ParseState& s, const OptionSpec&, std::string_view value, std::string_view source) -> Reason {
       std::uint64_t seed = 0;
       const char* const end = value.data() + value.size();
       const auto [stop, error] = std::from_chars(value.data(), end, seed);
       if (value.empty() || error != std::errc() || stop != end) {
         return fmt::format("{} must be an unsigned integer, got {}", source, debug_form(value));
       }
       s.shuffle_seed = seed;
       s.shuffle = true;
       return {};
     }},
    {.long_name = "nocapture",
     .section = OptionSection::running,
     .help = "Let tests print straight to standard output",
     .alias = "no-capture",
     .flag = &ParseState::nocapture},
    {.long_name = "format",
     .value_name = "FORMAT",
     .section = OptionSection::report,
     .help = "The report on standard output",
     .choices = FORMAT_NAMES,
     .default_text = "pretty",
     .apply = [](ParseState& s, const OptionSpec&, std::string_view value, std::string_view) -> Reason {
       // The value is one of the choices: take() has checked it.
       s.format = entry_named(REPORT_FORMATS, value)->format;
       s.format_given = true;
       return {};
     }},
    {.long_name = "quiet",
     .short_name = 'q',
     .section = OptionSection::report,
     .help = "The same as --format terse, unless --format is given",
     .flag = &ParseState::quiet},
    {.long_name = "color",
     .value_name = "WHEN",
     .section = OptionSection::report,
     .help = "When to colour the report (see NO_COLOR below)",
     .choices = COLOR_NAMES,
     .default_text = "auto",
     .apply = [](ParseState& s, const OptionSpec&, std::string_view value, std::string_view) -> Reason {
       s.color = entry_named(COLOR_CHOICES, value)->choice;
       return {};
     }},
    {.long_name = "show-output",
     .section = OptionSection::report,
     .help = "Show the output of passed tests too",
     .flag = &ParseState::show_output},
    {.long_name = "report-time",
     .section = OptionSection::report,
     .help = "Show each test's duration",
     .flag = &ParseState::report_time},
    {.long_name = "report",
     .value_name = "FORMAT=PATH",
     .section = OptionSection::report,
     .help = "Also write a json or junit report to PATH, whatever --format is; repeatable",
     .repeatable = true,
     .apply = [](ParseState& s, const OptionSpec&, std::string_view value, std::string_view source) -> Reason {
       auto report = parse_report_file(value);
       if (!report) return fmt::format("{} must be {}, got {}", source, report_file_forms(), debug_form(value));
       warn_if_option_name(s, source, report->path);
       s.report_files.push_back(std::move(*report));
       return {};
     }},
    {.long_name = "logfile",
     .value_name = "PATH",
     .section = OptionSection::report,
     .help = R"(Also write a line per test to PATH ("ok NAME", "failed NAME", "ignored NAME"))",
     .apply = [](ParseState& s, const OptionSpec&, std::string_view value, std::string_view source) -> Reason {
       if (value.empty()) return fmt::format("{} needs a PATH, got an empty one", source);
       warn_if_option_name(s, source, value);
       s.logfile = std::string(value);
       return {};
     }},
    // libtest options that tools pass; most have no meaning here.
    {.short_name = 'Z',
     .value_name = "unstable-options",
     .section = OptionSection::compatibility,
     .help = "(no effect)",
     .choices = UNSTABLE_NAMES,
     .repeatable = true},
    {.long_name = "test",
     .section = OptionSection::compatibility,
     .help = "Run the tests (the default)",
     .flag = &ParseState::test},
    {.long_name = "bench",
     .section = OptionSection::compatibility,
     .help = "Run only benchmarks; report the tests ignored unless --test is also given",
     .flag = &ParseState::bench},
    {.long_name = "ensure-time", .section = OptionSection::compatibility, .help = "(no effect)"},
    {.long_name = "force-run-in-process", .section = OptionSection::compatibility, .help = "(no effect)"},
    // Help wins over everything else: the parser reads on after an error.
    {.long_name = "help",
     .short_name = 'h',
     .section = OptionSection::other,
     .help = "Show this text",
     .flag = &ParseState::help},
});

// The option whose long name or alias is `name`, whole: an empty name
// ("--=x") is none, although most options have an empty alias.
const OptionSpec* find_long(std::string_view name) {
  if (name.empty()) return nullptr;
  for (const OptionSpec& option : OPTION_TABLE) {
    if (option.long_name == name || option.alias == name) return &option;
  }
  return nullptr;
}

const OptionSpec* find_short(char name) {
  for (const OptionSpec& option : OPTION_TABLE) {
    if (option.short_name == name) return &option;
  }
  return nullptr;
}

// The name the user gave, for messages: "--format" or "-Z".
std::string spelled(const OptionSpec& option) {
  return option.long_name.empty() ? fmt::format("-{}", option.short_name) : fmt::format("--{}", option.long_name);
}

std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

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
    const auto index = static_cast<std::size_t>(&option - OPTION_TABLE.data());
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
    for (const OptionSpec& option : OPTION_TABLE) {
      const auto index = static_cast<std::size_t>(&option - OPTION_TABLE.data());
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
  std::array<bool, OPTION_TABLE.size()> given_{};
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

std::string option_description(const OptionSpec& option) {
  std::string text(option.help);
  const bool choices_are_the_value = option.choices.size() == 1 && option.choices.front() == option.value_name;
  if (!option.choices.empty() && !choices_are_the_value) text += fmt::format(": {}", or_list(option.choices));
  if (!option.variable.empty()) {
    text += fmt::format(" (default: {}, else {})", option.variable, option.default_text);
  } else if (!option.default_text.empty()) {
    text += fmt::format(" (default: {})", option.default_text);
  }
  if (!option.alias.empty()) text += fmt::format(" (also --{})", option.alias);
  return text;
}

constexpr std::array<std::pair<OptionSection, std::string_view>, 5> SECTION_TITLES = {{
    {OptionSection::selection, "Selection:"},
    {OptionSection::running, "Running:"},
    {OptionSection::report, "Report:"},
    {OptionSection::compatibility, "Accepted for tools that drive libtest-style programs:"},
    {OptionSection::other, ""},
}};

}  // namespace

std::optional<std::string> set_flag(ParseState& state, const OptionSpec& option, std::string_view /*value*/,
                                    std::string_view /*source*/) {
  if (option.flag != nullptr) state.*option.flag = true;
  return {};
}

std::span<const OptionSpec> option_table() { return OPTION_TABLE; }

std::string option_synopsis(const OptionSpec& option) {
  std::string text;
  if (option.short_name != '\0') text = fmt::format("-{}", option.short_name);
  if (!option.long_name.empty()) text += fmt::format("{}--{}", text.empty() ? "" : ", ", option.long_name);
  if (!option.value_name.empty()) text += fmt::format(" {}", option.value_name);
  return text;
}

std::optional<std::string_view> nearest_option(std::string_view typed) {
  if (!typed.starts_with("--") || typed.size() < 3) return std::nullopt;
  const std::string_view name = typed.substr(2);
  // The beginning of a name counts for more than a near miss: "--exclude"
  // means --exclude-should-panic, thirteen edits away, where edits alone
  // would give up.
  const bool some_start_so = std::any_of(OPTION_TABLE.begin(), OPTION_TABLE.end(), [&](const OptionSpec& option) {
    return !option.long_name.empty() && option.long_name.starts_with(name);
  });
  const OptionSpec* nearest = nullptr;
  std::size_t nearest_distance = some_start_so ? name.size() + 100 : 3;  // beyond 2 edits it is no typo
  bool tie = false;
  for (const OptionSpec& option : OPTION_TABLE) {
    if (option.long_name.empty() || (some_start_so && !option.long_name.starts_with(name))) continue;
    const std::size_t distance = edit_distance(name, option.long_name);
    if (distance < nearest_distance) {
      nearest = &option;
      nearest_distance = distance;
      tie = false;
    } else if (distance == nearest_distance) {
      tie = true;
    }
  }
  // Two names as near ("--test-t": --test-threads, --test-timeout): any
  // guess would be a coin toss.
  if (nearest == nullptr || tie) return std::nullopt;
  return nearest->long_name;
}

std::string program_base_name(int argc, const char* const* argv) {
  if (argc < 1 || argv[0] == nullptr) return "tests";
  const std::string_view path = argv[0];
  const std::string_view base = path.substr(path.rfind('/') + 1);
  return base.empty() ? "tests" : std::string(base);
}

std::optional<std::size_t> parse_whole_number(std::string_view text) {
  std::size_t value = 0;
  const char* const end = text.data() + text.size();
  // from_chars alone would accept a leading '-' for no type and stop early on
  // "4x"; insisting on the whole text keeps "4x" and "" out.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<std::size_t> parse_positive_count(std::string_view text) {
  const auto value = parse_whole_number(text);
  if (!value || *value == 0) return std::nullopt;
  return value;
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

std::string usage_line(std::string_view program) { return fmt::format("Usage: {} [OPTIONS] [FILTER...]", program); }

std::string usage_text(std::string_view program) {
  std::string text = usage_line(program);
  text += "\n\nRuns the tests of this program and reports their outcomes.\n";
  for (const auto& [section, title] : SECTION_TITLES) {
    text += '\n';
    if (!title.empty()) {
      text += title;
      text += '\n';
    }
    if (section == OptionSection::selection) {
      text::append_help_entry(text, "FILTER...", "Run the tests whose names contain any FILTER (default: every test)");
    }
    for (const OptionSpec& option : OPTION_TABLE) {
      if (option.section == section) text::append_help_entry(text, option_synopsis(option), option_description(option));
    }
  }
  text += "\nEnvironment:\n";
  for (const OptionSpec& option : OPTION_TABLE) {
    if (!option.variable.empty()) {
      text::append_help_entry(
          text, option.variable,
          fmt::format("The {} of --{}, when the option is not given", option.value_name, option.long_name));
    }
  }
  text::append_help_entry(text, "TEST_TOTAL_SHARDS, TEST_SHARD_INDEX",
                          "Run one shard, as --shard-count and --shard-index do (also GTEST_TOTAL_SHARDS and "
                          "GTEST_SHARD_INDEX); TEST_SHARD_STATUS_FILE and GTEST_SHARD_STATUS_FILE are created to "
                          "say so");
  text::append_help_entry(text, "XML_OUTPUT_FILE", "Write the JUnit report there too");
  text::append_help_entry(text, "TESTBRIDGE_TEST_ONLY", "A FILTER, when the command line gives none");
  text::append_help_entry(text, "TEST_PREMATURE_EXIT_FILE",
                          "Created at the start and removed at the end of a run that was not killed");
  text::append_help_entry(
      text, "NO_COLOR, CLICOLOR_FORCE, TERM",
      "Under --color auto the report is coloured when standard output is a terminal, unless NO_COLOR "
      "is set or TERM is dumb; CLICOLOR_FORCE colours it even when it is not");
  text += R"(
Exit status:
  0    no selected test failed (also for --list and --help)
  101  a test failed, or the command line, an environment variable or a
       report could not be used
  On SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
  SIGPROF or SIGXCPU the run stops, closes its reports and ends by the same
  signal; a second signal ends it at once.
)";
  return text;
}

}  // namespace harness::internal
