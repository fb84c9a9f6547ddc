// The command line: what each option sets, what is refused, and where the
// thread count and the time limit come from.
#include "internal/command_line.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "internal/option_table.hpp"
#include "run_captured.hpp"
#include "test_only/by_label.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

using namespace harness::internal;

using Variables = std::map<std::string, std::string>;

// The command line `args` under the environment `variables` (none unless
// given: the tests' own environment plays no part).
CommandLine parse(std::vector<std::string> args, const Variables& variables = {}) {
  // The argument strings live only as long as this object, while callers read the result after it
  // is gone. What the parser returns must therefore not point into argv.
  const harness_test::Argv argv(std::move(args));
  // Takes the place of getenv and keeps its contract: null for a variable that is not set,
  // otherwise a pointer to its text. The pointer leads into the caller's map, which outlives the
  // call.
  return parse_command_line(argv.argc(), argv.argv(), [&](const char* name) -> const char* {
    const auto found = variables.find(name);
    // A variable set to "" yields a pointer to an empty string, not null, so a test can tell an
    // empty variable from a missing one.
    return found == variables.end() ? nullptr : found->second.c_str();
  });
}

// For tests that choose argv[0] themselves; parse() leaves it to Argv, and the usage lines then
// name the program demo. No variable is set here.
CommandLine parse_argv(int argc, const char* const* argv) {
  return parse_command_line(argc, argv, [](const char*) -> const char* { return nullptr; });
}

// Each case brings its own predicate, so it checks just the options it is about. A failure says
// only that the predicate was false; the label tells which case it was.
struct AcceptedCase {
  const char* label;
  std::vector<std::string> args;
  std::function<bool(const Options&)> holds;
};

class AcceptedCommandLineTest : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedCommandLineTest, SetsTheOptions) {
  const CommandLine parsed = parse(GetParam().args);
  const auto* options = std::get_if<Options>(&parsed);
  // The streamed text is evaluated only when the assertion fails, so std::get is not asked for an
  // error while the options are there. Being fatal, the assertion also keeps the next line from
  // dereferencing null.
  ASSERT_NE(options, nullptr) << std::get<CommandLineError>(parsed).message;
  EXPECT_TRUE(GetParam().holds(*options));
}

// Options are given both as two arguments and joined with "=", since both spellings must lead to
// the same result. The numeric cases sit on the edges: the seed 18446744073709551615 is the
// largest 64-bit unsigned value, and 31536000 is the longest time limit accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedCommandLineTest,
    testing::Values(
        AcceptedCase{"defaults",
                     {},
                     [](const Options& o) {
                       // The thread count is left unset and not filled with a number, which lets
                       // thread_count() choose the default later.
                       return o.filters.empty() && !o.exact && !o.list && !o.test_threads &&
                              o.format == ReportFormat::pretty && o.color == ColorChoice::automatic &&
                              o.run_ignored == RunIgnored::no && !o.shuffle;
                     }},
        AcceptedCase{"filters_and_exact",
                     {"a", "--exact", "b"},
                     [](const Options& o) {
                       // A filter may stand on either side of an option, and the filters keep the
                       // order in which they were given.
                       return o.filters == std::vector<std::string>{"a", "b"} && o.exact;
                     }},
        // Each --skip takes one value; what follows is a filter again.
        AcceptedCase{
            "skip_repeated",
            {"--skip", "x", "f", "--skip=y"},
            [](const Options& o) {
              // The first --skip takes "x" and no more, so "f" becomes a filter; the joined
              // spelling then adds "y" behind "x".
              return o.skips == std::vector<std::string>{"x", "y"} && o.filters == std::vector<std::string>{"f"};
            }},
        AcceptedCase{
            "threads_both_spellings", {"--test-threads=3"}, [](const Options& o) { return o.test_threads == 3u; }},
        AcceptedCase{"quiet_is_terse", {"-q"}, [](const Options& o) { return o.format == ReportFormat::terse; }},
        AcceptedCase{"format_wins_over_quiet",
                     {"-q", "--format", "json"},
                     [](const Options& o) { return o.format == ReportFormat::json; }},
        AcceptedCase{"junit", {"--format", "junit"}, [](const Options& o) { return o.format == ReportFormat::junit; }},
        AcceptedCase{
            "color_never", {"--color", "never"}, [](const Options& o) { return o.color == ColorChoice::never; }},
        AcceptedCase{"ignored_only", {"--ignored"}, [](const Options& o) { return o.run_ignored == RunIgnored::only; }},
        AcceptedCase{"include_ignored",
                     {"--include-ignored"},
                     [](const Options& o) { return o.run_ignored == RunIgnored::include; }},
        AcceptedCase{"seed_implies_shuffle",
                     {"--shuffle-seed", "18446744073709551615"},
                     [](const Options& o) { return o.shuffle && o.shuffle_seed == 18446744073709551615u; }},
        AcceptedCase{"capture_and_report_flags",
                     {"--nocapture", "--show-output", "--report-time", "--list"},
                     [](const Options& o) { return o.nocapture && o.show_output && o.report_time && o.list; }},
        AcceptedCase{"time_limit",
                     {"--test-timeout", "30"},
                     [](const Options& o) { return o.test_timeout == std::chrono::seconds(30); }},
        AcceptedCase{"largest_time_limit",
                     {"--test-timeout", "31536000"},
                     [](const Options& o) { return o.test_timeout == std::chrono::seconds(31536000); }},
        AcceptedCase{"no_time_limit_by_default", {}, [](const Options& o) { return !o.test_timeout; }},
        AcceptedCase{"report_files",
                     {"--report", "junit=out/r.xml", "--report=json=a=b.json"},
                     [](const Options& o) {
                       // Only the first "=" after the option's own separates format from path. In
                       // --report=json=a=b.json the name ends at the first "=", the format json at
                       // the second, and the rest, a=b.json, is the path.
                       return o.report_files.size() == 2 && o.report_files[0].format == ReportFormat::junit &&
                              o.report_files[0].path == "out/r.xml" && o.report_files[1].format == ReportFormat::json &&
                              o.report_files[1].path == "a=b.json";
                     }},
        AcceptedCase{"logfile", {"--logfile", "run.log"}, [](const Options& o) { return o.logfile == "run.log"; }},
        // What IDEs and JSON-to-JUnit converters pass to libtest programs.
        AcceptedCase{"unstable_options_then_json",
                     {"-Z", "unstable-options", "--format", "json", "--ensure-time", "--force-run-in-process"},
                     [](const Options& o) { return o.format == ReportFormat::json && o.run_tests; }},
        AcceptedCase{"unstable_options_joined", {"-Zunstable-options"}, [](const Options&) { return true; }},
        AcceptedCase{"bench_alone_ignores_tests", {"--bench"}, [](const Options& o) { return !o.run_tests; }},
        AcceptedCase{"bench_and_test", {"--bench", "--test"}, [](const Options& o) { return o.run_tests; }},
        AcceptedCase{"exclude_should_panic",
                     {"--exclude-should-panic"},
                     [](const Options& o) { return o.exclude_should_panic; }},
        // After "--" everything is a filter, dashes or not.
        AcceptedCase{"double_dash_ends_options",
                     {"a", "--", "--list", "-q"},
                     [](const Options& o) {
                       // The "--" itself is dropped and does not become a filter, and the -q
                       // behind it leaves the format at pretty.
                       return o.filters == std::vector<std::string>{"a", "--list", "-q"} && !o.list &&
                              o.format == ReportFormat::pretty;
                     }},
        // A value is the next argument, whatever it looks like.
        AcceptedCase{"value_that_looks_like_an_option",
                     {"--skip", "--list", "--logfile", "-q"},
                     [](const Options& o) {
                       // Both options that were swallowed as values must have no effect of their
                       // own: --list does not list, and -q does not make the report terse.
                       return o.skips == std::vector<std::string>{"--list"} && !o.list && o.logfile == "-q" &&
                              o.format == ReportFormat::pretty;
                     }},
        AcceptedCase{"lone_dash_is_a_filter",
                     {"-"},
                     [](const Options& o) { return o.filters == std::vector<std::string>{"-"}; }},
        AcceptedCase{"empty_argument_is_a_filter",
                     {""},
                     [](const Options& o) { return o.filters == std::vector<std::string>{""}; }},
        AcceptedCase{"short_flags_grouped_with_a_joined_value",
                     {"-qZunstable-options"},
                     [](const Options& o) { return o.format == ReportFormat::terse; }},
        AcceptedCase{"unstable_options_repeated",
                     {"-Z", "unstable-options", "-Zunstable-options"},
                     [](const Options&) { return true; }},
        AcceptedCase{"no_capture_spelling", {"--no-capture"}, [](const Options& o) { return o.nocapture; }},
        AcceptedCase{"flags_repeated", {"--list", "--list"}, [](const Options& o) { return o.list; }},
        AcceptedCase{"equals_value_may_hold_equals",
                     {"--logfile=a=b", "--test-timeout=7"},
                     [](const Options& o) { return o.logfile == "a=b" && o.test_timeout == std::chrono::seconds(7); }},
        AcceptedCase{"shuffle_seed_zero", {"--shuffle-seed=0"}, [](const Options& o) { return o.shuffle_seed == 0u; }},
        // A report path that is one of the option names is most likely a
        // forgotten path: taken, with a warning that names it.
        AcceptedCase{"logfile_named_like_an_option",
                     {"--logfile", "--list"},
                     [](const Options& o) {
                       // The name is used as the path and the option it spells stays off. Only the
                       // start of the warning is compared, so its ending may be reworded without
                       // touching this case.
                       return o.logfile == "--list" && !o.list && o.warnings.size() == 1 &&
                              o.warnings[0].starts_with(
                                  "--logfile writes to a file named \"--list\", which is also an "
                                  "option of this program");
                     }},
        AcceptedCase{"report_and_logfile_named_like_options",
                     {"--report", "junit=--no-capture", "--logfile=-q"},
                     [](const Options& o) {
                       // Each suspicious path gets a warning of its own, the one for --report
                       // first. The path is checked after its format has been split off, so
                       // junit=--no-capture is recognised, and the alias --no-capture counts as an
                       // option name like any other.
                       return o.report_files.size() == 1 && o.warnings.size() == 2 &&
                              o.warnings[0].starts_with("--report writes to a file named \"--no-capture\"") &&
                              o.warnings[1].starts_with("--logfile writes to a file named \"-q\"");
                     }},
        AcceptedCase{"paths_near_option_names_are_not_warned_about",
                     {"--logfile", "--lists", "--report", "json=list", "--report", "junit=--", "--report=json=-x"},
                     [](const Options& o) { return o.report_files.size() == 3 && o.warnings.empty(); }}),
    unit_test::ByLabel());

// Overlapping matches count too, because the search goes on one character after the last match:
// "aa" is found twice in "aaa". The tests use it to tell a line that appears once from one that is
// repeated.
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // Starting again at the match itself would find it for ever; the step of one is what ends the
  // loop.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Names a fragment and not the whole message, so a case pins the reason for the refusal and leaves
// the remaining wording free.
struct RefusedCase {
  const char* label;
  std::vector<std::string> args;
  const char* says;  // part of the message's first line
};

class RefusedCommandLineTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLineTest, IsAnErrorThatSaysWhyThenTheUsageLine) {
  const CommandLine parsed = parse(GetParam().args);
  const auto* error = std::get_if<CommandLineError>(&parsed);
  // Also fails when the command line was taken as a request for help, since get_if gives null for
  // every alternative but the error.
  ASSERT_NE(error, nullptr);
  const std::string& message = error->message;
  // With no line end in the message, find gives npos and substr returns the whole text, so the
  // checks below still have something to work on.
  const std::string first_line = message.substr(0, message.find('\n'));
  EXPECT_TRUE(first_line.starts_with("error: ")) << message;
  // The reason is looked for in the first line alone. Searched in the whole message, a phrase that
  // happened to be part of the closing lines could satisfy a case.
  EXPECT_NE(first_line.find(GetParam().says), std::string::npos) << message;
  // The line end in front makes the usage a line of its own below the error, and the one behind it
  // requires that something follows.
  EXPECT_NE(message.find("\nUsage: demo [OPTIONS] [FILTER...]\n"), std::string::npos) << message;
}

// Limits are tried one step outside the accepted range: 31536001 seconds is one above the maximum,
// and shard index 3 of 3 is the first that is too large, as indices start at 0. Without
// --shard-count the count is 1, which leaves 0 as the sole index. An argument such as
// --test-threads= has a value, the empty one, and is told apart from --test-threads with nothing
// behind it. In the group -qx only the letter at fault is named.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCommandLineTest,
    testing::Values(
        RefusedCase{"unknown_option", {"--no-such-option"}, "unknown option --no-such-option"},
        RefusedCase{"unknown_short_option", {"-x"}, "unknown option -x"},
        RefusedCase{"unknown_short_option_in_a_group", {"-qx"}, "unknown option -x"},
        RefusedCase{"three_dashes", {"---list"}, "unknown option ---list"},
        RefusedCase{"zero_threads", {"--test-threads", "0"}, "--test-threads must be a positive integer"},
        RefusedCase{"negative_threads", {"--test-threads", "-2"}, R"(got "-2")"},
        RefusedCase{"threads_in_words", {"--test-threads", "two"}, R"(got "two")"},
        RefusedCase{"threads_trailing_text", {"--test-threads", "4x"}, R"(got "4x")"},
        RefusedCase{"threads_empty", {"--test-threads="}, R"(got "")"},
        RefusedCase{"threads_without_value", {"--test-threads"}, "--test-threads needs a value"},
        RefusedCase{"unknown_format", {"--format", "xml"}, "--format must be pretty, terse, json or junit"},
        RefusedCase{"unknown_color", {"--color", "sometimes"}, "--color must be auto, always or never"},
        RefusedCase{
            "ignored_and_include_ignored", {"--ignored", "--include-ignored"}, "--ignored and --include-ignored"},
        RefusedCase{"negative_seed", {"--shuffle-seed", "-1"}, "--shuffle-seed must be an unsigned integer"},
        RefusedCase{"skip_without_value", {"--skip"}, "--skip needs a value: --skip FILTER"},
        RefusedCase{"zero_timeout", {"--test-timeout", "0"}, "--test-timeout must be a whole number"},
        RefusedCase{"fractional_timeout", {"--test-timeout", "1.5"}, R"(got "1.5")"},
        RefusedCase{"timeout_over_a_year", {"--test-timeout", "31536001"}, "from 1 to 31536000"},
        RefusedCase{"report_without_path", {"--report", "junit="}, "--report must be json=PATH or junit=PATH"},
        RefusedCase{"report_without_format", {"--report", "r.xml"}, R"(got "r.xml")"},
        RefusedCase{"report_in_pretty", {"--report", "pretty=r.txt"}, R"(got "pretty=r.txt")"},
        RefusedCase{"unknown_unstable_flag", {"-Z", "frobnicate"}, "-Z must be unstable-options"},
        RefusedCase{"flag_with_a_value", {"--exact=1"}, "--exact takes no value"},
        RefusedCase{"help_with_a_value", {"--help=1"}, "--help takes no value"},
        RefusedCase{"format_twice", {"--format", "json", "--format=json"}, "--format is given more than once"},
        RefusedCase{"threads_twice", {"--test-threads=1", "--test-threads=2"}, "given more than once"},
        RefusedCase{"logfile_twice", {"--logfile", "a", "--logfile", "b"}, "given more than once"},
        // The first error is the one reported.
        RefusedCase{"first_of_two_errors", {"--bogus", "--format", "xml"}, "--bogus"},
        // A name is matched whole: an empty one is no option's, although
        // most options have an empty alias.
        RefusedCase{"empty_option_name", {"--=x"}, "unknown option --=x"},
        RefusedCase{"empty_option_name_without_value", {"--="}, "unknown option --="},
        RefusedCase{"zero_shards", {"--shard-count", "0"}, "--shard-count must be a positive integer, got \"0\""},
        RefusedCase{"shard_index_in_words", {"--shard-index", "one"}, "--shard-index must be a whole number"},
        RefusedCase{"shard_index_not_below_count",
                    {"--shard-index", "3", "--shard-count", "3"},
                    "--shard-index must be below --shard-count (3), got 3"},
        RefusedCase{"shard_index_without_count", {"--shard-index=1"}, "--shard-index must be below --shard-count (1)"},
        RefusedCase{"logfile_empty", {"--logfile="}, "--logfile needs a PATH, got an empty one"},
        RefusedCase{"logfile_empty_argument", {"--logfile", ""}, "--logfile needs a PATH"}),
    unit_test::ByLabel());

// Whole messages, written out: what a user sees for a typo and for a bad
// value, usage line included.
struct MessageCase {
  // Unlike in RefusedCase, the message is the complete text, so a change to the usage line or the
  // closing hint has to be made in each case here.
  const char* label;
  std::vector<std::string> args;
  const char* message;
};

class ErrorMessageTest : public testing::TestWithParam<MessageCase> {};

TEST_P(ErrorMessageTest, IsExactly) {
  const CommandLine parsed = parse(GetParam().args);
  const auto* error = std::get_if<CommandLineError>(&parsed);
  ASSERT_NE(error, nullptr);
  // Exact comparison also fixes what stands at the end: the message closes without a line end.
  EXPECT_EQ(error->message, GetParam().message);
}

// A suggestion appears for a near miss, as --formt is one letter short of --format, and is left
// out for --frobnicate. An unknown option is named without its value, so --test-thread=2 is
// reported as --test-thread. Among the control characters, ESC and BEL become \x1B and \x07, while
// the lone byte 0x9b is not valid UTF-8 and is replaced by U+FFFD, the bytes EF BF BD.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorMessageTest,
    testing::Values(MessageCase{"mistyped_option",
                                {"--formt", "json"},
                                "error: unknown option --formt; did you mean `--format`?\n"
                                "Usage: demo [OPTIONS] [FILTER...]\n"
                                "Run with --help for the options."},
                    MessageCase{"mistyped_option_with_a_value",
                                {"--test-thread=2"},
                                "error: unknown option --test-thread; did you mean `--test-threads`?\n"
                                "Usage: demo [OPTIONS] [FILTER...]\n"
                                "Run with --help for the options."},
                    MessageCase{"far_from_every_option",
                                {"--frobnicate"},
                                "error: unknown option --frobnicate\n"
                                "Usage: demo [OPTIONS] [FILTER...]\n"
                                "Run with --help for the options."},
                    MessageCase{"bad_thread_count",
                                {"--test-threads", "two"},
                                "error: --test-threads must be a positive integer, got \"two\"\n"
                                "Usage: demo [OPTIONS] [FILTER...]\n"
                                "Run with --help for the options."},
                    // Outside text is shown as the console report shows it.
                    MessageCase{"unknown_option_with_escapes",
                                {"--\x1b]0;title\x07\x9b"},
                                "error: unknown option --\\x1B]0;title\\x07\xEF\xBF\xBD\n"
                                "Usage: demo [OPTIONS] [FILTER...]\n"
                                "Run with --help for the options."},
                    MessageCase{"unknown_short_option_escape",
                                {"-\x1b"},
                                "error: unknown option -\\x1B\n"
                                "Usage: demo [OPTIONS] [FILTER...]\n"
                                "Run with --help for the options."},
                    MessageCase{"bad_time_limit",
                                {"--test-timeout=5s"},
                                "error: --test-timeout must be a whole number of seconds from 1 to 31536000, got "
                                "\"5s\"\n"
                                "Usage: demo [OPTIONS] [FILTER...]\n"
                                "Run with --help for the options."}),
    unit_test::ByLabel());

// The usage text is returned as a copy because the parsed result ends with this function. If no
// help came back, the placeholder turns up in the caller's failure output and says so.
std::string help_text() {
  const CommandLine parsed = parse({"--help"});
  const auto* help = std::get_if<HelpRequest>(&parsed);
  return help != nullptr ? help->usage : std::string("(no help)");
}

TEST(UsageLineTest, IsTheSameInAnErrorAndInTheHelp) {
  const std::string help = help_text();
  // The usage line is the first line of the help but the second line of an error, hence the
  // different ways of cutting it out here and below.
  const std::string help_line = help.substr(0, help.find('\n'));
  EXPECT_EQ(help_line, "Usage: demo [OPTIONS] [FILTER...]");
  const CommandLine parsed = parse({"--bogus"});
  const auto* error = std::get_if<CommandLineError>(&parsed);
  ASSERT_NE(error, nullptr);
  // This is where the second line starts. Without any line end npos + 1 wraps round to 0, so the
  // text compared below would begin with "error: " and the test would fail, not read out of range.
  const std::size_t after_first = error->message.find('\n') + 1;
  // The second argument of substr is a length and not an end position, which is why the start is
  // subtracted.
  EXPECT_EQ(error->message.substr(after_first, error->message.find('\n', after_first) - after_first), help_line);
}

TEST(UsageLineTest, NamesTheProgramByTheLastPartOfItsPath) {
  // Builds argv by hand because the program's path is what is being tested, and parse() offers no
  // way to set it.
  const char* const argv[] = {"/opt/build/bin/primer_first_run", "--help"};
  const CommandLine parsed = parse_argv(2, argv);
  ASSERT_TRUE(std::holds_alternative<HelpRequest>(parsed));
  EXPECT_TRUE(std::get<HelpRequest>(parsed).usage.starts_with("Usage: primer_first_run [OPTIONS] [FILTER...]\n"));
  // An empty argument list has no argv[0] to read, so the name falls back to "tests" and the null
  // pointer must not be followed.
  EXPECT_EQ(program_base_name(0, nullptr), "tests");
  // The count is 1 although the array holds two entries: the name depends on the first one alone.
  EXPECT_EQ(program_base_name(1, argv), "primer_first_run");
}

TEST(UsageLineTest, ShowsTheProgramNameAsTheConsoleReportShowsText) {
  const char* const argv[] = {"/tmp/\x1b]0;pwned\x07run\xc2\x9b", "--bogus"};
  const CommandLine parsed = parse_argv(2, argv);
  ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed));
  EXPECT_NE(std::get<CommandLineError>(parsed).message.find("\nUsage: \\x1B]0;pwned\\x07run\\u{9B} [OPTIONS]"),
            std::string::npos)
      << std::get<CommandLineError>(parsed).message;
  // Reuses the same program path, so that the help and the error are shown to escape one and the
  // same name alike.
  const char* const help_argv[] = {argv[0], "--help"};
  const CommandLine help = parse_argv(2, help_argv);
  ASSERT_TRUE(std::holds_alternative<HelpRequest>(help));
  EXPECT_TRUE(std::get<HelpRequest>(help).usage.starts_with("Usage: \\x1B]0;pwned\\x07run\\u{9B} [OPTIONS]"));
}

// --help wins wherever it stands among the options, even after an error,
// but not as another option's value or after "--".
TEST(HelpTest, WinsAnywhereAmongTheOptions) {
  // The unknown option comes first, so the parser may not stop at its first error before it has
  // looked for a request for help.
  EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"--bogus", "-h"})));
  // The short form counts inside a group as well, here behind the -q.
  EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"-qh"})));
  // --skip takes the next argument as its value, so --help is a text to skip and the result is
  // ordinary options.
  EXPECT_TRUE(std::holds_alternative<Options>(parse({"--skip", "--help"})));
  // Behind "--" the same text is a filter, so the command line is accepted and no help is shown.
  EXPECT_TRUE(std::holds_alternative<Options>(parse({"--", "--help"})));
}

// From the table itself: no option can be added without its line in --help.
TEST(HelpTest, ShowsEveryOptionOfTheTableOnceWithItsDefaultAndVariable) {
  const std::string usage = help_text();
  for (const OptionSpec& option : option_table()) {
    // The line end and indent before the synopsis and the space after it make the match a whole
    // entry. Without that last space, --shuffle would also be found at the start of --shuffle-seed
    // and be counted twice.
    const std::string synopsis = "\n  " + option_synopsis(option) + " ";
    EXPECT_EQ(count_of(usage, synopsis), 1u) << synopsis << "\nin:\n" << usage;
    // Checks the table's row and not the help text: a row must carry an apply and a help text, or
    // it is incomplete even though its synopsis is printed.
    EXPECT_NE(option.apply, nullptr) << synopsis;
    EXPECT_FALSE(option.help.empty()) << synopsis;
    // Not every option has a variable. One that does must have it explained in an entry of its
    // own, at the start of a line and only once.
    if (!option.variable.empty()) {
      EXPECT_EQ(count_of(usage, "\n  " + std::string(option.variable) + " "), 1u);
    }
    // An alias has no entry of its own, so it is enough that the help mentions it somewhere with
    // its two dashes.
    if (!option.alias.empty()) {
      EXPECT_NE(usage.find("--" + std::string(option.alias)), std::string::npos);
    }
  }
}

TEST(HelpTest, ListsEveryOptionOnceWithDefaultsVariablesAndExitStatuses) {
  const CommandLine parsed = parse({"--help"});
  const auto* help = std::get_if<HelpRequest>(&parsed);
  ASSERT_NE(help, nullptr);
  const std::string& usage = help->usage;
  // Written out by hand and not taken from the table. The test above would still pass if an option
  // were renamed or dropped there, since help and table would change together; this list would
  // not. The blanks around each name keep "--test" from matching --test-threads and "--ignored"
  // from matching --include-ignored.
  for (const char* option : {"  --exact ",
                             "  --skip FILTER ",
                             "  --ignored ",
                             "  --include-ignored ",
                             "  --list ",
                             "  --shard-index I ",
                             "  --shard-count N ",
                             "  --test-threads N ",
                             "  --test-timeout SECS ",
                             "  --shuffle ",
                             "  --shuffle-seed N ",
                             "  --nocapture ",
                             "  --format FORMAT ",
                             "  --color WHEN ",
                             "  --show-output ",
                             "  --report-time ",
                             "  --report FORMAT=PATH ",
                             "  --logfile PATH ",
                             "  --exclude-should-panic ",
                             "  -Z unstable-options ",
                             "  --bench ",
                             "  --test ",
                             "  -q, --quiet "}) {
    EXPECT_EQ(count_of(usage, option), 1u) << option << "\nin:\n" << usage;
  }
  // Variables, defaults and exit statuses that the help must mention. The statuses 0 and 101 are
  // searched for with the line end and indent in front, so that the digits inside some other
  // number do not count.
  for (const char* part :
       {"QOR_TEST_THREADS", "QOR_TEST_TIMEOUT", "NO_COLOR", "CLICOLOR_FORCE", "(default: pretty)", "TEST_TOTAL_SHARDS",
        "XML_OUTPUT_FILE", "TESTBRIDGE_TEST_ONLY", "TEST_PREMATURE_EXIT_FILE", "no limit", "\n  0 ", "\n  101 ",
        "give it once per FILTER", "--exclude-should-panic     (no effect: no test here expects to fail; kept for\n"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part << "\nnot in:\n" << usage;
  }
  // Wording that the help must not contain. The search minds case and matches inside longer words
  // too, so new help text may not use TEXT as a value's name, for example.
  for (const char* leftover : {"Excludes", "REQUIRED", "TEXT", "[Option Group", "Leave out the tests that expect"}) {
    EXPECT_EQ(usage.find(leftover), std::string::npos) << leftover << "\nin:\n" << usage;
  }
}

TEST(HelpTest, FitsEightyColumns) {
  const std::string usage = help_text();
  std::size_t start = 0;
  // Walks from line end to line end, with start at the first character of the current line.
  for (std::size_t end = usage.find('\n'); end != std::string::npos; end = usage.find('\n', start)) {
    // The line end itself is not part of the length, so 79 characters are the most a line may
    // hold. Lengths are counted in bytes.
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
    // Steps over the line end; left at end, the next search would find the same one again and the
    // loop would not finish.
    start = end + 1;
  }
}

// The two empty optionals mean different things: none from the command line leaves the option out,
// while none expected says that the variable must be refused.
struct ThreadCountCase {
  const char* label;
  std::optional<std::size_t> from_command_line;
  const char* variable;
  std::optional<std::size_t> expected;  // none: an error
};

// The options of a command line that gives `option` the value
// `from_command_line`, or leaves it out, under the variable `name` set to
// `value` (unset when null).
template <typename Value>
Options options_under(const char* option, const std::optional<Value>& from_command_line, const char* name,
                      const char* value) {
  std::vector<std::string> args;
  // The value goes in as a separate argument behind the option. std::to_string is why Value has to
  // be a plain number.
  if (from_command_line) args = {option, std::to_string(*from_command_line)};
  Variables variables;
  // Null must be kept out of the map, since a std::string cannot be made from a null pointer. An
  // empty text is stored, and so counts as a variable that is set.
  if (value != nullptr) variables[name] = value;
  const CommandLine parsed = parse(args, variables);
  // A bad variable does not lead here: the parse still gives Options, with the complaint in
  // variable_error for the caller to check. Only a refused command line is reported at this point.
  if (const auto* error = std::get_if<CommandLineError>(&parsed)) ADD_FAILURE() << error->message;
  // After a reported failure the caller gets default options and goes on, as ADD_FAILURE cannot
  // stop a function that has to return a value.
  return std::holds_alternative<Options>(parsed) ? std::get<Options>(parsed) : Options{};
}

class ThreadCountTest : public testing::TestWithParam<ThreadCountCase> {};

TEST_P(ThreadCountTest, ComesFromTheCommandLineThenTheVariable) {
  const ThreadCountCase& c = GetParam();
  // Both sources are handed over together, so a case can set them against each other: with 3 on
  // the command line and "7" in the variable the count is 3.
  const Options options = options_under("--test-threads", c.from_command_line, "QOR_TEST_THREADS", c.variable);
  if (c.expected) {
    // The error is read only when the assertion fails, which is when there is one to dereference.
    // This check is what shows that a bad variable goes unmentioned when the command line gives
    // the count: 2 with the variable "x" must yield 2 and no error.
    ASSERT_FALSE(options.variable_error) << *options.variable_error;
    EXPECT_EQ(thread_count(options), *c.expected);
  } else {
    // Fatal, because the next line dereferences the error.
    ASSERT_TRUE(options.variable_error);
    // The message has to name the variable, otherwise a user who gave no --test-threads could not
    // tell where the bad value came from.
    EXPECT_NE(options.variable_error->find("QOR_TEST_THREADS"), std::string::npos);
  }
}

// The variable's text must be a positive integer from its first character to its last. " 2" is
// refused although functions such as strtoul skip leading blanks, "2x" is not cut down to 2, and
// the last case is too large for 64 bits and must be an error, not a wrapped or clamped count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadCountTest,
    testing::Values(ThreadCountCase{"command_line_wins", 3, "7", 3}, ThreadCountCase{"variable", std::nullopt, "7", 7},
                    ThreadCountCase{"command_line_beats_bad_variable", 2, "x", 2},
                    ThreadCountCase{"zero", std::nullopt, "0", std::nullopt},
                    ThreadCountCase{"negative", std::nullopt, "-1", std::nullopt},
                    ThreadCountCase{"empty", std::nullopt, "", std::nullopt},
                    ThreadCountCase{"trailing_text", std::nullopt, "2x", std::nullopt},
                    ThreadCountCase{"leading_space", std::nullopt, " 2", std::nullopt},
                    ThreadCountCase{"overflow", std::nullopt, "99999999999999999999999", std::nullopt}),
    unit_test::ByLabel());

// The error needs a flag of its own here: an empty expected value already means that there is no
// time limit, which is a valid outcome. In ThreadCountCase it could stand for the error, because
// there is always some thread count.
struct TimeLimitCase {
  const char* label;
  std::optional<std::chrono::seconds> from_command_line;
  const char* variable;
  std::optional<std::chrono::seconds> expected;
  bool error;
};

class TimeLimitTest : public testing::TestWithParam<TimeLimitCase> {};

TEST_P(TimeLimitTest, ComesFromTheCommandLineThenTheVariable) {
  const TimeLimitCase& c = GetParam();
  // options_under() turns its value into text with std::to_string, which takes numbers and not
  // durations, so the limit is passed on as its count of seconds. An absent limit stays absent.
  const std::optional<std::chrono::seconds::rep> from_command_line =
      c.from_command_line ? std::optional(c.from_command_line->count()) : std::nullopt;
  const Options options = options_under("--test-timeout", from_command_line, "QOR_TEST_TIMEOUT", c.variable);
  if (c.error) {
    ASSERT_TRUE(options.variable_error);
    // As with the thread count, the message must say which variable holds the bad value.
    EXPECT_NE(options.variable_error->find("QOR_TEST_TIMEOUT"), std::string::npos);
  } else {
    ASSERT_FALSE(options.variable_error) << *options.variable_error;
    // Compares the optionals themselves, so an expected empty one is met only by options without
    // any limit, and seconds(5) only by a limit of that length.
    EXPECT_EQ(options.test_timeout, c.expected);
  }
}

using std::chrono::seconds;

// The variable is held to the same form as the option: "0", an empty text and "5s" are refused.
// 99999999999 would fit into 64 bits, so it is the upper limit of 31536000 that rules it out, not
// an overflow. As with the thread count, a bad variable is passed over when the command line gives
// a limit.
INSTANTIATE_TEST_SUITE_P(Cases, TimeLimitTest,
                         testing::Values(TimeLimitCase{"none", std::nullopt, nullptr, std::nullopt, false},
                                         TimeLimitCase{"variable", std::nullopt, "5", seconds(5), false},
                                         TimeLimitCase{"command_line_wins", seconds(2), "5", seconds(2), false},
                                         TimeLimitCase{"command_line_beats_bad_variable", seconds(2), "x", seconds(2),
                                                       false},
                                         TimeLimitCase{"zero", std::nullopt, "0", std::nullopt, true},
                                         TimeLimitCase{"empty", std::nullopt, "", std::nullopt, true},
                                         TimeLimitCase{"unit_suffix", std::nullopt, "5s", std::nullopt, true},
                                         TimeLimitCase{"too_long", std::nullopt, "99999999999", std::nullopt, true}),
                         unit_test::ByLabel());

// A plain TEST, as it needs no case from the table. parse() supplies an empty environment, so a
// QOR_TEST_THREADS set on the machine that runs the tests does not change the outcome.
TEST(ThreadCountTest, DefaultsToTheProcessorCount) {
  const CommandLine parsed = parse({});
  ASSERT_TRUE(std::holds_alternative<Options>(parsed));
  // hardware_concurrency() may return 0 when the number is not known, and the default must still
  // be at least one thread.
  EXPECT_EQ(thread_count(std::get<Options>(parsed)), std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
