// run_tests driven in-process over small demo tables: selection, outcomes,
// exit status, capture and the console reports.
#include "harness/run.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <stdexcept>

#include "harness/assertions.hpp"
#include "harness/output.hpp"
#include "run_captured.hpp"
#include "test_only/by_label.hpp"
#include "test_only/scoped_env.hpp"

using unit_test::ScopedEnv;

namespace run_tests_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

using harness::TestRecord;
using harness_test::record;
using harness_test::run_captured;

// Counts bodies entered, not tests passed: the bodies that use it raise it in their first
// statement, so one that throws right after still counts. It is atomic because a run with several
// test threads may raise it from more than one at once.
std::atomic<int> g_bodies_run{0};

void passes() { ++g_bodies_run; }
// The text of the condition is part of what is tested: OneFailureDoesNotStopTheOthers looks for
// "assertion failed: 1 + 1 == 3" in the report, so the two change together.
void fails() {
  ++g_bodies_run;
  QOR_ASSERT(1 + 1 == 3);
}
void throws_runtime_error() {
  ++g_bodies_run;
  throw std::runtime_error("boom");
}
// An int has no what() to quote, so the report can say no more than "unknown exception", where a
// std::runtime_error gives its type and its text.
void throws_int() {
  ++g_bodies_run;
  throw 42;
}
// Prints before it fails, so the report has both a captured line and a failure message to put in
// order: the output comes first, then the place and the message.
void prints_and_fails() {
  ++g_bodies_run;
  harness::test_output() << "captured line\n";
  QOR_ASSERT_MSG(false, "must not happen");
}
void prints_and_passes() {
  ++g_bodies_run;
  harness::test_output() << "quiet line\n";
}

// The third argument of record marks the test as ignored; the reason then shows after the verdict,
// as in "test c_skip ... ignored, slow".
constexpr TestRecord ignored_with_reason(std::string_view name, std::string_view reason) {
  TestRecord test = record(name, &passes, true);
  test.ignore_reason = reason;
  return test;
}

// Two tests pass, three fail and one is ignored, and the totals expected below rest on that. The
// names matter as well: the filter "passes" selects a_passes and e_passes, while skipping "fails"
// and "throws" drops the three that fail. f_ignored has to stay at index 5, where subspan(5) picks
// it out. Its body would raise the counter, so running it by mistake would show as 6 instead of 5.
constexpr TestRecord MIXED[] = {
    record("a_passes", &passes),         record("b_fails", &fails),   record("c_throws", &throws_runtime_error),
    record("d_throws_int", &throws_int), record("e_passes", &passes), record("f_ignored", &passes, true)};
// Only "two" prints, so the same table shows output hidden, listed after the run and passed
// through live, next to a test that has none.
constexpr TestRecord PASSING[] = {record("one", &passes), record("two", &prints_and_passes)};
// One record for each verdict: passed, failed with output, ignored with a reason. The report and
// listing tests compare whole texts built from these names in this order.
constexpr TestRecord REPORT[] = {record("a_ok", &passes), record("b_bad", &prints_and_fails),
                                 ignored_with_reason("c_skip", "slow")};

// The report with what varies from run to run replaced.
std::string normalized(const std::string& report) {
  // Asks for exactly two decimals, so "finished in 0.03s" becomes "finished in T", while a time
  // printed in another form stays as it is and fails the comparison. Both patterns are static to
  // be compiled once.
  static const std::regex FINISHED(R"(finished in \d+\.\d\ds)");
  // The path may hold anything but a line feed, which keeps a match within its line. Only the line
  // and column numbers have to be digits, so moving an assertion does not break the expected
  // report.
  static const std::regex PLACE(R"(failed at [^\n]*:\d+:\d+:)");
  return std::regex_replace(std::regex_replace(report, FINISHED, "finished in T"), PLACE, "failed at PLACE:");
}

// Gives the tests the same start whatever the caller's shell has set for these four variables. A
// test that needs a value declares its own ScopedEnv in its body; being a local, that one is
// destroyed before the members here, so the values are put back in reverse order.
class RunTestsTest : public testing::Test {
 protected:
  // The counter is a global of the whole process, so without the reset a test would also see the
  // bodies run by the tests before it.
  void SetUp() override { g_bodies_run = 0; }
  ScopedEnv no_thread_variable_{"QOR_TEST_THREADS", nullptr};
  ScopedEnv no_time_limit_variable_{"QOR_TEST_TIMEOUT", nullptr};
  ScopedEnv no_forced_colour_{"CLICOLOR_FORCE", nullptr};
  ScopedEnv no_no_colour_{"NO_COLOR", nullptr};
};

// The span borrows its table and the cases outlive their registration, so the tables have to be
// objects of static storage, as the namespace-scope arrays above are.
struct StatusCase {
  const char* label;
  std::span<const TestRecord> tests;
  std::vector<std::string> args;
  int status;
};

class ExitStatusTest : public RunTestsTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(ExitStatusTest, IsZeroUnlessASelectedTestFailed) {
  EXPECT_EQ(run_captured(GetParam().tests, GetParam().args).status, GetParam().status);
}

// A failing test in the table does not decide the status by itself; it has to be selected and run.
// MIXED gives 101 when run whole, but 0 when the filter or the two skips leave just a_passes and
// e_passes among the tests that run. Selecting nothing, or having an empty table, counts as
// success.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitStatusTest,
    testing::Values(StatusCase{"all_pass", PASSING, {}, 0}, StatusCase{"one_fails", MIXED, {}, 101},
                    StatusCase{"failing_ones_filtered_out", MIXED, {"passes"}, 0},
                    StatusCase{"failing_ones_skipped", MIXED, {"--skip", "fails", "--skip", "throws"}, 0},
                    StatusCase{"filter_selects_nothing", MIXED, {"no_such_test"}, 0},
                    StatusCase{"ignored_failure_not_run", std::span<const TestRecord>(MIXED).subspan(5), {}, 0},
                    StatusCase{"listing_runs_nothing", MIXED, {"--list"}, 0}, StatusCase{"help", MIXED, {"--help"}, 0},
                    StatusCase{"empty_table", {}, {}, 0}),
    unit_test::ByLabel());

// With two threads the tests can finish in varying order, so each line is looked for by itself
// instead of comparing the report as a whole.
TEST_F(RunTestsTest, OneFailureDoesNotStopTheOthers) {
  const auto run = run_captured(MIXED, {"--test-threads", "2"});
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(g_bodies_run, 5);  // all but the ignored one
  // The totals add up to the six records of MIXED: 2 + 3 + 1. The last string stops before the
  // elapsed time, which differs between runs.
  for (const char* line : {"test a_passes ... ok\n", "test b_fails ... FAILED\n", "test c_throws ... FAILED\n",
                           "test d_throws_int ... FAILED\n", "test e_passes ... ok\n", "test f_ignored ... ignored\n",
                           "assertion failed: 1 + 1 == 3\n", "test 'c_throws' failed:\nstd::runtime_error: boom\n",
                           "test 'd_throws_int' failed:\nunknown exception\n",
                           "\ntest result: FAILED. 2 passed; 3 failed; 1 ignored; 0 measured; 0 filtered out; "}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nnot in:\n" << run.out;
  }
}

// A null thread_variable stands for no value at all, which is not the same as "": the empty string
// is a case of its own and is refused.
struct RefusedCase {
  const char* label;
  std::vector<std::string> args;
  const char* thread_variable;
};

class RefusedRunTest : public RunTestsTest, public testing::WithParamInterface<RefusedCase> {};

// A refused run must leave standard output empty, so that a tool reading the report does not take
// part of one for a result; the explanation goes to standard error.
TEST_P(RefusedRunTest, Exits101BeforeAnyTestRuns) {
  const ScopedEnv variable("QOR_TEST_THREADS", GetParam().thread_variable);
  const auto run = run_captured(PASSING, GetParam().args);
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(g_bodies_run, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err, "");
}

// The first four cases are refused for their arguments, the other four for the variable alone, as
// they pass no arguments. The thread count is tried in both spellings, as a separate argument and
// after an equals sign.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedRunTest,
                         testing::Values(RefusedCase{"unknown_option", {"--frobnicate"}, nullptr},
                                         RefusedCase{"zero_threads", {"--test-threads", "0"}, nullptr},
                                         RefusedCase{"threads_not_a_number", {"--test-threads=many"}, nullptr},
                                         RefusedCase{"bad_format", {"--format", "tap"}, nullptr},
                                         RefusedCase{"variable_zero", {}, "0"},
                                         RefusedCase{"variable_not_a_number", {}, "four"},
                                         RefusedCase{"variable_empty", {}, ""},
                                         RefusedCase{"variable_negative", {}, "-4"}),
                         unit_test::ByLabel());

// The message is compared whole, so a change to its wording, to the limits it names or to the way
// it quotes the value has to be made here too.
TEST_F(RunTestsTest, AnInvalidTimeLimitVariableStopsTheRunWithItsName) {
  const ScopedEnv variable("QOR_TEST_TIMEOUT", "soon");
  const auto run = run_captured(PASSING, {});
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(g_bodies_run, 0);
  EXPECT_EQ(run.err, "error: QOR_TEST_TIMEOUT must be a whole number of seconds from 1 to 31536000, got \"soon\"\n");
}

// The variables are read with the command line, but only a run has a use
// for their values: a listing and the help go on under invalid ones. Of two
// invalid variables, the run names the first that --help lists.
TEST_F(RunTestsTest, AnInvalidVariableStopsOnlyARun) {
  // Both variables are invalid at once, and in different ways: "0" is a number outside the range,
  // "abc" is no number. The last check can then tell which of the two is reported.
  const ScopedEnv threads("QOR_TEST_THREADS", "0");
  const ScopedEnv time_limit("QOR_TEST_TIMEOUT", "abc");
  for (const char* option : {"--list", "--help"}) {
    const auto run = run_captured(PASSING, {option});
    EXPECT_EQ(run.status, 0) << option << "\n" << run.err;
    EXPECT_EQ(run.err, "") << option;
  }
  const auto run = run_captured(PASSING, {});
  EXPECT_EQ(run.status, 101);
  // The counter is not reset between the three runs of this test, so zero here also shows that the
  // listing and the help ran no body.
  EXPECT_EQ(g_bodies_run, 0);
  EXPECT_EQ(run.err, "error: QOR_TEST_THREADS must be a positive integer, got \"0\"\n");
}

// No --color option is given and the fixture has cleared the variable, so the value set here is
// what turns colour on for output that is no terminal.
TEST_F(RunTestsTest, ForcedColourReachesAFile) {
  const ScopedEnv force("CLICOLOR_FORCE", "1");
  const auto run = run_captured(PASSING, {});
  // The codes enclose just the verdict: 32 switches to green and 0 resets, so the colour does not
  // run on into the next line.
  EXPECT_NE(run.out.find("\x1b[32mok\x1b[0m"), std::string::npos) << run.out;
}

TEST_F(RunTestsTest, ValidThreadVariableIsUsed) {
  const ScopedEnv variable("QOR_TEST_THREADS", "1");
  const auto run = run_captured(PASSING, {});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(g_bodies_run, 2);
}

// One thread makes the tests finish in table order, which a comparison of the whole text depends
// on.
TEST_F(RunTestsTest, PrettyReportReadsLikeLibtest) {
  const auto run = run_captured(REPORT, {"--test-threads", "1"});
  EXPECT_EQ(run.status, 101);
  // A failure shows up twice by design: the first "failures:" block holds its output and message,
  // the second only its name. Blank lines are part of the format and are compared as well.
  EXPECT_EQ(normalized(run.out),
            "\n"
            "running 3 tests\n"
            "test a_ok ... ok\n"
            "test b_bad ... FAILED\n"
            "test c_skip ... ignored, slow\n"
            "\n"
            "failures:\n"
            "\n"
            "---- b_bad stdout ----\n"
            "captured line\n"
            "test 'b_bad' failed at PLACE:\n"
            "must not happen\n"
            "\n"
            "\n"
            "failures:\n"
            "    b_bad\n"
            "\n"
            "test result: FAILED. 1 passed; 1 failed; 1 ignored; 0 measured; 0 filtered out; finished in T\n"
            "\n");
  // The place is that of the assertion, in this file.
  EXPECT_NE(run.out.find("failed at tests/unit/harness/run_tests_test.cpp:"), std::string::npos) << run.out;
}

// The terse form prints one character per test, here "." for a_ok and "i" for c_skip. Two filters
// select a test that matches either of them, which leaves out b_bad: 1 filtered out, no failure,
// status 0.
TEST_F(RunTestsTest, TerseReportReadsLikeLibtest) {
  const auto run = run_captured(REPORT, {"-q", "--test-threads", "1", "a_ok", "c_skip"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(normalized(run.out),
            "\nrunning 2 tests\n.i\n"
            "test result: ok. 1 passed; 0 failed; 1 ignored; 0 measured; 1 filtered out; finished in T\n\n");
}

// The pattern is a regular expression, so the dots and brackets of the report are escaped in it;
// absent is plain text and needs no escaping.
struct ReportLineCase {
  const char* label;
  std::span<const TestRecord> tests;
  std::vector<std::string> args;
  const char* pattern;  // must be found
  const char* absent;   // must not be found; may be empty
};

class ReportLineTest : public RunTestsTest, public testing::WithParamInterface<ReportLineCase> {};

TEST_P(ReportLineTest, ShowsWhatTheOptionsAskFor) {
  const auto run = run_captured(GetParam().tests, GetParam().args);
  EXPECT_TRUE(std::regex_search(run.out, std::regex(GetParam().pattern))) << run.out;
  // std::string::find finds an empty string at position 0 of any text, so without this condition a
  // case with nothing to exclude would always fail.
  if (*GetParam().absent != '\0') {
    EXPECT_EQ(run.out.find(GetParam().absent), std::string::npos) << run.out;
  }
}

// In show_output both names are listed under the second "successes:", but only "two" has a section
// of its own, because "one" printed nothing. The filtered count follows from the table: --exact
// a_passes keeps one of six, so five are filtered out. In the colour patterns the escape byte
// stands for itself and just the bracket after it is escaped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportLineTest,
    testing::Values(
        ReportLineCase{"passed_output_hidden", PASSING, {}, "test two \\.\\.\\. ok\n", "quiet line"},
        ReportLineCase{"show_output",
                       PASSING,
                       {"--show-output"},
                       "\nsuccesses:\n\n---- two stdout ----\nquiet line\n\n\nsuccesses:\n    one\n    two\n",
                       ""},
        ReportLineCase{"nocapture", PASSING, {"--nocapture", "--test-threads", "1"}, "quiet line\n", "---- two"},
        ReportLineCase{"report_time", PASSING, {"--report-time"}, "test one \\.\\.\\. ok <\\d+\\.\\d{3}s>\n", ""},
        ReportLineCase{
            "color_always", REPORT, {"--color", "always"}, "test a_ok \\.\\.\\. \x1b\\[32mok\x1b\\[0m\n", ""},
        ReportLineCase{"color_never", REPORT, {"--color", "never"}, "test b_bad \\.\\.\\. FAILED\n", "\x1b"},
        ReportLineCase{"color_auto_off_for_a_file", REPORT, {}, "FAILED", "\x1b"},
        ReportLineCase{"one_test_singular", PASSING, {"--exact", "one"}, "\nrunning 1 test\n", ""},
        ReportLineCase{"filtered_out_counted", MIXED, {"--exact", "a_passes"}, " 5 filtered out;", ""},
        ReportLineCase{"shuffle_seed_printed",
                       PASSING,
                       {"--shuffle-seed", "17"},
                       "\nrunning 2 tests \\(shuffle seed: 17\\)\n",
                       ""},
        ReportLineCase{
            "ignored_run_with_include_ignored", REPORT, {"--include-ignored"}, "test c_skip \\.\\.\\. ok\n", ""},
        ReportLineCase{"only_ignored", REPORT, {"--ignored"}, "test c_skip \\.\\.\\. ok\n", "a_ok"}),
    unit_test::ByLabel());

struct ListingCase {
  const char* label;
  std::vector<std::string> args;
  const char* listing;
};

class ListingTest : public RunTestsTest, public testing::WithParamInterface<ListingCase> {};

TEST_P(ListingTest, ListsTheSelectedTestsAndRunsNone) {
  const auto run = run_captured(REPORT, GetParam().args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, GetParam().listing);
  EXPECT_EQ(g_bodies_run, 0);
}

// The blank line before the count closes the list of names, so it is absent when nothing is
// selected. The terse format, and -q with it, leaves out the count as well. A listing keeps the
// order of the table even when a shuffle seed is given.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListingTest,
    testing::Values(
        ListingCase{"pretty", {"--list"}, "a_ok: test\nb_bad: test\nc_skip: test\n\n3 tests, 0 benchmarks\n"},
        ListingCase{"filtered", {"--list", "b_"}, "b_bad: test\n\n1 test, 0 benchmarks\n"},
        ListingCase{"none_selected", {"--list", "zzz"}, "0 tests, 0 benchmarks\n"},
        ListingCase{"terse", {"--list", "--format", "terse"}, "a_ok: test\nb_bad: test\nc_skip: test\n"},
        ListingCase{"quiet_skip", {"--list", "-q", "--skip", "a_"}, "b_bad: test\nc_skip: test\n"},
        ListingCase{
            "not_shuffled", {"--list", "-q", "--shuffle-seed", "3"}, "a_ok: test\nb_bad: test\nc_skip: test\n"}),
    unit_test::ByLabel());

TEST_F(RunTestsTest, HelpEndsWithTheProgramsFooter) {
  const auto run = run_captured(PASSING, {"--help"}, {.help_footer = "Variables of this program:\n  DEMO_HOME\n"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Usage: demo [OPTIONS] [FILTER...]\n"), std::string::npos) << run.out;
  // The line feed in front is not part of the footer passed in; it proves that the footer starts
  // on a line of its own.
  const std::string ending = "\nVariables of this program:\n  DEMO_HOME\n";
  // The subtraction below is unsigned: with output shorter than the ending it would wrap to a huge
  // position and substr would throw. The assertion ends the test first, with a readable failure.
  ASSERT_GE(run.out.size(), ending.size());
  EXPECT_EQ(run.out.substr(run.out.size() - ending.size()), ending) << run.out;
}

// What a faulty child process might print: colours, a window title, a
// cursor move in C1 form, a carriage return and bytes that are not UTF-8.
constexpr const char* ESCAPES =
    "\x1b[31mred\x1b]0;owned\x07 \xc2\x9b"
    "2J \rback \xff";
constexpr const char* ESCAPES_SHOWN = "\\x1B[31mred\\x1B]0;owned\\x07 \\u{9B}2J \\x0Dback \xef\xbf\xbd";

// Sends the same bytes by two routes, the test's output and the failure message, since escaping
// one says nothing about the other.
void prints_escapes_and_fails() {
  harness::test_output() << "output: " << ESCAPES << "\n";
  QOR_ASSERT_MSG(false, "message: {}", ESCAPES);
}

constexpr TestRecord ESCAPING[] = {record("escapes", &prints_escapes_and_fails)};

// Every byte a terminal acts on: C0 but line feed, DEL and C1.
bool holds_control_bytes(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Plain char may be signed; a byte such as FF would then be negative, pass for less than 0x20
    // and be reported as a control byte.
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return true;
  }
  return false;
}

struct EscapingCase {
  const char* label;
  std::vector<std::string> args;
};

class ConsoleEscapingTest : public RunTestsTest, public testing::WithParamInterface<EscapingCase> {};

TEST_P(ConsoleEscapingTest, ShowsControlCharactersInsteadOfSendingThem) {
  const auto run = run_captured(ESCAPING, GetParam().args);
  EXPECT_EQ(run.status, 101);
  EXPECT_FALSE(holds_control_bytes(run.out)) << run.out;
  // The absence of control bytes would also hold if the text had been dropped, so both routes are
  // checked for the escaped form too.
  EXPECT_NE(run.out.find(std::string("output: ") + ESCAPES_SHOWN + "\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(std::string("message: ") + ESCAPES_SHOWN + "\n"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleEscapingTest,
                         testing::Values(EscapingCase{"pretty", {}}, EscapingCase{"terse", {"-q"}},
                                         EscapingCase{"nocapture", {"--nocapture"}}),
                         unit_test::ByLabel());

void prints_a_partial_line() {
  ++g_bodies_run;
  harness::test_output() << "partial\x1b[2J";
}

constexpr TestRecord PARTIAL[] = {record("partial", &prints_a_partial_line)};

// The last line of live output, without its line feed, still reaches
// standard output, escaped, and before the verdict.
TEST_F(RunTestsTest, NocaptureShowsALastLineWithoutLineFeedBeforeTheVerdict) {
  const auto run = run_captured(PARTIAL, {"--nocapture", "--test-threads", "1"});
  EXPECT_EQ(run.status, 0);
  // Three pieces meet on one line: the opening "test partial ... ", the live output with its
  // escape byte written out, and the verdict. No line feed is added between the last two.
  EXPECT_NE(run.out.find("\ntest partial ... partial\\x1B[2Jok\n"), std::string::npos) << run.out;
  EXPECT_FALSE(holds_control_bytes(run.out)) << run.out;
}

TEST_F(RunTestsTest, ColourCodesAreTheOnlyEscapesOnAColouredConsole) {
  const auto run = run_captured(ESCAPING, {"--color", "always"});
  // Takes out the colour codes the report itself may use and nothing else. The window title and
  // the cursor move in ESCAPES match none of them, so either would still be found if it were sent
  // as it is.
  std::string without_colours = std::regex_replace(run.out, std::regex("\x1b\\[(0|31|32|33)m"), "");
  EXPECT_FALSE(holds_control_bytes(without_colours)) << run.out;
}

// libtest's --bench runs benchmarks only and reports every test ignored;
// there are no benchmarks, so nothing runs.
TEST_F(RunTestsTest, BenchAloneReportsEveryTestIgnored) {
  // MIXED holds three failing tests, so status 0 together with a counter of 0 shows that none of
  // them was started.
  const auto run = run_captured(MIXED, {"--bench", "--test-threads", "1"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(g_bodies_run, 0);
  EXPECT_NE(run.out.find("test a_passes ... ignored\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("test b_fails ... ignored\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" 0 passed; 0 failed; 6 ignored;"), std::string::npos) << run.out;
}

// "--logfile --list" would write the log to a file named "--list": the run
// goes on (here it only lists, so no file is made) and says so first.
TEST_F(RunTestsTest, ReportPathNamedLikeAnOptionIsWarnedAboutOnStandardError) {
  // --logfile takes the next argument as its path whatever it looks like. The first --list is
  // therefore the path and the second one asks for the listing.
  const auto run = run_captured(PASSING, {"--logfile", "--list", "--list"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "warning: --logfile writes to a file named \"--list\", which is also an option of this program; if a "
            "path was forgotten after --logfile, give it and run again\n");
  // The warning stays out of standard output, so a tool that reads the listing gets the same text
  // as without it.
  EXPECT_EQ(run.out, "one: test\ntwo: test\n\n2 tests, 0 benchmarks\n");
}

struct AcceptedFlagCase {
  const char* label;
  std::vector<std::string> args;
};

class AcceptedFlagTest : public RunTestsTest, public testing::WithParamInterface<AcceptedFlagCase> {};

// Flags that libtest's tools pass, accepted and changing nothing here: the
// run is that of the same table without them.
TEST_P(AcceptedFlagTest, RunsWhatTheRunWithoutItRuns) {
  const auto run = run_captured(MIXED, GetParam().args);
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(g_bodies_run, 5);
  EXPECT_NE(run.out.find(" 2 passed; 3 failed; 1 ignored; 0 measured; 0 filtered out;"), std::string::npos) << run.out;
}

// --bench alone makes every test ignored; with --test beside it the tests run as usual, which is
// why the pair belongs here.
INSTANTIATE_TEST_SUITE_P(Cases, AcceptedFlagTest,
                         testing::Values(AcceptedFlagCase{"bench_with_test", {"--bench", "--test"}},
                                         AcceptedFlagCase{"exclude_should_panic", {"--exclude-should-panic"}}),
                         unit_test::ByLabel());

}  // namespace
}  // namespace run_tests_test
