// The report files: written beside the console report, each a whole report
// at every moment; refused before any test runs when a path cannot take a
// report or two reports would share one file; and, when the run itself is
// refused, replaced by a report that says so. What only POSIX has (links,
// FIFOs, sockets, devices, modes, inodes) is in posix/.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "json_lines.hpp"
#include "os/path_text.hpp"
#include "report_file_fixture.hpp"
#include "run_captured.hpp"
#include "test_only/by_label.hpp"
#include "test_only/file_bytes.hpp"
#include "test_only/scoped_env.hpp"
#include "test_only/xml_well_formed.hpp"

namespace report_file_test {

// Beside the cases' structs, where argument-dependent lookup finds it.
using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): for the cases defined here

using harness_test::json_lines;
using harness_test::run_captured;
using nlohmann::json;
using unit_test::ScopedEnv;

TEST_F(ReportFileTest, WritesJunitJsonAndTheLogBesideThePrettyConsole) {
  const auto run = run_captured(TABLE, {"--test-threads", "1", "--report", "junit=" + path("r.xml"), "--report",
                                        "json=" + path("r.json"), "--logfile", path("run.log")});
  EXPECT_EQ(run.status, 101);
  EXPECT_NE(run.out.find("test b_fails ... FAILED\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("<testsuites"), std::string::npos);

  const std::string junit = read(path("r.xml"));
  EXPECT_EQ(harness_test::xml_problem(junit), "") << junit;
  EXPECT_NE(junit.find("<failure message=\"must not happen\""), std::string::npos) << junit;
  EXPECT_NE(junit.find("tests=\"2\" failures=\"1\""), std::string::npos) << junit;

  const std::vector<json> events = json_lines(read(path("r.json")));
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events.back()["type"], "suite");
  EXPECT_EQ(events.back()["event"], "failed");

  EXPECT_EQ(read(path("run.log")), "ok a_ok\nfailed b_fails\n");
  // Nothing beside them: the temporaries of the JUnit file were renamed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);
}

TEST_F(ReportFileTest, AFileThatCannotBeCreatedStopsTheRunBeforeAnyTest) {
  for (const char* option : {"junit=", "json="}) {
    const std::string missing = path("no/such/dir/r.xml");
    const auto run = run_captured(TABLE, {"--report", option + missing});
    EXPECT_EQ(run.status, 101);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(g_bodies_run, 0);
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
  }
}

// The path is UTF-8 text, on every system: a name outside ASCII takes each
// report under that very name (on Windows, whose names are UTF-16, not one
// read through the ANSI code page).
TEST_F(ReportFileTest, ANameOutsideAsciiTakesEveryReport) {
  const std::string name = "r\xc3\xa9sultat-\xe6\xb5\x8b\xe8\xaf\x95";  // "résultat-测试"
  const fs::path junit = dir_ / os::path_from_utf8(name + ".xml");
  const fs::path json_file = dir_ / os::path_from_utf8(name + ".json");
  const fs::path log = dir_ / os::path_from_utf8(name + ".log");
  const std::string dir = os::utf8_of(dir_);
  const auto run =
      run_captured(TABLE, {"--report", "junit=" + dir + "/" + name + ".xml", "--report",
                           "json=" + dir + "/" + name + ".json", "--logfile", dir + "/" + name + ".log", "a_ok"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string report = unit_test::read_bytes(junit).value_or("");
  EXPECT_EQ(harness_test::xml_problem(report), "") << report;
  EXPECT_NE(report.find(R"(name="a_ok")"), std::string::npos) << report;
  const std::vector<json> events = json_lines(unit_test::read_bytes(json_file).value_or(""));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["event"], "ok");
  EXPECT_EQ(unit_test::read_bytes(log), "ok a_ok\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);
}

// Two runs at one path: each replaces the file whole, so what is left is
// the one document of whichever run wrote last.
TEST_F(ReportFileTest, AReportAlreadyThereIsReplacedWholeNotWrittenInto) {
  write(path("r.xml"), "STALE" + std::string(100000, '-'));
  const auto run = run_captured(TABLE, {"--report", "junit=" + path("r.xml"), "a_ok"});
  EXPECT_EQ(run.status, 0);
  const std::string junit = read(path("r.xml"));
  EXPECT_EQ(harness_test::xml_problem(junit), "") << junit;
  EXPECT_EQ(junit.find("STALE"), std::string::npos);
}

TEST_P(SharedReportFileTest, IsRefusedBeforeAnyTestNamingBothOptions) { expect_refused_as_shared(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedReportFileTest,
    testing::Values(
        SharedFileCase{
            "junit_and_json",
            [](const fs::path& d) {
              return std::vector<std::string>{"--report", in_dir("junit=@/F", d), "--report", in_dir("json=@/F", d)};
            },
            "--report junit=@/F", "--report json=@/F"},
        SharedFileCase{
            "json_and_logfile",
            [](const fs::path& d) {
              return std::vector<std::string>{"--report", in_dir("json=@/F", d), "--logfile", in_dir("@/F", d)};
            },
            "--report json=@/F", "--logfile @/F"},
        SharedFileCase{
            "dot_slash_of_a_new_file",
            [](const fs::path& d) {
              return std::vector<std::string>{"--report", in_dir("junit=@/new", d), "--logfile", in_dir("@/./new", d)};
            },
            "--report junit=@/new", "--logfile @/./new"},
        SharedFileCase{
            "hard_link",
            [](const fs::path& d) {
              fs::create_hard_link(d / "F", d / "hard");
              return std::vector<std::string>{"--logfile", in_dir("@/hard", d), "--report", in_dir("junit=@/F", d)};
            },
            "--report junit=@/F", "--logfile @/hard"}),
    unit_test::ByLabel());

TEST_P(OddReportFileTest, IsRefusedBeforeAnyTestNamingTheFile) { expect_refused_as_odd(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, OddReportFileTest,
                         testing::Values(OddFileCase{"directory", [](const fs::path& d) { return in_dir("@/.", d); },
                                                     "a directory"}),
                         unit_test::ByLabel());

// A run refused before any test replaces the reports an earlier, passing run
// left, so that no CI page shows that pass for a run of nothing.
struct RefusalCase {
  const char* label;
  std::vector<std::string> args;
  const char* variable;  // set to `value` for the run
  const char* value;
  const char* reason;  // the refusal as the report names it
  // Which reports the refused run asks for: every kind (the JSON console, a
  // JUnit and a JSON file, the log), or the log alone, its only report.
  enum class Reports { every_kind, log_alone } reports = Reports::every_kind;
};

class RefusedRunReportTest : public ReportFileTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedRunReportTest, ReplacesEveryReportWithOneErrorNamingTheRefusal) {
  const RefusalCase& c = GetParam();
  ASSERT_EQ(run_captured(TABLE, {"--report", "junit=" + path("r.xml"), "--report", "json=" + path("r.json"),
                                 "--logfile", path("run.log"), "a_ok"})
                .status,
            0);
  const std::string earlier_junit = read(path("r.xml"));
  g_bodies_run = 0;
  const ScopedEnv variable(c.variable, c.value);
  std::vector<std::string> args = {"--logfile", path("run.log")};
  if (c.reports == RefusalCase::Reports::every_kind) {
    args.insert(args.end(),
                {"--format", "json", "--report", "junit=" + path("r.xml"), "--report", "json=" + path("r.json")});
  }
  args.insert(args.end(), c.args.begin(), c.args.end());
  const auto run = run_captured(TABLE, args);

  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(g_bodies_run, 0);
  EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  EXPECT_EQ(read(path("run.log")), "failed configuration\n");
  if (c.reports == RefusalCase::Reports::log_alone) {
    // The pretty console says no more than standard error, and a report not
    // asked for is left as it was.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read(path("r.xml")), earlier_junit);
    return;
  }
  const std::string message = std::string("run refused: ") + c.reason;
  const std::string junit = read(path("r.xml"));
  EXPECT_EQ(harness_test::xml_problem(junit), "") << junit;
  EXPECT_NE(junit.find(R"(tests="1" failures="0" errors="1")"), std::string::npos) << junit;
  EXPECT_NE(junit.find(R"(<testcase classname="demo" name="configuration")"), std::string::npos) << junit;
  std::string attribute = message;
  for (std::size_t quote = 0; (quote = attribute.find('"', quote)) != std::string::npos;) {
    attribute.replace(quote, 1, "&quot;");
  }
  EXPECT_NE(junit.find(R"(<error message=")" + attribute + R"(" type="error">)"), std::string::npos) << junit;
  EXPECT_EQ(junit.find("a_ok"), std::string::npos) << junit;

  for (const std::string& stream : {read(path("r.json")), run.out}) {
    const std::vector<json> events = json_lines(stream);
    ASSERT_EQ(events.size(), 4u) << stream;
    EXPECT_EQ(events[2]["name"], "configuration") << stream;
    EXPECT_EQ(events[2]["event"], "failed") << stream;
    EXPECT_NE(events[2]["stdout"].get<std::string>().find(message), std::string::npos) << stream;
    EXPECT_EQ(events[3]["failed"], 1) << stream;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRunReportTest,
    testing::Values(
        RefusalCase{"time_limit_variable",
                    {},
                    "QOR_TEST_TIMEOUT",
                    "abc",
                    "QOR_TEST_TIMEOUT must be a whole number of seconds from 1 to 31536000, got \"abc\""},
        RefusalCase{
            "thread_variable", {}, "QOR_TEST_THREADS", "0", "QOR_TEST_THREADS must be a positive integer, got \"0\""},
        RefusalCase{"command_line",
                    {"--test-timeout=0"},
                    "QOR_TEST_TIMEOUT",
                    nullptr,
                    "--test-timeout must be a whole number of seconds from 1 to 31536000, got \"0\""},
        RefusalCase{"shard_variable_with_the_log_alone",
                    {},
                    "TEST_SHARD_INDEX",
                    "1",
                    "TEST_SHARD_INDEX is set but TEST_TOTAL_SHARDS is not; set both to run one shard, or neither",
                    RefusalCase::Reports::log_alone}),
    unit_test::ByLabel());

}  // namespace
}  // namespace report_file_test
