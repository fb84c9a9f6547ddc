// The command line: what each option sets, what is refused, and where the
// thread count comes from.
#include "internal/options.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "run_captured.hpp"
#include "unit/by_label.hpp"

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

using namespace harness::internal;

// Builds an argument vector and parses it. `argv` is a named local so that its storage lasts
// through the call; it is gone by the time a test looks at the result.
CommandLine parse(std::vector<std::string> args) {
  const harness_test::Argv argv(std::move(args));
  return parse_command_line(argv.argc(), argv.argv());
}

// One command line and a predicate on the options it must give. A failed predicate reports only
// that it was false, so the label has to tell which case broke.
struct AcceptedCase {
  const char* label;
  std::vector<std::string> args;
  std::function<bool(const Options&)> holds;
};

class AcceptedCommandLineTest : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedCommandLineTest, SetsTheOptions) {
  const CommandLine parsed = parse(GetParam().args);
  // The parse result is a variant of options, an error or a help request; get_if gives null for
  // the other two, which the assertion below turns into a failure.
  const auto* options = std::get_if<Options>(&parsed);
  // The message is fetched only when the assertion fails. If the result were a help request
  // instead of an error, std::get would throw std::bad_variant_access here.
  ASSERT_NE(options, nullptr) << std::get<CommandLineError>(parsed).message;
  EXPECT_TRUE(GetParam().holds(*options));
}

// Besides single options, the cases fix how options combine. "-q" alone gives the terse format,
// but an explicit --format after it wins. A seed turns shuffling on without --shuffle, and
// 18446744073709551615, which is 2^64 - 1, shows that the whole unsigned 64-bit range is taken.
// --bench alone clears run_tests, and adding --test sets it again.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedCommandLineTest,
    testing::Values(
        AcceptedCase{"defaults",
                     {},
                     [](const Options& o) {
                       // The thread count stays unset rather than becoming a number, since
                       // resolve_thread_count needs to tell "not given" from a value before it
                       // turns to the variable.
                       return o.filters.empty() && !o.exact && !o.list && !o.test_threads &&
                              o.format == ReportFormat::pretty && o.color == ColorChoice::automatic &&
                              o.run_ignored == RunIgnored::no && !o.shuffle;
                     }},
        AcceptedCase{"filters_and_exact",
                     {"a", "--exact", "b"},
                     [](const Options& o) {
                       // Filters keep their order, and an option between them does not end the
                       // list.
                       return o.filters == std::vector<std::string>{"a", "b"} && o.exact;
                     }},
        // Each --skip takes one value; what follows is a filter again.
        AcceptedCase{
            "skip_repeated",
            {"--skip", "x", "f", "--skip=y"},
            [](const Options& o) {
              // The first --skip takes "x" as its value, so "f" is free to be a filter; "--skip=y"
              // carries its value itself and adds to the list instead of replacing it.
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
        AcceptedCase{"no_time_limit_by_default", {}, [](const Options& o) { return !o.test_timeout; }},
        AcceptedCase{"report_files",
                     {"--report", "junit=out/r.xml", "--report=json=a=b.json"},
                     [](const Options& o) {
                       // The value is split at its first '=' only: "--report=json=a=b.json" has
                       // the value "json=a=b.json", which gives the format json and the path
                       // "a=b.json". The files keep the order of the command line.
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
                     [](const Options& o) { return o.exclude_should_panic; }}),
    unit_test::ByLabel());

struct RefusedCase {
  const char* label;
  std::vector<std::string> args;
};

class RefusedCommandLineTest : public testing::TestWithParam<RefusedCase> {};

// Asks for an error with some text but not for its wording, so messages can be reworded without
// touching these cases.
TEST_P(RefusedCommandLineTest, IsAnErrorWithAMessage) {
  const CommandLine parsed = parse(GetParam().args);
  const auto* error = std::get_if<CommandLineError>(&parsed);
  ASSERT_NE(error, nullptr);
  EXPECT_NE(error->message, "");
}

// Numbers must be whole, positive where zero has no meaning, and used up to their last character:
// "4x" is refused, not read as 4. The longest time limit is a year of 365 days, 365 * 86400 =
// 31536000 s, so 31536001 is the first value over it. "pretty" is a format for the console but not
// for a report file, and "junit=" names a format with an empty path.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedCommandLineTest,
                         testing::Values(RefusedCase{"unknown_option", {"--no-such-option"}},
                                         RefusedCase{"zero_threads", {"--test-threads", "0"}},
                                         RefusedCase{"negative_threads", {"--test-threads", "-2"}},
                                         RefusedCase{"threads_in_words", {"--test-threads", "two"}},
                                         RefusedCase{"threads_trailing_text", {"--test-threads", "4x"}},
                                         RefusedCase{"threads_without_value", {"--test-threads"}},
                                         RefusedCase{"unknown_format", {"--format", "xml"}},
                                         RefusedCase{"unknown_color", {"--color", "sometimes"}},
                                         RefusedCase{"ignored_and_include_ignored", {"--ignored", "--include-ignored"}},
                                         RefusedCase{"negative_seed", {"--shuffle-seed", "-1"}},
                                         RefusedCase{"skip_without_value", {"--skip"}},
                                         RefusedCase{"zero_timeout", {"--test-timeout", "0"}},
                                         RefusedCase{"fractional_timeout", {"--test-timeout", "1.5"}},
                                         RefusedCase{"timeout_over_a_year", {"--test-timeout", "31536001"}},
                                         RefusedCase{"report_without_path", {"--report", "junit="}},
                                         RefusedCase{"report_without_format", {"--report", "r.xml"}},
                                         RefusedCase{"report_in_pretty", {"--report", "pretty=r.txt"}},
                                         RefusedCase{"unknown_unstable_flag", {"-Z", "frobnicate"}}),
                         unit_test::ByLabel());

// Counts overlapping matches too, because the search resumes one character after the last hit:
// "aa" is found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A request for help is a result of its own, neither options nor an error, and carries the usage
// text for the caller to print.
TEST(HelpTest, ListsEveryOptionOnceWithDefaultsVariablesAndExitStatuses) {
  const CommandLine parsed = parse({"--help"});
  const auto* help = std::get_if<HelpRequest>(&parsed);
  ASSERT_NE(help, nullptr);
  const std::string& usage = help->usage;
  // The spaces around each entry are part of the match. The one after the name keeps "  --shuffle
  // " from matching the line of --shuffle-seed, and "  --test " from matching --test-threads; the
  // two in front pass over an option mentioned in running text after a single space. A new option
  // needs an entry here, since the loop cannot notice one that is missing.
  for (const char* option : {"  --exact ",
                             "  --skip FILTER ",
                             "  --ignored ",
                             "  --include-ignored ",
                             "  --list ",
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
  // The line break and indent before 0 and 101 tie them to the start of a line, so that digits
  // elsewhere in the text do not satisfy the check.
  for (const char* part : {"QOR_TEST_THREADS", "QOR_TEST_TIMEOUT", "NO_COLOR", "CLICOLOR_FORCE", "(default: pretty)",
                           "no limit", "\n  0 ", "\n  101 ", "give it once per FILTER"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part << "\nnot in:\n" << usage;
  }
  // None of these words may appear in the usage text. The search is case-sensitive, so the option
  // --exclude-should-panic does not count as "Excludes".
  for (const char* leftover : {"Excludes", "REQUIRED", "TEXT", "[Option Group"}) {
    EXPECT_EQ(usage.find(leftover), std::string::npos) << leftover << "\nin:\n" << usage;
  }
}

// A null `variable` stands for one that is not set; an empty string is a variable that is set to
// nothing, which is an error.
struct ThreadCountCase {
  const char* label;
  std::optional<std::size_t> from_command_line;
  const char* variable;
  std::optional<std::size_t> expected;  // none: an error
};

class ThreadCountTest : public testing::TestWithParam<ThreadCountCase> {};

TEST_P(ThreadCountTest, ComesFromTheCommandLineThenTheVariable) {
  const ThreadCountCase& c = GetParam();
  // The variable's value is passed in as an argument, so the cases need not change the environment
  // of the test process.
  const auto count = resolve_thread_count(c.from_command_line, c.variable);
  if (c.expected) {
    ASSERT_TRUE(std::holds_alternative<std::size_t>(count)) << std::get<CommandLineError>(count).message;
    EXPECT_EQ(std::get<std::size_t>(count), *c.expected);
  } else {
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(count));
    // The error cases all come from the variable, so the message has to name it for the user to
    // know what to correct.
    EXPECT_NE(std::get<CommandLineError>(count).message.find("QOR_TEST_THREADS"), std::string::npos);
  }
}

// With 2 on the command line, a bad variable "x" does no harm: it is not reported. The variable
// alone is read strictly. "-1" must not wrap round to a huge count, " 2" is refused although
// strtoul would skip the space, and the overflow case is larger than 2^64 - 1.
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

// Unlike a thread count, a time limit may rightly be absent, so an empty `expected` cannot also
// stand for an error; `error` says which is meant.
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
  const auto limit = resolve_time_limit(c.from_command_line, c.variable);
  if (c.error) {
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(limit));
    EXPECT_NE(std::get<CommandLineError>(limit).message.find("QOR_TEST_TIMEOUT"), std::string::npos);
  } else {
    // The successful alternative is itself an optional: holding it means that the input was valid,
    // and its being empty means that there is no limit.
    ASSERT_TRUE(std::holds_alternative<std::optional<std::chrono::seconds>>(limit))
        << std::get<CommandLineError>(limit).message;
    EXPECT_EQ(std::get<std::optional<std::chrono::seconds>>(limit), c.expected);
  }
}

using std::chrono::seconds;

// No limit comes only from leaving both sources out: "0" is an error, not a way to switch the
// limit off. Units are not understood, so "5s" is refused rather than read as 5.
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

// Shares its suite name with the parameterised test without clashing, because GoogleTest registers
// those cases under "Cases/ThreadCountTest".
TEST(ThreadCountTest, DefaultsToTheProcessorCount) {
  const auto count = resolve_thread_count(std::nullopt, nullptr);
  ASSERT_TRUE(std::holds_alternative<std::size_t>(count));
  // hardware_concurrency may return 0 when the number is not known, and a run needs at least one
  // thread.
  EXPECT_EQ(std::get<std::size_t>(count), std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
