// How run_tests uses threads: at most the count at once, table order with one
// thread, a replayable shuffled order, and threads named after their tests
// where the system names threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "os/thread_name.hpp"
#include "run_captured.hpp"
#include "test_only/by_label.hpp"
#include "test_only/scoped_env.hpp"

using unit_test::ScopedEnv;

namespace {

using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

using harness::TestRecord;
using harness_test::record;
using harness_test::run_captured;

// The first bodies wait until `g_expected` of them are inside at once (a
// generous timeout only keeps a broken harness from hanging the test); from
// then on bodies pass straight through. Reaching the count shows that many
// run together; the maximum shows no more ever did.
std::mutex g_mutex;
std::condition_variable g_changed;
int g_inside = 0;
int g_max_inside = 0;
int g_expected = 1;
bool g_reached = false;

void waits_for_company() {
  std::unique_lock lock(g_mutex);
  g_max_inside = std::max(g_max_inside, ++g_inside);
  g_reached = g_reached || g_inside >= g_expected;
  g_changed.notify_all();
  g_changed.wait_for(lock, std::chrono::seconds(10), [] { return g_reached; });
  --g_inside;
}

constexpr TestRecord SIX[] = {record("t1", &waits_for_company), record("t2", &waits_for_company),
                              record("t3", &waits_for_company), record("t4", &waits_for_company),
                              record("t5", &waits_for_company), record("t6", &waits_for_company)};

struct CapCase {
  const char* label;
  std::vector<std::string> args;
  const char* thread_variable;
  int cap;
};

class ThreadCapTest : public testing::TestWithParam<CapCase> {};

TEST_P(ThreadCapTest, RunsExactlyTheCountAtOnce) {
  const ScopedEnv variable("QOR_TEST_THREADS", GetParam().thread_variable);
  g_inside = 0;
  g_max_inside = 0;
  g_reached = false;
  g_expected = GetParam().cap;
  const auto run = run_captured(SIX, GetParam().args);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(g_max_inside, GetParam().cap);
}

// Six tests, so that every batch can fill up to the count.
INSTANTIATE_TEST_SUITE_P(Cases, ThreadCapTest,
                         testing::Values(CapCase{"one", {"--test-threads", "1"}, nullptr, 1},
                                         CapCase{"two", {"--test-threads=2"}, nullptr, 2},
                                         CapCase{"three_from_variable", {}, "3", 3},
                                         CapCase{"command_line_beats_variable", {"--test-threads", "2"}, "6", 2}),
                         unit_test::ByLabel());

// Each test's body records its own name, and the name of the thread it runs
// on (nothing where threads cannot be named).
std::vector<std::string> g_started;
std::vector<std::optional<std::string>> g_thread_names;

template <const char* NAME>
void records_its_start() {
  std::optional<std::string> thread_name = os::current_thread_name();
  std::lock_guard lock(g_mutex);
  g_started.emplace_back(NAME);
  g_thread_names.push_back(std::move(thread_name));
}

constexpr char ALPHA[] = "alpha";
constexpr char BETA[] = "beta_with_a_rather_long_name";
constexpr char DELTA[] = "delta";
constexpr char GAMMA[] = "gamma";
constexpr TestRecord NAMED[] = {record(ALPHA, &records_its_start<ALPHA>), record(BETA, &records_its_start<BETA>),
                                record(DELTA, &records_its_start<DELTA>), record(GAMMA, &records_its_start<GAMMA>)};
const std::vector<std::string> TABLE_ORDER = {ALPHA, BETA, DELTA, GAMMA};

std::vector<std::string> start_order(std::vector<std::string> args) {
  g_started.clear();
  g_thread_names.clear();
  const auto run = run_captured(NAMED, std::move(args));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  return g_started;
}

TEST(TestThreadsTest, OneThreadStartsInTableOrderOnThreadsNamedAfterTheTests) {
  EXPECT_EQ(start_order({"--test-threads", "1"}), TABLE_ORDER);
  using Names = std::vector<std::optional<std::string>>;
  const Names named = {"alpha", "beta_with_a_rat", "delta", "gamma"};
  EXPECT_EQ(g_thread_names, os::can_name_threads() ? named : Names(TABLE_ORDER.size(), std::nullopt));
}

TEST(TestThreadsTest, ShuffleSeedReplaysTheSameOrder) {
  const auto first = start_order({"--test-threads", "1", "--shuffle-seed", "12345"});
  EXPECT_EQ(start_order({"--test-threads", "1", "--shuffle-seed", "12345"}), first);
  EXPECT_TRUE(std::is_permutation(first.begin(), first.end(), g_started.begin()));
  // Over a handful of seeds the order must change at least once.
  bool reordered = false;
  for (const char* seed : {"1", "2", "3", "4", "5"}) {
    reordered = reordered || start_order({"--test-threads", "1", "--shuffle-seed", seed}) != TABLE_ORDER;
  }
  EXPECT_TRUE(reordered);
}

TEST(TestThreadsTest, ShuffleWithoutSeedPrintsTheSeedItUsed) {
  g_started.clear();
  const auto run = run_captured(NAMED, {"--shuffle", "--test-threads", "1"});
  std::smatch seed;
  ASSERT_TRUE(std::regex_search(run.out, seed, std::regex(R"(\(shuffle seed: (\d+)\))"))) << run.out;
  const auto order = g_started;
  EXPECT_EQ(start_order({"--test-threads", "1", "--shuffle-seed", seed[1].str()}), order);
}

}  // namespace
