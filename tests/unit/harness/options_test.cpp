// The command line: what each option sets, what is refused, and where the
// thread count comes from.
#include "harness/internal/options.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "by_label.hpp"
#include "run_captured.hpp"

namespace {

using harness_test::PrintTo;

using namespace harness::internal;

CommandLine parse(std::vector<std::string> args) {
  const harness_test::Argv argv(std::move(args));
  return parse_command_line(argv.argc(), argv.argv());
}

struct AcceptedCase {
  const char* label;
  std::vector<std::string> args;
  std::function<bool(const Options&)> holds;
};

class AcceptedCommandLineTest : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedCommandLineTest, SetsTheOptions) {
  const CommandLine parsed = parse(GetParam().args);
  const auto* options = std::get_if<Options>(&parsed);
  ASSERT_NE(options, nullptr) << std::get<CommandLineError>(parsed).message;
  EXPECT_TRUE(GetParam().holds(*options));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedCommandLineTest,
    testing::Values(
        AcceptedCase{"defaults",
                     {},
                     [](const Options& o) {
                       return o.filters.empty() && !o.exact && !o.list && !o.test_threads &&
                              o.format == ReportFormat::pretty && o.color == ColorChoice::automatic &&
                              o.run_ignored == RunIgnored::no && !o.shuffle;
                     }},
        AcceptedCase{"filters_and_exact",
                     {"a", "--exact", "b"},
                     [](const Options& o) {
                       return o.filters == std::vector<std::string>{"a", "b"} && o.exact;
                     }},
        // Each --skip takes one value; what follows is a filter again.
        AcceptedCase{
            "skip_repeated",
            {"--skip", "x", "f", "--skip=y"},
            [](const Options& o) {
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
                     [](const Options& o) { return o.nocapture && o.show_output && o.report_time && o.list; }}),
    harness_test::ByLabel());

class RefusedCommandLineTest : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(RefusedCommandLineTest, IsAnErrorWithAMessage) {
  const CommandLine parsed = parse(GetParam());
  const auto* error = std::get_if<CommandLineError>(&parsed);
  ASSERT_NE(error, nullptr);
  EXPECT_NE(error->message, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCommandLineTest,
    testing::Values(std::vector<std::string>{"--no-such-option"}, std::vector<std::string>{"--test-threads", "0"},
                    std::vector<std::string>{"--test-threads", "-2"}, std::vector<std::string>{"--test-threads", "two"},
                    std::vector<std::string>{"--test-threads", "4x"}, std::vector<std::string>{"--test-threads"},
                    std::vector<std::string>{"--format", "xml"}, std::vector<std::string>{"--color", "sometimes"},
                    std::vector<std::string>{"--ignored", "--include-ignored"},
                    std::vector<std::string>{"--shuffle-seed", "-1"}, std::vector<std::string>{"--skip"}));

TEST(HelpTest, IsARequestForTheUsage) {
  const CommandLine parsed = parse({"--help"});
  const auto* help = std::get_if<HelpRequest>(&parsed);
  ASSERT_NE(help, nullptr);
  EXPECT_NE(help->usage.find("--test-threads"), std::string::npos);
}

struct ThreadCountCase {
  const char* label;
  std::optional<std::size_t> from_command_line;
  const char* variable;
  std::optional<std::size_t> expected;  // none: an error
};

class ThreadCountTest : public testing::TestWithParam<ThreadCountCase> {};

TEST_P(ThreadCountTest, ComesFromTheCommandLineThenTheVariable) {
  const ThreadCountCase& c = GetParam();
  const auto count = resolve_thread_count(c.from_command_line, c.variable);
  if (c.expected) {
    ASSERT_TRUE(std::holds_alternative<std::size_t>(count)) << std::get<CommandLineError>(count).message;
    EXPECT_EQ(std::get<std::size_t>(count), *c.expected);
  } else {
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(count));
    EXPECT_NE(std::get<CommandLineError>(count).message.find("QOR_TEST_THREADS"), std::string::npos);
  }
}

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
    harness_test::ByLabel());

TEST(ThreadCountTest, DefaultsToTheProcessorCount) {
  const auto count = resolve_thread_count(std::nullopt, nullptr);
  ASSERT_TRUE(std::holds_alternative<std::size_t>(count));
  EXPECT_EQ(std::get<std::size_t>(count), std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
