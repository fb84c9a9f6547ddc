// The test engines' protocol: sharding by variables or options, the shard
// status files, the JUnit report to XML_OUTPUT_FILE, TESTBRIDGE_TEST_ONLY
// as a filter and the premature-exit file; first the rules one by one, then
// run_tests under the variables.
#include "internal/test_engine_protocol.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "harness/assertions.hpp"
#include "run_captured.hpp"
#include "test_only/by_label.hpp"
#include "test_only/scoped_env.hpp"
#include "test_only/scratch_dir.hpp"
#include "test_only/xml_well_formed.hpp"

namespace test_engine_protocol_test {
namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

using namespace harness::internal;
using harness_test::record;
using harness_test::run_captured;
using unit_test::ScopedEnv;
namespace fs = std::filesystem;

using Variables = std::map<std::string, std::string>;

// Puts a map in place of the process environment, so the rules can be tested without setting real
// variables. A name that is absent yields null, as getenv does, which keeps unset apart from set
// but empty. The pointers handed out lead into the caller's map and are valid only while it lives.
TestEngine engine_of(const Variables& variables) {
  return read_test_engine([&](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  });
}

struct ShardCase {
  const char* label;
  Variables variables;
  std::vector<std::string> args;  // the command line
  std::optional<Shard> shard;     // when resolved
  // When this is set, the shard member is not looked at.
  const char* error = nullptr;    // else: the whole message
};

class ShardTest : public testing::TestWithParam<ShardCase> {};

TEST_P(ShardTest, ComesFromTheCommandLineThenBazelsVariablesThenGoogleTests) {
  const ShardCase& c = GetParam();
  const harness_test::Argv argv(c.args);
  // The parser gets a lookup that finds nothing, so variables of the surrounding process cannot
  // leak into the options. The case's own variables enter later, through engine_of.
  const CommandLine parsed =
      parse_command_line(argv.argc(), argv.argv(), [](const char*) -> const char* { return nullptr; });
  // The pointer leads into parsed, which therefore has to outlive it. The message after the
  // assertion is evaluated only on failure, when the variant does hold the error.
  const auto* options = std::get_if<Options>(&parsed);
  ASSERT_NE(options, nullptr) << std::get<CommandLineError>(parsed).message;
  const auto shard = resolve_shard(*options, engine_of(c.variables));
  if (c.error != nullptr) {
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(shard));
    EXPECT_EQ(std::get<CommandLineError>(shard).message, c.error);
    return;
  }
  ASSERT_TRUE(std::holds_alternative<std::optional<Shard>>(shard)) << std::get<CommandLineError>(shard).message;
  // There are two layers here: the variant tells an error from an answer, and the optional inside
  // it tells a shard from a run that is not split at all.
  const auto& resolved = std::get<std::optional<Shard>>(shard);
  // This has to stop the test on a mismatch, because the lines below read c.shard whenever a shard
  // was resolved.
  ASSERT_EQ(resolved.has_value(), c.shard.has_value());
  if (resolved) {
    EXPECT_EQ(resolved->index, c.shard->index);
    EXPECT_EQ(resolved->count, c.shard->count);
  }
}

// The sources are ranked, not merged: with both pairs of variables set, 1 of 3 wins over 4 of 5.
// Once the command line gives a shard, the variables are not even checked, so a total of 0 does no
// harm there. Indexes start at 0, which makes 3 of 3 the first one out of range. A count without
// an index means index 0 on the command line, but a total without an index is an error among the
// variables.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShardTest,
    testing::Values(
        ShardCase{"none", {}, {}, std::nullopt},
        ShardCase{"bazel", {{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "2"}}, {}, Shard{2, 3}},
        ShardCase{"googletest", {{"GTEST_TOTAL_SHARDS", "4"}, {"GTEST_SHARD_INDEX", "0"}}, {}, Shard{0, 4}},
        ShardCase{"bazel_before_googletest",
                  {{"TEST_TOTAL_SHARDS", "3"},
                   {"TEST_SHARD_INDEX", "1"},
                   {"GTEST_TOTAL_SHARDS", "5"},
                   {"GTEST_SHARD_INDEX", "4"}},
                  {},
                  Shard{1, 3}},
        ShardCase{"command_line_before_variables",
                  {{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "1"}},
                  {"--shard-index", "0", "--shard-count", "2"},
                  Shard{0, 2}},
        ShardCase{"command_line_before_bad_variables",
                  {{"TEST_TOTAL_SHARDS", "0"}},
                  {"--shard-index=1", "--shard-count=4"},
                  Shard{1, 4}},
        ShardCase{"count_alone_runs_the_first_shard", {}, {"--shard-count", "2"}, Shard{0, 2}},
        ShardCase{"empty_variables_are_unset", {{"TEST_TOTAL_SHARDS", ""}, {"TEST_SHARD_INDEX", ""}}, {}, std::nullopt},
        ShardCase{"index_not_below_total",
                  {{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "3"}},
                  {},
                  std::nullopt,
                  "error: TEST_SHARD_INDEX must be below TEST_TOTAL_SHARDS (3), got 3"},
        ShardCase{"total_of_zero",
                  {{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "0"}},
                  {},
                  std::nullopt,
                  "error: TEST_TOTAL_SHARDS must be a positive integer, got \"0\""},
        ShardCase{"index_not_a_number",
                  {{"GTEST_TOTAL_SHARDS", "2"}, {"GTEST_SHARD_INDEX", "one"}},
                  {},
                  std::nullopt,
                  "error: GTEST_SHARD_INDEX must be a whole number, got \"one\""},
        ShardCase{"negative_index",
                  {{"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "-1"}},
                  {},
                  std::nullopt,
                  "error: TEST_SHARD_INDEX must be a whole number, got \"-1\""},
        ShardCase{"total_without_index",
                  {{"TEST_TOTAL_SHARDS", "2"}},
                  {},
                  std::nullopt,
                  "error: TEST_TOTAL_SHARDS is set but TEST_SHARD_INDEX is not; set both to run one shard, or "
                  "neither"}),
    unit_test::ByLabel());

TEST(EngineRequestsTest, AddTheJunitReportAndTheFilterOnlyWhenTheCommandLineGivesNone) {
  const TestEngine engine = engine_of({{"XML_OUTPUT_FILE", "/out/test.xml"}, {"TESTBRIDGE_TEST_ONLY", "beta"}});
  Options given;
  // A report already asked for shows that the engine's is appended after it, at index 1, and does
  // not replace it.
  given.report_files.push_back({.format = ReportFormat::json, .path = "r.json"});
  const Options without_filter = with_engine_requests(given, engine);
  ASSERT_EQ(without_filter.report_files.size(), 2u);
  EXPECT_EQ(without_filter.report_files[1].format, ReportFormat::junit);
  EXPECT_EQ(without_filter.report_files[1].path, "/out/test.xml");
  // The entry remembers which variable it came from; a refusal can then name the variable, as a
  // later test expects.
  EXPECT_EQ(without_filter.report_files[1].variable, "XML_OUTPUT_FILE");
  EXPECT_EQ(without_filter.filters, std::vector<std::string>{"beta"});

  // A filter on the command line replaces the engine's; merging them would give both "alpha" and
  // "beta".
  given.filters = {"alpha"};
  EXPECT_EQ(with_engine_requests(given, engine).filters, std::vector<std::string>{"alpha"});
  EXPECT_EQ(with_engine_requests(given, engine_of({})).report_files.size(), 1u);
}

// run_tests under the engine's variables, each test in a directory of its
// own for the files the engine names.
int g_bodies_run = 0;
// Neither this nor the counter above has a lock, so a run here that gets as far as its bodies must
// use one test thread.
bool g_premature_exit_file_seen = false;

void passes() { ++g_bodies_run; }
void fails() {
  // Counted before the assertion, so that a failing body is counted too.
  ++g_bodies_run;
  QOR_ASSERT_MSG(false, "must not happen");
}
// Looks from inside a body, the one place where the file can be seen while the run is still going
// on.
void looks_for_the_premature_exit_file() {
  ++g_bodies_run;
  const char* path = ::getenv("TEST_PREMATURE_EXIT_FILE");
  g_premature_exit_file_seen = path != nullptr && fs::exists(path);
}

// Positions matter to the shard tests, so adding or moving a record changes their expected names
// and counts. The failing c_fails gives a full run the status 101.
constexpr harness::TestRecord TABLE[] = {
    record("a_passes", &passes), record("b_passes", &passes),
    record("c_fails", &fails),   record("d_looks", &looks_for_the_premature_exit_file),
    record("e_passes", &passes), record("f_ignored", &passes, true)};

class EngineRunTest : public testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, but these globals outlive it and would carry
  // counts over.
  void SetUp() override {
    g_bodies_run = 0;
    g_premature_exit_file_seen = false;
  }
  [[nodiscard]] std::string path(const char* name) const { return (dir_.path() / name).string(); }
  // A file that cannot be opened reads as an empty string, so a missing report shows up as a
  // failed comparison in the caller.
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Declared before the variables and so destroyed after them. The ScopedEnv objects inside a test
  // body are newer than all of these members and are gone before them.
  unit_test::ScratchDir dir_;
  // The variables of an engine that may run these very tests.
  ScopedEnv no_threads_{"QOR_TEST_THREADS", nullptr};
  ScopedEnv no_time_limit_{"QOR_TEST_TIMEOUT", nullptr};
  // An inherited shard would cut the table down and upset the expected names and counts.
  ScopedEnv no_total_{"TEST_TOTAL_SHARDS", nullptr};
  ScopedEnv no_index_{"TEST_SHARD_INDEX", nullptr};
  ScopedEnv no_gtest_total_{"GTEST_TOTAL_SHARDS", nullptr};
  ScopedEnv no_gtest_index_{"GTEST_SHARD_INDEX", nullptr};
  ScopedEnv no_status_{"TEST_SHARD_STATUS_FILE", nullptr};
  ScopedEnv no_gtest_status_{"GTEST_SHARD_STATUS_FILE", nullptr};
  // With an inherited path, the runs in here would write their reports over the outer engine's.
  ScopedEnv no_xml_{"XML_OUTPUT_FILE", nullptr};
  ScopedEnv no_filter_{"TESTBRIDGE_TEST_ONLY", nullptr};
  // A run removes this file when it ends, so an inherited path would cost the outer run its
  // marker.
  ScopedEnv no_premature_exit_{"TEST_PREMATURE_EXIT_FILE", nullptr};
};

// Positions 1 and 4 of six: b_passes and e_passes, in the list and in the
// run alike; the two status files say that the program shards.
TEST_F(EngineRunTest, AShardRunsAndListsEveryNthTestAndTouchesTheStatusFiles) {
  const ScopedEnv total("TEST_TOTAL_SHARDS", "3");
  const ScopedEnv index("TEST_SHARD_INDEX", "1");
  const ScopedEnv status("TEST_SHARD_STATUS_FILE", path("status"));
  const ScopedEnv gtest_status("GTEST_SHARD_STATUS_FILE", path("gtest-status"));
  const auto listed = run_captured(TABLE, {"--list", "--format", "terse"});
  EXPECT_EQ(listed.out, "b_passes: test\ne_passes: test\n");

  const auto run = run_captured(TABLE, {"--format", "terse", "--test-threads", "1"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // The counter covers both calls since SetUp, so this also shows that listing ran no body.
  EXPECT_EQ(g_bodies_run, 2);
  EXPECT_NE(run.out.find("2 passed; 0 failed; 0 ignored; 0 measured; 4 filtered out"), std::string::npos) << run.out;
  // Both files are expected although the shard itself came from Bazel's pair of variables alone.
  EXPECT_TRUE(fs::exists(path("status")));
  EXPECT_TRUE(fs::exists(path("gtest-status")));
}

// The order of the two steps decides the result. Skipping d_looks first moves e_passes from
// position 4 to 3, into the second shard of two. Splitting the whole table first would give
// positions 1, 3 and 5, and e_passes would be lost.
TEST_F(EngineRunTest, ShardsFromTheCommandLineSplitWhatTheFiltersSelect) {
  // a_passes, b_passes, c_fails, e_passes; the second of two: b and e.
  const auto run =
      run_captured(TABLE, {"--format", "terse", "--skip", "d_", "--shard-index", "1", "--shard-count", "2", "--list"});
  EXPECT_EQ(run.out, "b_passes: test\ne_passes: test\n");
}

TEST_F(EngineRunTest, ABadShardVariableIsRefusedBeforeAnyTestAndTheEnginesReportSaysWhy) {
  const ScopedEnv total("TEST_TOTAL_SHARDS", "2");
  const ScopedEnv index("TEST_SHARD_INDEX", "2");
  const ScopedEnv xml("XML_OUTPUT_FILE", path("test.xml"));
  const auto run = run_captured(TABLE, {});
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(g_bodies_run, 0);
  EXPECT_NE(run.err.find("error: TEST_SHARD_INDEX must be below TEST_TOTAL_SHARDS (2), got 2"), std::string::npos)
      << run.err;
  // The refusal comes before any test, yet the report must exist and be well formed, since an
  // engine that reads only this file would otherwise not learn the reason.
  const std::string junit = read(path("test.xml"));
  EXPECT_EQ(harness_test::xml_problem(junit), "") << junit;
  EXPECT_NE(junit.find("run refused: TEST_SHARD_INDEX must be below"), std::string::npos) << junit;
}

// The engine's file is the JUnit report the --report option would write,
// byte for byte but for the times.
TEST_F(EngineRunTest, XmlOutputFileGetsTheJunitReport) {
  const ScopedEnv xml("XML_OUTPUT_FILE", path("test.xml"));
  // One run writes both reports, to different paths, so any difference left after masking the
  // times comes from how the file was requested.
  const auto run = run_captured(TABLE, {"--test-threads", "1", "--report", "junit=" + path("asked.xml")});
  EXPECT_EQ(run.status, 101);
  // Replaces each time and timestamp attribute, value included, with a plain T.
  const auto untimed = [](const std::string& text) {
    static const std::regex TIMES(R"#((time="[0-9.]+"|timestamp="[^"]+"))#");
    return std::regex_replace(text, TIMES, "T");
  };
  const std::string junit = read(path("test.xml"));
  EXPECT_EQ(harness_test::xml_problem(junit), "") << junit;
  EXPECT_NE(junit.find("<failure message=\"must not happen\""), std::string::npos) << junit;
  EXPECT_EQ(untimed(junit), untimed(read(path("asked.xml"))));
}

// The variable and the option name the same path here, and the run is refused instead of writing
// two reports to one file. The message has to show the variable, because the user never typed that
// path as an option.
TEST_F(EngineRunTest, XmlOutputFileThatIsAlsoAskedForIsRefusedByItsVariable) {
  const ScopedEnv xml("XML_OUTPUT_FILE", path("test.xml"));
  const auto run = run_captured(TABLE, {"--report", "junit=" + path("test.xml")});
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(g_bodies_run, 0);
  EXPECT_NE(run.err.find("XML_OUTPUT_FILE=" + path("test.xml")), std::string::npos) << run.err;
}

TEST_F(EngineRunTest, TestbridgeFilterSelectsWhenTheCommandLineGivesNoFilter) {
  const ScopedEnv filter("TESTBRIDGE_TEST_ONLY", "c_fails");
  EXPECT_EQ(run_captured(TABLE, {"--list", "--format", "terse"}).out, "c_fails: test\n");
  // Filters select what matches any of them, so a merged filter would have listed c_fails here as
  // well.
  EXPECT_EQ(run_captured(TABLE, {"--list", "--format", "terse", "e_"}).out, "e_passes: test\n");
}

TEST_F(EngineRunTest, PrematureExitFileIsThereDuringTheRunAndGoneAfterAFailedOne) {
  const ScopedEnv premature_exit("TEST_PREMATURE_EXIT_FILE", path("premature-exit"));
  // With one thread the tests go in table order, so d_looks checks for the file after c_fails has
  // already failed.
  const auto run = run_captured(TABLE, {"--test-threads", "1"});
  EXPECT_EQ(run.status, 101);
  EXPECT_TRUE(g_premature_exit_file_seen);
  EXPECT_FALSE(fs::exists(path("premature-exit")));
}

TEST_F(EngineRunTest, AStatusFileThatCannotBeCreatedIsRefusedNamingItsVariable) {
  const ScopedEnv total("GTEST_TOTAL_SHARDS", "2");
  const ScopedEnv index("GTEST_SHARD_INDEX", "0");
  // The directory "missing" is never made, which is why creating a file in it fails with the
  // system's "No such file or directory".
  const ScopedEnv status("GTEST_SHARD_STATUS_FILE", path("missing/status"));
  const auto run = run_captured(TABLE, {});
  EXPECT_EQ(run.status, 101);
  // A status file that cannot be made stops the run before its first body.
  EXPECT_EQ(g_bodies_run, 0);
  EXPECT_NE(run.err.find("error: cannot create the shard status file " + path("missing/status") +
                         " (GTEST_SHARD_STATUS_FILE): No such file or directory"),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace test_engine_protocol_test
