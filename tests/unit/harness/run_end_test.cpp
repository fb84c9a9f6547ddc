// How a run ends when its tests do not: interrupted from outside (a signal
// on POSIX, the console's Ctrl+C on Windows: interruption_cases.hpp) it
// ends as that interruption ends a process after closing its reports, and
// past a time limit it ends with 101 and a complete report. Seen from
// outside, through interrupt_demo.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "interruption_cases.hpp"
#include "support/process/wait_status.hpp"
#include "test_only/by_label.hpp"
#include "test_only/demo_run.hpp"
#include "test_only/xml_well_formed.hpp"

namespace run_end_test {

// Beside SignalCase, where argument-dependent lookup finds it.
using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

namespace {

// A run of interrupt_demo.
class DemoRun : public harness_test::DemoRun {
 public:
  explicit DemoRun(const std::vector<std::string>& args, const std::vector<std::string>& environment = {})
      : harness_test::DemoRun(INTERRUPT_DEMO_PATH, args, environment) {}
};

using fixture::process::exit_code_of;

nlohmann::json last_json_line(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::string last;
  while (std::getline(lines, line)) last = line;
  return nlohmann::json::parse(last);
}

class InterruptedRunTest : public testing::TestWithParam<SignalCase> {};

TEST_P(InterruptedRunTest, ClosesEveryReportThenDiesByTheSameSignal) {
  const SignalCase& c = GetParam();
  no_core_dumps();
  DemoRun run({"--format", "json", "--test-threads", "1", "--report", "junit=@/r.xml", "--exact", c.test, "c_passes"});
  ASSERT_TRUE(run.wait_for_line(std::string("ready ") + c.test)) << run.err();
  run.send(c.signal);
  const auto status = run.wait();

  ASSERT_TRUE(status) << "still running";
  ASSERT_TRUE(ended_by_interruption(*status, c.signal));
  const std::string json = run.file("stdout");
  const nlohmann::json last = last_json_line(json);
  EXPECT_EQ(last["type"], "suite") << json;
  EXPECT_EQ(last["event"], "failed") << json;
  EXPECT_EQ(last["failed"], 1) << json;
  EXPECT_EQ(last["ignored"], 1) << json;  // c_passes, never started
  EXPECT_NE(json.find(c.message), std::string::npos) << json;

  const std::string junit = run.file("r.xml");
  EXPECT_EQ(harness_test::xml_problem(junit), "") << junit;
  EXPECT_NE(junit.find("errors=\"1\""), std::string::npos) << junit;
  EXPECT_NE(junit.find("<skipped message=\"not run: interrupted by"), std::string::npos) << junit;
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruptedRunTest, testing::ValuesIn(interruption_cases()), unit_test::ByLabel());

// The second interruption comes inside the grace the first gives the test:
// the run ends at once, by the second, without closing its report.
TEST(InterruptedRunTest, ASecondSignalEndsTheRunAtOnce) {
  const TwoInterruptions signals = two_interruptions();
  DemoRun run({"--format", "json", "--exact", "b_ignores_everything"});
  ASSERT_TRUE(run.wait_for_line("ready b_ignores_everything")) << run.err();
  run.send(signals.first);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  run.send(signals.second);
  const auto status = run.wait();
  ASSERT_TRUE(status) << "still running";
  EXPECT_TRUE(ended_by_interruption(*status, signals.second));
  const std::string json = run.file("stdout");
  EXPECT_EQ(json.find(R"("type":"suite","event":"failed")"), std::string::npos) << json;
}

TEST(TimedOutRunTest, EndsWith101AndACompleteReportWhenATestNeverEnds) {
  DemoRun run({"--format", "junit", "--test-timeout", "1", "--logfile", "@/run.log", "--exact", "b_ignores_everything",
               "c_passes"});
  const auto status = run.wait();

  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(exit_code_of(*status), 101);
  const std::string junit = run.file("stdout");
  EXPECT_EQ(harness_test::xml_problem(junit), "") << junit;
  EXPECT_NE(junit.find("<failure message=\"test timed out after 1 s and did not end within 1 s more; its thread was "
                       "abandoned\" type=\"assertion\">"),
            std::string::npos)
      << junit;
  EXPECT_NE(junit.find("<system-out>ignoring everything\n</system-out>"), std::string::npos) << junit;
  EXPECT_NE(run.file("run.log").find("ok c_passes\n"), std::string::npos);
}

// A run that nothing can heed: the JUnit file holds, at every moment, a
// whole document of what has finished, and the JSON file whole lines.
TEST(KilledRunTest, LeavesAWholeJunitDocumentOfTheTestsThatFinished) {
  DemoRun run({"--test-threads", "1", "--report", "junit=@/r.xml", "--report", "json=@/r.json", "--exact", "c_passes",
               "f_waits_for_interrupt"});
  ASSERT_TRUE(run.wait_for_line("ready f_waits_for_interrupt"));
  run.kill();
  const auto status = run.wait();
  ASSERT_TRUE(status) << "still running";
  EXPECT_NE(exit_code_of(*status), 0);

  const std::string junit = run.file("r.xml");
  EXPECT_EQ(harness_test::xml_problem(junit), "") << junit;
  // The suite is named after the program's file ("interrupt_demo.exe" on Windows).
  const std::string program = std::filesystem::path(INTERRUPT_DEMO_PATH).filename().string();
  EXPECT_NE(junit.find(R"(<testsuites name=")" + program + R"(" tests="1" failures="0" errors="0")"), std::string::npos)
      << junit;
  EXPECT_NE(junit.find(R"(name="c_passes")"), std::string::npos) << junit;
  const std::string json = run.file("r.json");
  ASSERT_TRUE(json.ends_with('\n')) << json;
  std::istringstream lines(json);
  std::vector<std::string> events;
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json event = nlohmann::json::parse(line);
    events.push_back(event.value("name", std::string("suite")) + " " + event["event"].get<std::string>());
  }
  EXPECT_EQ(events, (std::vector<std::string>{"suite started", "c_passes started", "c_passes ok",
                                              "f_waits_for_interrupt started"}))
      << json;
}

// Two tests at once, past their deadline by different amounts, each ending
// inside its grace: the first to end wakes the runner, which still gives the
// other its whole grace; each is judged on its own, and none is given up.
TEST(TimedOutRunTest, TestsRunningAtOnceThatEndInTheGraceEachGetTheirOwnVerdict) {
  DemoRun run({"--format", "json", "--test-threads", "2", "--test-timeout", "1", "--exact", "d_ends_early_in_the_grace",
               "e_ends_late_in_the_grace"});
  const auto status = run.wait();

  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(exit_code_of(*status), 101);
  const std::string json = run.file("stdout");
  std::istringstream lines(json);
  std::vector<std::string> sequence;
  std::size_t ended_late = 0;
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json event = nlohmann::json::parse(line);
    sequence.push_back(event.value("name", std::string("suite")) + " " + event["event"].get<std::string>());
    if (event["event"] == "failed" && event["type"] == "test") {
      const std::string output = event.value("stdout", "");
      // d ends at about 1.2 s, e at about 1.6 s.
      const char* const ended = event["name"] == "d_ends_early_in_the_grace"
                                    ? "test timed out after 1 s: it ended after 1\\.[23]\\d s"
                                    : "test timed out after 1 s: it ended after 1\\.[67]\\d s";
      EXPECT_TRUE(std::regex_search(output, std::regex(ended))) << event["name"] << ": " << output;
      EXPECT_EQ(output.find("abandoned"), std::string::npos) << output;
      ++ended_late;
    }
  }
  EXPECT_EQ(ended_late, 2u) << json;
  ASSERT_GE(sequence.size(), 3u) << json;
  // Both ran at once: both had started before either ended.
  EXPECT_EQ(sequence[1], "d_ends_early_in_the_grace started") << json;
  EXPECT_EQ(sequence[2], "e_ends_late_in_the_grace started") << json;
  EXPECT_EQ(sequence.back(), "suite failed") << json;
}

// A test engine tells a run that was killed from one that ended through the
// premature-exit file: there from the start, removed only by an end that
// returns an exit status, failed runs and given-up tests included.
constexpr const char* PREMATURE_EXIT_FILE = "TEST_PREMATURE_EXIT_FILE=@/premature-exit";

TEST(PrematureExitFileTest, IsCreatedAtTheStartAndLeftByARunThatDiesByASignal) {
  DemoRun run({"--exact", "a_waits_for_interrupt"}, {PREMATURE_EXIT_FILE});
  ASSERT_TRUE(run.wait_for_line("ready a_waits_for_interrupt"));
  EXPECT_TRUE(std::filesystem::exists(run.dir() / "premature-exit")) << "not created at the start";
  const int signal = interruption_cases().front().signal;
  run.send(signal);
  const auto status = run.wait();
  ASSERT_TRUE(status) << "still running";
  ASSERT_TRUE(ended_by_interruption(*status, signal));
  EXPECT_TRUE(std::filesystem::exists(run.dir() / "premature-exit")) << "removed by a run that died by " << signal;
}

TEST(PrematureExitFileTest, IsRemovedWhenATestWasGivenUpAndTheRunEndsWith101) {
  DemoRun run({"--test-timeout", "1", "--exact", "b_ignores_everything"}, {PREMATURE_EXIT_FILE});
  const auto status = run.wait();
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(exit_code_of(*status), 101);
  EXPECT_FALSE(std::filesystem::exists(run.dir() / "premature-exit"));
}

}  // namespace
}  // namespace run_end_test
