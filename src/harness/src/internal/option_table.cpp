// The table of options. Every option mirrors libtest's, so that people and
// tools (ctest discovery, IDEs) drive this harness as they would a
// libtest-style runner.
#include "internal/option_table.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "harness/debug_form.hpp"
#include "internal/color_choice.hpp"
#include "internal/number_parsing.hpp"
#include "internal/report_format.hpp"

namespace harness::internal {

namespace {

// The longest time limit accepted, so that a deadline never overflows the
// clock: a year.
constexpr std::chrono::seconds MAX_TIME_LIMIT{365LL * 24 * 60 * 60};

// The names of a table of named values (REPORT_FORMATS, COLOR_CHOICES), in
// its order: the choices an option accepts.
template <typename Named, std::size_t N>
constexpr std::array<std::string_view, N> names_of(const std::array<Named, N>& table) {
  // Evaluated at compile time for the constants below. The views share the characters of the
  // table's own names; no text is copied.
  std::array<std::string_view, N> names{};
  std::transform(table.begin(), table.end(), names.begin(), [](const Named& entry) { return entry.name; });
  return names;
}

// The entry named `name`, or null.
template <typename Named, std::size_t N>
const Named* entry_named(const std::array<Named, N>& table, std::string_view name) {
  // The result points into `table`. A caller must test it for null unless the name is already
  // known to be in the table.
  const auto* entry = std::find_if(table.begin(), table.end(), [name](const Named& e) { return e.name == name; });
  return entry != table.end() ? entry : nullptr;
}

// Derived from the tables, so that what an option accepts, what its help lists and what its error
// message offers cannot drift apart.
constexpr auto FORMAT_NAMES = names_of(REPORT_FORMATS);
constexpr auto COLOR_NAMES = names_of(COLOR_CHOICES);
// With this as its choices, -Z refuses every other value, although the accepted one has no effect.
constexpr std::array<std::string_view, 1> UNSTABLE_NAMES = {"unstable-options"};

// Accepts 1 to 31536000 (365 * 24 * 60 * 60). "0", "31536001" and "5s" all give nothing.
std::optional<std::chrono::seconds> parse_time_limit(std::string_view text) {
  const auto count = parse_positive_count(text);
  // The limit is tested while the count is still unsigned: a huge number could turn negative in
  // the cast to the signed seconds below and pass for a small one.
  if (!count || *count > static_cast<std::size_t>(MAX_TIME_LIMIT.count())) return std::nullopt;
  return std::chrono::seconds(static_cast<std::chrono::seconds::rep>(*count));
}

// FORMAT=PATH, FORMAT being one that a file may take and PATH not empty.
std::optional<ReportFile> parse_report_file(std::string_view text) {
  // The first "=" splits the text, so the path may hold more of them: "junit=a=b.xml" names the
  // file "a=b.xml". "json=" is refused, since nothing follows the sign.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals + 1 == text.size()) return std::nullopt;
  const NamedReportFormat* format = entry_named(REPORT_FORMATS, text.substr(0, equals));
  // Being a format that --format knows is not enough; its entry must also be marked as one that a
  // file may take.
  if (format == nullptr || !format->file) return std::nullopt;
  return ReportFile{.format = format->format, .path = std::string(text.substr(equals + 1))};
}

// "json=PATH or junit=PATH": what --report accepts.
std::string report_file_forms() {
  // Uses the same `file` mark that parse_report_file checks, so the message offers just the
  // formats that it accepts.
  std::vector<std::string> forms;
  for (const NamedReportFormat& format : REPORT_FORMATS) {
    if (format.file) forms.push_back(fmt::format("{}=PATH", format.name));
  }
  // The views point into `forms`, which must stay alive and unchanged until or_list has built its
  // own string.
  const std::vector<std::string_view> words(forms.begin(), forms.end());
  return or_list(words);
}

using Reason = std::optional<std::string>;

// A file named like an option ("--logfile --list" writes the log to a file
// named "--list") is most likely a forgotten path: worth a warning, though
// such a file name is allowed.
void warn_if_option_name(ParseState& s, std::string_view option, std::string_view path) {
  // The whole text after the dashes must be a known name: "--list" warns, while "--format=json"
  // does not.
  const bool long_name = path.starts_with("--") && path.size() > 2 && find_long(path.substr(2)) != nullptr;
  // Only a single short option counts, so "-q" warns but the group "-qh" does not.
  const bool short_name = path.size() == 2 && path[0] == '-' && find_short(path[1]) != nullptr;
  if (!long_name && !short_name) return;
  s.warnings.push_back(fmt::format(
      "{} writes to a file named {}, which is also an option of this program; if a path was forgotten after {}, "
      "give it and run again",
      option, debug_form(path), option));
}

// The table. A plain flag names the bool it sets and a count the number it
// sets; any other option's apply records its value. The checks that span
// several options (--ignored with --include-ignored, -q against --format)
// are the parser's last step.
constexpr auto OPTION_TABLE = std::to_array<OptionSpec>({
    flag(&ParseState::exact, "exact", OptionSection::selection, "FILTER and --skip must equal the whole name"),
    {.long_name = "skip",
     .value_name = "FILTER",
     .section = OptionSection::selection,
     .help = "Leave out the tests whose names contain FILTER; give it once per FILTER",
     .repeatable = true,
     .apply = [](ParseState& s, const OptionSpec&, std::string_view value, std::string_view) -> Reason {
       // Repeated uses add up: "--skip a --skip b" keeps both filters. Nothing is refused here, so
       // the source's name is not needed.
       s.skips.emplace_back(value);
       return {};
     }},
    flag(&ParseState::ignored_only, "ignored", OptionSection::selection, "Run only the tests marked ignored"),
    flag(&ParseState::include_ignored, "include-ignored", OptionSection::selection,
         "Run the tests marked ignored as well"),
    flag(&ParseState::exclude_should_panic, "exclude-should-panic", OptionSection::compatibility,
         "(no effect: no test here expects to fail; kept for command-line compatibility)"),
    flag(&ParseState::list, "list", OptionSection::selection, "List the selected tests instead of running them"),
    {.long_name = "test-threads",
     .value_name = "N",
     .section = OptionSection::running,
     .help = "Run at most N tests at once",
     .default_text = "the number of processors",
     .variable = "QOR_TEST_THREADS",
     .count = &ParseState::test_threads,
     .apply = set_positive_count},
    {.long_name = "test-timeout",
     .value_name = "SECS",
     .section = OptionSection::running,
     .help = "Fail a test that runs longer than SECS seconds",
     .default_text = "no limit",
     .variable = "QOR_TEST_TIMEOUT",
     .apply = [](ParseState& s, const OptionSpec&, std::string_view value, std::string_view source) -> Reason {
       // Assigned before the check, so a refused value leaves no limit set. `source` is the option
       // or QOR_TEST_TIMEOUT, whichever supplied the value, and the message blames that one.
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
     .count = &ParseState::shard_index,
     .apply = set_whole_number},
    {.long_name = "shard-count",
     .value_name = "N",
     .section = OptionSection::selection,
     .help = "Split the selected tests into N shards, of which --shard-index names the one to run",
     .default_text = "1",
     .count = &ParseState::shard_count,
     .apply = set_positive_count},
    flag(&ParseState::shuffle, "shuffle", OptionSection::running, "Start the tests in a random order"),
    {.long_name = "shuffle-seed",
     .value_name = "N",
     .section = OptionSection::running,
     .help = "Shuffle with seed N, to repeat an order",
     .apply = [](ParseState& s, const OptionSpec&, std::string_view value, std::string_view source) -> Reason {
       // Parsed as 64 bits whatever the width of std::size_t, and 0 is a valid seed. A refused
       // text returns before either field below is touched.
       const auto seed = parse_decimal<std::uint64_t>(value);
       if (!seed) return fmt::format("{} must be an unsigned integer, got {}", source, debug_form(value));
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
       // The value is one of the choices: the parser has checked it.
       s.format = entry_named(REPORT_FORMATS, value)->format;
       // Lets finish() tell "--format pretty" from no --format at all, although both leave the
       // same format; without it, -q would override the explicit choice.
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
       // Never null here: the parser's take() refuses a value outside the choices before it calls
       // apply. read_variables() makes no such check, so an option like this one must not be given
       // a variable without a null test here.
       s.color = entry_named(COLOR_CHOICES, value)->choice;
       return {};
     }},
    flag(&ParseState::show_output, "show-output", OptionSection::report, "Show the output of passed tests too"),
    flag(&ParseState::report_time, "report-time", OptionSection::report, "Show each test's duration"),
    {.long_name = "report",
     .value_name = "FORMAT=PATH",
     .section = OptionSection::report,
     .help = "Also write a json or junit report to PATH, whatever --format is; repeatable",
     .repeatable = true,
     .apply = [](ParseState& s, const OptionSpec&, std::string_view value, std::string_view source) -> Reason {
       auto report = parse_report_file(value);
       if (!report) return fmt::format("{} must be {}, got {}", source, report_file_forms(), debug_form(value));
       // Must come before the push_back, which moves the path out of `report`.
       warn_if_option_name(s, source, report->path);
       s.report_files.push_back(std::move(*report));
       return {};
     }},
    {.long_name = "logfile",
     .value_name = "PATH",
     .section = OptionSection::report,
     .help = R"(Also write a line per test to PATH ("ok NAME", "failed NAME", "ignored NAME"))",
     .apply = [](ParseState& s, const OptionSpec&, std::string_view value, std::string_view source) -> Reason {
       // "--logfile=" arrives here with an empty value, because the parser counts the text after
       // "=" as given even when there is none.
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
    flag(&ParseState::test, "test", OptionSection::compatibility, "Run the tests (the default)"),
    flag(&ParseState::bench, "bench", OptionSection::compatibility,
         "Run only benchmarks; report the tests ignored unless --test is also given"),
    {.long_name = "ensure-time", .section = OptionSection::compatibility, .help = "(no effect)"},
    {.long_name = "force-run-in-process", .section = OptionSection::compatibility, .help = "(no effect)"},
    // Help wins over everything else: the parser reads on after an error.
    {.long_name = "help",
     .short_name = 'h',
     .section = OptionSection::other,
     .help = "Show this text",
     .flag = &ParseState::help},
});

}  // namespace

// Only ever sets the bool, so repeating a flag changes nothing. An option that names no bool is
// accepted without effect.
std::optional<std::string> set_flag(ParseState& state, const OptionSpec& option, std::string_view /*value*/,
                                    std::string_view /*source*/) {
  if (option.flag != nullptr) state.*option.flag = true;
  return {};
}

// For entries that set `count`: the member pointer is followed without a null test. The parsed
// result is stored even when it is empty, so a refused "0" or "4x" leaves the number unset, and a
// refused QOR_TEST_THREADS leaves none for thread_count() to use.
std::optional<std::string> set_positive_count(ParseState& state, const OptionSpec& option, std::string_view value,
                                              std::string_view source) {
  auto& count = state.*option.count;
  count = parse_positive_count(value);
  if (count) return {};
  return fmt::format("{} must be a positive integer, got {}", source, debug_form(value));
}

// Differs from set_positive_count in accepting 0, which is the first shard's index. Whether the
// index is below the shard count is left to finish(), because --shard-count may come later on the
// command line.
std::optional<std::string> set_whole_number(ParseState& state, const OptionSpec& option, std::string_view value,
                                            std::string_view source) {
  auto& count = state.*option.count;
  count = parse_whole_number(value);
  if (count) return {};
  return fmt::format("{} must be a whole number, got {}", source, debug_form(value));
}

// The parser numbers an option by its distance from the start of this span, so find_long and
// find_short must return pointers into the same array, never to a copy.
std::span<const OptionSpec> option_table() { return OPTION_TABLE; }

const OptionSpec* find_long(std::string_view name) {
  // An entry without a long name or an alias holds an empty text there, so an empty name would
  // match it.
  if (name.empty()) return nullptr;
  for (const OptionSpec& option : OPTION_TABLE) {
    // Names must match in full; a shortened "--form" is not taken for "--format".
    if (option.long_name == name || option.alias == name) return &option;
  }
  return nullptr;
}

// `name` must not be '\0', which marks an entry without a short name and would match the first of
// those. Characters taken from inside a C string, as the callers' are, meet this.
const OptionSpec* find_short(char name) {
  for (const OptionSpec& option : OPTION_TABLE) {
    if (option.short_name == name) return &option;
  }
  return nullptr;
}

// The name used in messages: the long one where there is one, so "--quiet" rather than "-q", but
// "-Z".
std::string spelled(const OptionSpec& option) {
  return option.long_name.empty() ? fmt::format("-{}", option.short_name) : fmt::format("--{}", option.long_name);
}

// Gives "-q, --quiet", "--color WHEN" or "-Z unstable-options", depending on which parts the entry
// has. The comma appears only when a short name stands before the long one.
std::string option_synopsis(const OptionSpec& option) {
  std::string text;
  if (option.short_name != '\0') text = fmt::format("-{}", option.short_name);
  if (!option.long_name.empty()) text += fmt::format("{}--{}", text.empty() ? "" : ", ", option.long_name);
  if (!option.value_name.empty()) text += fmt::format(" {}", option.value_name);
  return text;
}

std::string or_list(std::span<const std::string_view> words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The separator goes before each word but the first. For three words, i = 1 adds ", " and i =
    // 2, the last, adds " or ", giving "auto, always or never"; two words get only " or ", and a
    // single word stands alone.
    if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
    text += words[i];
  }
  return text;
}

}  // namespace harness::internal
