// The runner's rare paths, which run_tests cannot reach on demand: the note
// on a long-running test, a thread that cannot be started, a test past its
// deadline, and an interrupted run (the interruption is handed to the runner
// directly; the signal itself is tested through interrupt_demo).
#include "internal/runner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include "harness/output.hpp"
#include "harness/test_stop.hpp"
#include "harness/warnings.hpp"
#include "os/standard_streams.hpp"

#include "run_captured.hpp"

namespace runner_test {
namespace {

using namespace harness::internal;
using harness_test::record;

// Records the events as "event name" lines; a body can wait for one.
class RecordingReporter final : public Reporter {
 public:
  void run_started(const RunStart&) override {}
  void test_started(const harness::TestRecord& test) override { add("started", test); }
  void test_running_long(const harness::TestRecord& test) override { add("long", test); }
  // add takes the mutex itself and std::mutex is not recursive, so the lock here may only be taken
  // after add has returned. In between, a thread woken by the event can find its outcome not yet
  // stored.
  void test_finished(const TestOutcome& outcome) override {
    add("finished", *outcome.record);
    const std::lock_guard lock(mutex_);
    outcomes_.push_back(outcome);
  }
  void run_finished(const RunTotals&) override {}

  // The predicate searches the whole history, so an event recorded before the wait began is found
  // at once. After 10 s it gives up and returns false, which turns a missing event into a failure
  // instead of a hang.
  bool wait_for(const std::string& event) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return std::find(events_.begin(), events_.end(), event) != events_.end(); });
  }

  // Returns a copy made under the lock, so the caller can go through it while other threads still
  // add events.
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

  std::vector<TestOutcome> outcomes() {
    std::lock_guard lock(mutex_);
    return outcomes_;
  }

 private:
  // Builds the line that wait_for and the tests compare, such as "started slow", and wakes the
  // waiting threads after each new one.
  void add(const char* event, const harness::TestRecord& test) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::string(event) + " " + std::string(test.name));
    changed_.notify_all();
  }

  // Guards both vectors: a test body reads the events on its own thread while the runner reports
  // them.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  std::vector<TestOutcome> outcomes_;
};

// Test bodies are plain functions without arguments, so this is how one reaches the reporter. It
// points to a local of the running test and has to be set before run_selected.
RecordingReporter* g_reporter = nullptr;

// Ends only once the runner has said it runs long, so the note is certain.
void runs_until_noted() { ASSERT_TRUE(g_reporter->wait_for("long slow")); }
void quick() {}

TEST(RunnerTest, NotesALongRunningTestOnceAndLetsItFinish) {
  RecordingReporter reporter;
  g_reporter = &reporter;
  OutputSink sink(os::STANDARD_OUTPUT);
  static constexpr harness::TestRecord SLOW = record("slow", &runs_until_noted);
  const SelectedTest tests[] = {{&SLOW, false}};
  RunnerSettings settings;
  settings.max_parallel = 2;
  // The body ends only after the note, so a threshold of 1 ms keeps the test short without making
  // it depend on timing.
  settings.long_running_after = std::chrono::milliseconds(1);

  const RunnerResult result = run_selected(tests, reporter, sink, settings);

  EXPECT_EQ(result.totals.passed, 1u);
  // Comparing the full list is what proves "once": a second note would add another "long slow".
  EXPECT_EQ(reporter.events(), (std::vector<std::string>{"started slow", "long slow", "finished slow"}));
}

int g_launches = 0;

// Stands in for the runner's way of starting threads. The first call starts a real one; later
// calls throw std::system_error, the type std::jthread itself throws when no thread can be
// started. The count has to be set to 0 before each run that uses it.
std::jthread launch_once(std::function<void()> work) {
  if (++g_launches > 1) throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
  return std::jthread(std::move(work));
}

// The test whose thread could not start is an error, the ones after it are
// not run, and every started test is finished, so that a report closes.
TEST(RunnerTest, AThreadThatCannotStartStopsTheRunAfterTheRunningOnes) {
  static constexpr harness::TestRecord TABLE[] = {record("first", &quick), record("second", &quick),
                                                  record("third", &quick)};
  const std::vector<SelectedTest> tests = {{&TABLE[0], false}, {&TABLE[1], false}, {&TABLE[2], false}};
  RecordingReporter reporter;
  OutputSink sink(os::STANDARD_OUTPUT);
  RunnerSettings settings;
  settings.max_parallel = 3;
  // max_parallel of 3 leaves room for every test at once, so it is the failed launch that stops
  // the run and not a lack of slots.
  settings.launch = &launch_once;
  g_launches = 0;

  const RunnerResult result = run_selected(tests, reporter, sink, settings);

  // The part after the test's name is what() of the exception: the text given to it, a colon and
  // the system's description of EAGAIN.
  const std::string error =
      "failed to start the thread of test 'second': pthread_create: Resource temporarily unavailable";
  EXPECT_EQ(result.thread_error, error);
  EXPECT_EQ(result.totals.passed, 1u);
  EXPECT_EQ(result.totals.failed, 1u);
  EXPECT_EQ(result.totals.ignored, 1u);
  // "second" is finished before "first" because its failure is reported as soon as the launch
  // throws, and only then does the runner wait for the test already running. "third" gets both
  // events although its body does not run.
  EXPECT_EQ(reporter.events(), (std::vector<std::string>{"started first", "started second", "finished second",
                                                         "finished first", "started third", "finished third"}));
  const std::vector<TestOutcome> outcomes = reporter.outcomes();
  // The outcomes come in order of finishing, not of the table: index 0 is "second", 1 is "first"
  // and 2 is "third". The size is asserted first because the lines below index into the vector.
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0].status, TestStatus::failed);
  ASSERT_TRUE(outcomes[0].failure.has_value());
  EXPECT_EQ(outcomes[0].failure.value().message, error);
  EXPECT_EQ(outcomes[0].failure.value().kind, FailureKind::error);
  EXPECT_EQ(outcomes[2].status, TestStatus::ignored);
  EXPECT_EQ(outcomes[2].ignore_reason, "not run: a test's thread could not be started");
}

// A body that blocks until released, or for 30 s at most, so that an
// abandoned thread always ends before the test program does.
std::atomic<bool> g_released{false};
// Set by the body once it is about to block, so that another thread can send the interruption to a
// test known to be under way.
std::atomic<bool> g_blocking{false};

// Its warnings: one reported, one that stands only if it is given up. A
// third, that would have stood only if it was given up, it lets go of
// before it blocks: put right, it is in no report.
const std::vector<std::string> BLOCKING_WARNINGS = {"reported before blocking", "left if given up"};

// The order counts: output and warnings come before the flag, so whoever sees g_blocking set can
// rely on them being made.
void blocks_until_released() {
  harness::test_output() << "before blocking\n";
  harness::report_warning(BLOCKING_WARNINGS[0]);
  { const harness::WarningIfAbandoned put_right("put right before blocking"); }
  // Lives until the function returns. A test given up is still inside the loop at that point, so
  // the warning stands; one that ends normally destroys the object and so withdraws it.
  const harness::WarningIfAbandoned left(BLOCKING_WARNINGS[1]);
  g_blocking = true;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!g_released && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Lets the abandoned body end when the test does, on every exit path.
struct [[nodiscard]] Release {
  // The flags are globals that an earlier test may have left set. A g_released still true would
  // let the body run through without blocking.
  Release() {
    g_released = false;
    g_blocking = false;
  }
  // A copy would set g_released when destroyed and so free the body while the test still needs it
  // blocked.
  Release(const Release&) = delete;
  Release& operator=(const Release&) = delete;
  ~Release() { g_released = true; }
};

// An abandoned thread may still forward pass-through output, so its sink
// lives as long as the program, as run_tests keeps its own until it ends.
OutputSink& lasting_sink() {
  static OutputSink sink(os::STANDARD_OUTPUT);
  return sink;
}

// Needs no lock, unlike RecordingReporter: the outcomes are read only after run_selected has
// returned, not by a body during the run.
class CollectingReporter final : public Reporter {
 public:
  void run_started(const RunStart&) override {}
  void test_started(const harness::TestRecord&) override {}
  void test_running_long(const harness::TestRecord&) override {}
  void test_finished(const TestOutcome& outcome) override { outcomes.push_back(outcome); }
  void run_finished(const RunTotals&) override {}
  std::vector<TestOutcome> outcomes;
};

TEST(RunnerDeadlineTest, GivesUpATestThatDoesNotEndAndKeepsWhatItPrinted) {
  // Declared first and so destroyed last: the body stays blocked until the checks are done and the
  // other locals are gone.
  const Release release;
  // Static because the abandoned thread can outlive this function, and a local record would be
  // gone by then.
  static constexpr harness::TestRecord HANGS = record("hangs", &blocks_until_released);
  const SelectedTest tests[] = {{&HANGS, false}};
  CollectingReporter reporter;
  RunnerSettings settings;
  settings.time_limit = std::chrono::seconds(1);
  // The body would block for up to 30 s, so it is given up after about 1.05 s: the limit of 1 s
  // and then the grace of 50 ms, which the message prints as 0.05 s.
  settings.stop_grace = std::chrono::milliseconds(50);

  const RunnerResult result = run_selected(tests, reporter, lasting_sink(), settings);

  EXPECT_EQ(result.abandoned, 1u);
  EXPECT_EQ(result.totals.failed, 1u);
  ASSERT_EQ(reporter.outcomes.size(), 1u);
  const TestOutcome& outcome = reporter.outcomes[0];
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_EQ(outcome.failure.value().message,
            "test timed out after 1 s and did not end within 0.05 s more; its thread was abandoned");
  EXPECT_EQ(outcome.captured, "before blocking\n");
  EXPECT_EQ(outcome.warnings, BLOCKING_WARNINGS);
}

std::atomic<bool> g_saw_limit{false};

// Runs on the test's own thread and checks there that the limit is the one set and the deadline
// still ahead. Then it sleeps 1.1 s, past the limit of 1 s but far within the grace of 20 s, so it
// ends late without being abandoned.
void reads_its_stop_then_overruns() {
  const harness::TestStop stop = harness::current_test_stop();
  g_saw_limit = stop.time_limit == std::chrono::seconds(1) && stop.deadline.has_value() &&
                stop.deadline.value() > std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}

TEST(RunnerDeadlineTest, FailsAPassingTestThatEndedLateAndShowsItsLimit) {
  static constexpr harness::TestRecord LATE = record("late", &reads_its_stop_then_overruns);
  const SelectedTest tests[] = {{&LATE, false}};
  CollectingReporter reporter;
  OutputSink sink(os::STANDARD_OUTPUT);
  RunnerSettings settings;
  settings.time_limit = std::chrono::seconds(1);
  settings.stop_grace = std::chrono::seconds(20);

  const RunnerResult result = run_selected(tests, reporter, sink, settings);

  EXPECT_TRUE(g_saw_limit);
  EXPECT_EQ(result.abandoned, 0u);
  ASSERT_EQ(reporter.outcomes.size(), 1u);
  ASSERT_TRUE(reporter.outcomes[0].failure.has_value());
  // rfind with position 0 can match only at the start, so this tests for a prefix. The measured
  // time follows it and varies; "1." accepts anything from the limit up to just under 2 s.
  EXPECT_EQ(reporter.outcomes[0].failure.value().message.rfind("test timed out after 1 s: it ended after 1.", 0), 0u)
      << reporter.outcomes[0].failure.value().message;
}

// The two sleeps add up to 1.4 s, beyond the first deadline at 1 s. The restart at 0.7 s moves it
// to about 1.7 s, so the body ends in time.
void restarts_its_clock_then_overruns_the_first_deadline() {
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  harness::restart_test_clock();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
}

TEST(RunnerDeadlineTest, RestartingTheClockMovesTheDeadline) {
  static constexpr harness::TestRecord WAITS = record("waits", &restarts_its_clock_then_overruns_the_first_deadline);
  const SelectedTest tests[] = {{&WAITS, false}};
  CollectingReporter reporter;
  OutputSink sink(os::STANDARD_OUTPUT);
  RunnerSettings settings;
  settings.time_limit = std::chrono::seconds(1);
  // Kept short so that a restart without effect would show: the test would then be given up at 1.1
  // s, before its body ends at 1.4 s.
  settings.stop_grace = std::chrono::milliseconds(100);

  const RunnerResult result = run_selected(tests, reporter, sink, settings);

  EXPECT_EQ(result.totals.passed, 1u);
  EXPECT_EQ(result.abandoned, 0u);
}

// The calls are made on GoogleTest's thread, where no harness test is running; code shared with
// such callers gets empty values instead of an error.
TEST(TestStopTest, OutsideATestThereIsNoDeadlineAndNoInterruption) {
  const harness::TestStop stop = harness::current_test_stop();
  EXPECT_FALSE(stop.deadline.has_value());
  EXPECT_FALSE(stop.time_limit.has_value());
  EXPECT_EQ(stop.interrupt, os::NO_WAIT_HANDLE);
  EXPECT_EQ(harness::interrupting_signal(), 0);
}

TEST(RunnerInterruptTest, FailsTheRunningTestNamingTheSignalAndStartsNoOther) {
  const Release release;
  static constexpr harness::TestRecord TABLE[] = {record("a_hangs", &blocks_until_released), record("b_later", &quick)};
  const SelectedTest tests[] = {{&TABLE[0], false}, {&TABLE[1], false}};
  CollectingReporter reporter;
  RunnerSettings settings;
  // With one slot b_later cannot start while a_hangs blocks, so it is still waiting when the
  // interruption comes.
  settings.max_parallel = 1;
  settings.stop_grace = std::chrono::milliseconds(50);
  settings.events = std::make_shared<RunEvents>();
  // The thread holds its own share of the events, so they stay alive for it whatever becomes of
  // settings. It waits for the body to block, for 10 s at most, and std::jthread joins it at the
  // end of the test.
  std::jthread interrupter([events = settings.events] {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!g_blocking && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    events->interrupt(SIGTERM);
    events->interrupt(SIGINT);  // only the first counts
  });

  const RunnerResult result = run_selected(tests, reporter, lasting_sink(), settings);

  EXPECT_EQ(result.interrupted_by, SIGTERM);
  EXPECT_EQ(result.abandoned, 1u);
  ASSERT_EQ(reporter.outcomes.size(), 2u);
  ASSERT_TRUE(reporter.outcomes[0].failure.has_value());
  EXPECT_EQ(reporter.outcomes[0].failure.value().message,
            "interrupted by SIGTERM; the test did not end within 0.05 s and its thread was abandoned");
  EXPECT_EQ(reporter.outcomes[0].failure.value().kind, FailureKind::error);
  // The waiting test is still reported, as ignored with the reason, so that the outcomes account
  // for both records.
  EXPECT_EQ(reporter.outcomes[1].status, TestStatus::ignored);
  EXPECT_EQ(reporter.outcomes[1].ignore_reason, "not run: interrupted by SIGTERM");
}

void passes_after_blocking() { blocks_until_released(); }

TEST(RunnerInterruptTest, FailsATestThatEndsWithinTheGraceAfterTheSignal) {
  // Reset by hand, as no Release is used: the interrupting thread frees the body itself and the
  // run ends with no thread abandoned.
  g_released = false;
  g_blocking = false;
  static constexpr harness::TestRecord ENDS = record("ends", &passes_after_blocking);
  const SelectedTest tests[] = {{&ENDS, false}};
  CollectingReporter reporter;
  RunnerSettings settings;
  settings.stop_grace = std::chrono::seconds(20);
  settings.events = std::make_shared<RunEvents>();
  std::jthread interrupter([events = settings.events] {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!g_blocking && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    events->interrupt(SIGINT);
    // The pause keeps the body blocked for a moment after the signal, so it ends within the grace
    // of 20 s but after the interruption, which is the case under test.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    g_released = true;
  });

  const RunnerResult result = run_selected(tests, reporter, lasting_sink(), settings);

  EXPECT_EQ(result.abandoned, 0u);
  ASSERT_EQ(reporter.outcomes.size(), 1u);
  // The body returned normally, yet the test counts as failed, because the interruption came while
  // it was running.
  EXPECT_EQ(reporter.outcomes[0].status, TestStatus::failed);
  ASSERT_TRUE(reporter.outcomes[0].failure.has_value());
  EXPECT_EQ(reporter.outcomes[0].failure.value().message, "interrupted by SIGINT");
  // It ended, so what stands only for a test given up was withdrawn.
  EXPECT_EQ(reporter.outcomes[0].warnings, std::vector<std::string>{BLOCKING_WARNINGS[0]});
}

}  // namespace
}  // namespace runner_test
