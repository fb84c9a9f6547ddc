// The machine-read reports: libtest's JSON event stream and JUnit XML, a
// report that cannot be written, and the tests' warnings in each report.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "fd_redirect.hpp"
#include "harness/assertions.hpp"
#include "harness/output.hpp"
#include "harness/run.hpp"
#include "harness/warnings.hpp"
#include "json_lines.hpp"
#include "os/pipe.hpp"
#include "os/standard_streams.hpp"
#include "run_captured.hpp"
#include "test_only/by_label.hpp"
#include "test_only/file_bytes.hpp"
#include "test_only/scratch_dir.hpp"
#include "test_only/xml_well_formed.hpp"
#include "unwritable_cases.hpp"

namespace reporters_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

using harness::TestRecord;
using harness_test::json_lines;
using harness_test::record;
using harness_test::run_captured;
using nlohmann::json;

// Everything a JUnit writer gets wrong: colour codes, a CDATA end, markup,
// bytes that are not UTF-8, a carriage return.
constexpr const char* NASTY_TEXT = "\x1b[31mred\x1b[0m ]]> <&\"' \xff\xfe\xc3 cr\r end";

void passes() {}
// Sends NASTY_TEXT down both routes into a report, the captured output and the assertion message,
// so a writer that cleans only one of them is caught.
void prints_nasty_and_fails() {
  harness::test_output() << "out: " << NASTY_TEXT << "\n";
  QOR_ASSERT_MSG(false, "must be clean: {}", NASTY_TEXT);
}

// The body is `passes`, so an ignored test that ran by mistake would be counted as passed and
// upset the totals the tests compare.
constexpr TestRecord ignored(std::string_view name, std::string_view reason) {
  TestRecord test = record(name, &passes, true);
  test.ignore_reason = reason;
  return test;
}

// One test per outcome, which gives the totals checked below: 3 tests, 1 passed, 1 failed, 1
// ignored.
constexpr TestRecord TABLE[] = {record("a_ok", &passes), record("b_nasty", &prints_nasty_and_fails),
                                ignored("c_skip", "slow")};

// The one failing test makes the status 101. A single thread keeps the events in table order,
// which the indices below rely on: 0 is the suite's start, 1-2 a_ok, 3-4 b_nasty, 5-6 c_skip and 7
// the suite's end.
TEST(JsonReportTest, IsLibtestsEventStream) {
  const auto run = run_captured(TABLE, {"--format", "json", "--test-threads", "1"});
  EXPECT_EQ(run.status, 101);
  const std::vector<json> events = json_lines(run.out);
  // Asserted rather than expected, because the fixed indices below would reach past the end of a
  // shorter stream.
  ASSERT_EQ(events.size(), 8u) << run.out;
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), R"({"type":"suite","event":"started","test_count":3})");

  std::vector<std::string> sequence;
  sequence.reserve(events.size());
  // Suite events have no name, so the fallback stands in: the first event becomes "suite started",
  // and a test's result becomes, for example, "a_ok ok".
  for (const json& event : events) {
    sequence.push_back(event.value("name", std::string("suite")) + " " + event["event"].get<std::string>());
  }
  EXPECT_EQ(sequence, (std::vector<std::string>{"suite started", "a_ok started", "a_ok ok", "b_nasty started",
                                                "b_nasty failed", "c_skip started", "c_skip ignored", "suite failed"}));

  const json& failed = events[4];
  EXPECT_EQ(failed["type"], "test");
  EXPECT_FALSE(failed.contains("exec_time"));  // only with --report-time, as in libtest
  const std::string stdout_text = failed["stdout"];
  // Parsing has already undone the JSON escapes, so the raw escape byte is expected here. Unlike
  // JUnit, this format can carry control characters without loss.
  EXPECT_NE(stdout_text.find("out: \x1b[31mred"), std::string::npos);
  EXPECT_NE(stdout_text.find("test 'b_nasty' failed at "), std::string::npos);
  EXPECT_NE(stdout_text.find("must be clean: \x1b[31mred"), std::string::npos);
  EXPECT_NE(stdout_text.find("\xef\xbf\xbd"), std::string::npos);  // invalid bytes replaced, not thrown on
  // a_ok prints nothing, and then the key is left out rather than given as an empty string.
  EXPECT_FALSE(events[2].contains("stdout"));
  EXPECT_EQ(events[6]["message"], "slow");

  // The suite's time differs from run to run, so only its type is checked. It is then erased from
  // a copy, and the rest is compared whole, which also catches an extra or missing key.
  json last = events.back();
  EXPECT_TRUE(last["exec_time"].is_number());
  last.erase("exec_time");
  EXPECT_EQ(last, json::parse(R"({"type":"suite","event":"failed","passed":1,"failed":1,"ignored":1,
                                  "measured":0,"filtered_out":0})"));
}

TEST(JsonReportTest, ShuffledRunCarriesItsSeed) {
  // The name filter leaves one test, hence a test_count of 1. The seed is given rather than drawn,
  // so the first line can be compared as exact text, key order included.
  const auto run = run_captured(TABLE, {"--format", "json", "--shuffle-seed", "99", "a_ok"});
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            R"({"type":"suite","event":"started","test_count":1,"shuffle_seed":99})");
}

TEST(JsonReportTest, ListingIsLibtestsDiscoveryStream) {
  // c_skip is the entry with an ignore reason, so both ignore fields have something to show. The
  // totals count what the filter selected, 1, not the table's 3.
  const auto run = run_captured(TABLE, {"--list", "--format", "json", "c_skip"});
  const std::vector<json> events = json_lines(run.out);
  ASSERT_EQ(events.size(), 3u) << run.out;
  EXPECT_EQ(events[0], json::parse(R"({"type":"suite","event":"discovery"})"));
  EXPECT_EQ(events[1]["event"], "discovered");
  EXPECT_EQ(events[1]["name"], "c_skip");
  EXPECT_EQ(events[1]["ignore"], true);
  EXPECT_EQ(events[1]["ignore_message"], "slow");
  EXPECT_EQ(events[2], json::parse(R"({"type":"suite","event":"completed","tests":1,"benchmarks":0,"total":1,
                                       "ignored":1})"));
}

TEST(JunitReportTest, IsWellFormedWhateverTheMessagesHold) {
  // No thread count is needed here: the checks look for pieces of the document and do not depend
  // on the order of the test cases.
  const auto run = run_captured(TABLE, {"--format", "junit"});
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(harness_test::xml_problem(run.out), "") << run.out;
  // Searching backwards from position 0 can match only at the very start, so this means "begins
  // with": nothing may come before the XML declaration.
  EXPECT_EQ(run.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
  // The counts are fixed by TABLE, while the duration and the UTC timestamp vary and are matched
  // by shape only.
  EXPECT_TRUE(std::regex_search(run.out, std::regex("<testsuite name=\"demo\" tests=\"3\" failures=\"1\" errors=\"0\" "
                                                    "skipped=\"1\" time=\"[0-9.]+\" "
                                                    "timestamp=\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\">")))
      << run.out;
  // NASTY_TEXT as JUnit must spell it. XML 1.0 cannot hold an escape character even as a
  // reference, so it becomes the visible text \x1B; each of the three invalid bytes becomes one
  // U+FFFD. The string stops before the carriage return, which the parts below add where they
  // check it, as &#13;, since an XML parser would turn a raw one into a newline.
  const std::string visible =
      "\\x1B[31mred\\x1B[0m ]]&gt; &lt;&amp;&quot;&apos; \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd cr";
  for (const std::string& part : std::vector<std::string>{
           "<testcase classname=\"demo\" name=\"a_ok\" time=\"",
           "<failure message=\"must be clean: " + visible + "&#13; end\"",
           "failed at tests/unit/harness/reporters_test.cpp:", "must be clean: " + visible,
           "<system-out>out: " + visible + "&#13; end\n</system-out>", "<skipped message=\"slow\"/>"}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part << "\nnot in:\n" << run.out;
  }
}

void cannot_start() { harness::fail_with_error("helper binary must be built: No such file or directory"); }
// An exception that is no assertion: JUnit must count it as an error and put the exception's type
// before its text.
void throws_unexpectedly() { throw std::runtime_error("boom"); }
void asserts() { QOR_ASSERT(1 + 1 == 3); }

constexpr TestRecord placed(std::string_view name, void (*body)(), std::size_t line) {
  TestRecord test = record(name, body);
  test.source = {"demo.cpp", line, 10, line, 10 + name.size()};
  return test;
}

// Two errors, one failure and one pass, matching the suite totals below. The line numbers all
// differ, so a match on one cannot come from another test.
constexpr TestRecord ERRORS[] = {placed("a_cannot_start", &cannot_start, 12),
                                 placed("b_throws", &throws_unexpectedly, 20), placed("c_asserts", &asserts, 31),
                                 placed("d_passes", &passes, 40)};

TEST(JunitReportTest, TellsErrorsFromFailuresAndGivesTheLine) {
  const auto run = run_captured(ERRORS, {"--format", "junit"});
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(harness_test::xml_problem(run.out), "") << run.out;
  // The pieces that reach a time attribute stop at its opening quote, because the value changes
  // with each run.
  for (const std::string& part : std::vector<std::string>{
           R"(<testsuite name="demo" tests="4" failures="1" errors="2" skipped="0" )",
           R"(name="a_cannot_start" time=")", R"(file="demo.cpp" line="12">)",
           R"(<error message="helper binary must be built: No such file or directory" type="error">)",
           R"(<error message="std::runtime_error: boom" type="error">)",
           R"(<failure message="assertion failed: 1 + 1 == 3" type="assertion">)", R"(line="40">)"}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part << "\nnot in:\n" << run.out;
  }
}

// The split between errors and failures belongs to JUnit. Here the same test reads FAILED, and the
// place shown is that of the failing call in this source file, not the record's demo.cpp.
TEST(PrettyReportTest, ShowsATestErrorExactlyAsAnAssertionFailure) {
  const auto run = run_captured(ERRORS, {"a_cannot_start"});
  EXPECT_NE(run.out.find("test a_cannot_start ... FAILED\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("failed at tests/unit/harness/reporters_test.cpp:"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(":\nhelper binary must be built: No such file or directory\n"), std::string::npos) << run.out;
}

TEST(JsonReportTest, GivesEachTestsTimeOnlyWithReportTime) {
  const auto run = run_captured(TABLE, {"--format", "json", "--report-time", "a_ok"});
  const std::vector<json> events = json_lines(run.out);
  // Four events for the one selected test: suite started, a_ok started, a_ok ok, suite finished.
  // Index 2 is therefore the result that carries the time.
  ASSERT_EQ(events.size(), 4u) << run.out;
  EXPECT_TRUE(events[2]["exec_time"].is_number()) << run.out;
}

class UnwritableReportTest : public testing::TestWithParam<harness_test::UnwritableCase> {};

TEST_P(UnwritableReportTest, ClosedPipeGives101) {
  os::Pipe pipe = os::make_pipe("the report's closed pipe");
  // With the only reader gone before the run starts, writes to the pipe fail instead of filling
  // its buffer.
  pipe.read_end.reset();
  const harness_test::Argv argv(GetParam().args);
  int status = -1;
  {
    // The redirects live in an inner scope so that they end before the status is checked;
    // otherwise GoogleTest's own message about a failure would go to the closed pipe.
    const harness_test::FdRedirect out(os::STANDARD_OUTPUT, pipe.write_end.get());
    const harness_test::FdRedirect err(os::STANDARD_ERROR);
    // Without SIGPIPE ignored, this would kill the test program.
    status = harness::run_tests(TABLE, argv.argc(), argv.argv());
  }
  EXPECT_EQ(status, 101);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableReportTest, testing::ValuesIn(harness_test::console_report_cases()),
                         unit_test::ByLabel());

// Returns normally after warning, so the test counts as passed. The second warning takes
// NASTY_TEXT through each report's escaping.
void warns_twice_and_passes() {
  harness::report_warning("first: could not remove /tmp/x");
  harness::report_warning(std::string("second: ") + NASTY_TEXT);
}
// What it would have left had it been given up, it put right: no warning.
void withdraws_and_passes() { const harness::WarningIfAbandoned note("must not be shown"); }
// The warning comes before the assertion, so it is already on record when the body fails.
void warns_and_fails() {
  harness::report_warning("left something");
  QOR_ASSERT(1 + 1 == 3);
}

// The silent test sits between the two that warn, so a warning credited to a neighbour would show.
// The verdicts are ok, ok, failed.
constexpr TestRecord WARNING_TABLE[] = {record("a_warns", &warns_twice_and_passes),
                                        record("b_withdraws", &withdraws_and_passes),
                                        record("c_warns_and_fails", &warns_and_fails)};

TEST(WarningReportTest, NamesEachWarningInJsonAndOnStandardErrorAndLeavesTheVerdict) {
  // One thread fixes both the event order, with results at indices 2, 4 and 6, and the order of
  // the lines on standard error.
  const auto run = run_captured(WARNING_TABLE, {"--format", "json", "--test-threads", "1"});
  EXPECT_EQ(run.status, 101);  // c_warns_and_fails alone
  const std::vector<json> events = json_lines(run.out);
  ASSERT_EQ(events.size(), 8u) << run.out;
  EXPECT_EQ(events[2]["event"], "ok") << run.out;
  EXPECT_EQ(
      events[2]["warnings"],
      json::parse(
          R"(["first: could not remove /tmp/x", "second: \u001b[31mred\u001b[0m ]]> <&\"' \ufffd\ufffd\ufffd cr\r end"])"))
      << run.out;
  EXPECT_EQ(events[4]["event"], "ok") << run.out;
  // A test without warnings has no such key at all, not an empty array.
  EXPECT_FALSE(events[4].contains("warnings")) << run.out;
  EXPECT_EQ(events[6]["event"], "failed") << run.out;
  EXPECT_EQ(events[6]["warnings"], json::parse(R"(["left something"])")) << run.out;
  EXPECT_EQ(events[7]["passed"], 2) << run.out;

  // Compared whole, so each warning must appear once, in order, with nothing else around it.
  // Control characters are spelled out, the carriage return as \x0D, but markup stays as it is
  // because this is not XML.
  EXPECT_EQ(run.err,
            "warning: test a_warns: first: could not remove /tmp/x\n"
            "warning: test a_warns: second: \\x1B[31mred\\x1B[0m ]]> <&\"' \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd "
            "cr\\x0D end\n"
            "warning: test c_warns_and_fails: left something\n");
}

TEST(WarningReportTest, JunitGivesEachTestItsWarningsAsSystemErr) {
  const auto run = run_captured(WARNING_TABLE, {"--format", "junit", "--test-threads", "1"});
  EXPECT_EQ(harness_test::xml_problem(run.out), "") << run.out;
  EXPECT_NE(run.out.find(R"(failures="1" errors="0")"), std::string::npos) << run.out;
  const std::size_t a_case = run.out.find(R"(name="a_warns")");
  const std::size_t b_case = run.out.find(R"(name="b_withdraws")");
  ASSERT_NE(a_case, std::string::npos);
  ASSERT_NE(b_case, std::string::npos);
  // Both warnings share one element, one line each, with the same escaping as a failure message.
  const std::string a_warnings =
      "<system-err>warning: first: could not remove /tmp/x\nwarning: second: \\x1B[31mred\\x1B[0m ]]&gt; "
      "&lt;&amp;&quot;&apos; \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd cr&#13; end\n</system-err>";
  // The first system-err after a_warns begins must be exactly this block. The next check puts it
  // before b_withdraws, and also fails if the block is absent, since npos is larger than any
  // position.
  EXPECT_EQ(run.out.find(a_warnings), run.out.find("<system-err>", a_case)) << run.out;
  EXPECT_LT(run.out.find(a_warnings), b_case) << run.out;
  // The first system-err after b_withdraws begins is the one of c_warns_and_fails, so b_withdraws
  // has none of its own.
  EXPECT_EQ(run.out.find("<system-err>", b_case), run.out.find("<system-err>warning: left something\n</system-err>"))
      << run.out;
  EXPECT_EQ(run.out.find("must not be shown"), std::string::npos) << run.out;
}

// The console reports and the log carry the warnings too, whatever the
// verdicts: a reader of any one report sees what was left behind.
TEST(WarningReportTest, ConsoleReportsAndTheLogNameEachWarning) {
  // Runs from the heading to the result line without a gap, so the list must hold these three
  // warnings only and stand directly before the result.
  const std::string section =
      "\nwarnings:\n"
      "    test a_warns: first: could not remove /tmp/x\n"
      "    test a_warns: second: \\x1B[31mred\\x1B[0m ]]> <&\"' \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd cr\\x0D end\n"
      "    test c_warns_and_fails: left something\n"
      "\ntest result: FAILED.";
  for (const char* format : {"pretty", "terse"}) {
    const auto run = run_captured(WARNING_TABLE, {"--format", format, "--test-threads", "1"});
    EXPECT_NE(run.out.find(section), std::string::npos) << format << ":\n" << run.out;
    EXPECT_EQ(run.out.find("must not be shown"), std::string::npos) << run.out;
  }

  const unit_test::ScratchDir scratch;
  const std::filesystem::path log_path = scratch.path() / "run.log";
  (void)run_captured(WARNING_TABLE, {"--test-threads", "1", "--logfile", log_path.string()});
  // In the log each verdict comes first and its warnings follow. The fallback text makes a missing
  // file show up as a readable mismatch.
  EXPECT_EQ(unit_test::read_bytes(log_path).value_or("(no log)"),
            "ok a_warns\n"
            "warning a_warns: first: could not remove /tmp/x\n"
            "warning a_warns: second: \\x1B[31mred\\x1B[0m ]]> <&\"' \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd cr\\x0D end\n"
            "ok b_withdraws\n"
            "failed c_warns_and_fails\n"
            "warning c_warns_and_fails: left something\n");
}

TEST(WarningReportTest, OutsideATestGoesToStandardErrorAtOnce) {
  const harness_test::FdRedirect err(os::STANDARD_ERROR);
  { const harness::WarningIfAbandoned note("only if given up"); }
  // With no test running there is no name to print, so the line has only the prefix and the text.
  // The terminal's clear-screen sequence must arrive as visible characters.
  harness::report_warning("no test\x1b[2J here");
  // Read while the redirect is still in place, right after the call. The exact match also shows
  // that the note above, which was not given up, printed nothing.
  EXPECT_EQ(err.text(), "warning: no test\\x1B[2J here\n");
}

}  // namespace
}  // namespace reporters_test
