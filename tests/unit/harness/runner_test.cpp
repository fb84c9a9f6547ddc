// The runner's two rare paths, which run_tests cannot reach on demand: the
// note on a long-running test, and a test thread that cannot be started.
#include "harness/internal/runner.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "run_captured.hpp"

namespace {

using namespace harness::internal;
using harness_test::record;

// Records the events as "event name" lines; a body can wait for one.
class RecordingReporter final : public Reporter {
 public:
  void run_started(const RunStart&) override {}
  void test_started(const harness::TestRecord& test) override { add("started", test); }
  void test_running_long(const harness::TestRecord& test) override { add("long", test); }
  void test_finished(const TestOutcome& outcome) override { add("finished", *outcome.record); }
  void run_finished(const RunTotals&) override {}

  bool wait_for(const std::string& event) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return std::find(events_.begin(), events_.end(), event) != events_.end(); });
  }

  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  void add(const char* event, const harness::TestRecord& test) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::string(event) + " " + std::string(test.name));
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

RecordingReporter* g_reporter = nullptr;

// Ends only once the runner has said it runs long, so the note is certain.
void runs_until_noted() { ASSERT_TRUE(g_reporter->wait_for("long slow")); }
void quick() {}

TEST(RunnerTest, NotesALongRunningTestOnceAndLetsItFinish) {
  RecordingReporter reporter;
  g_reporter = &reporter;
  OutputSink sink(STDOUT_FILENO);
  static constexpr harness::TestRecord SLOW = record("slow", &runs_until_noted);
  const SelectedTest tests[] = {{&SLOW, false}};
  RunnerSettings settings;
  settings.max_parallel = 2;
  settings.long_running_after = std::chrono::milliseconds(1);

  const RunnerResult result = run_selected(tests, reporter, sink, settings);

  EXPECT_EQ(result.totals.passed, 1u);
  EXPECT_EQ(reporter.events(), (std::vector<std::string>{"started slow", "long slow", "finished slow"}));
}

int g_launches = 0;

std::jthread launch_once(std::function<void()> work) {
  if (++g_launches > 1) throw std::system_error(EAGAIN, std::system_category(), "pthread_create");
  return std::jthread(std::move(work));
}

TEST(RunnerTest, AThreadThatCannotStartStopsTheRunAfterTheRunningOnes) {
  static constexpr harness::TestRecord TABLE[] = {record("first", &quick), record("second", &quick),
                                                  record("third", &quick)};
  const std::vector<SelectedTest> tests = {{&TABLE[0], false}, {&TABLE[1], false}, {&TABLE[2], false}};
  RecordingReporter reporter;
  OutputSink sink(STDOUT_FILENO);
  RunnerSettings settings;
  settings.max_parallel = 3;
  settings.launch = &launch_once;
  g_launches = 0;

  const RunnerResult result = run_selected(tests, reporter, sink, settings);

  ASSERT_TRUE(result.thread_error.has_value());
  EXPECT_NE(result.thread_error->find("'second'"), std::string::npos) << *result.thread_error;
  EXPECT_EQ(result.totals.passed, 1u);
  EXPECT_EQ(reporter.events(), (std::vector<std::string>{"started first", "started second", "finished first"}));
}

}  // namespace
