// The main thread starts test threads while fewer than the limit run, then
// sleeps on a condition variable until a test thread hands back its outcome
// or a running test reaches the long-running mark. A finished thread is
// joined before the next one starts, so the limit holds for threads, not only
// for test bodies.
#include "harness/internal/runner.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "harness/internal/test_execution.hpp"
#include "harness/internal/thread_name.hpp"

namespace harness::internal {
namespace {

using Clock = std::chrono::steady_clock;

// The calling thread alone touches `result_`, the reporter and the list of running tests; test
// threads share `finished_`, under `mutex_`, and the sink. `run` moves the result out at its end,
// so an instance serves for one run.
class Runner {
 public:
  Runner(Reporter& reporter, OutputSink& sink, const RunnerSettings& settings)
      : reporter_(reporter), sink_(sink), settings_(settings) {}

  RunnerResult run(std::span<const SelectedTest> tests) {
    std::vector<Running> running;
    std::size_t next = 0;
    while (next < tests.size() || !running.empty()) {
      // Fills the free slots in the given order. A test settled by `outcome_without_running` is
      // finished at once and takes no slot, so with a limit of 2 many such tests may pass before
      // two threads are running.
      while (running.size() < settings_.max_parallel && next < tests.size()) {
        const SelectedTest& test = tests[next++];
        sink_.emit([&] { reporter_.test_started(*test.record); });
        if (auto outcome = outcome_without_running(test)) {
          finish(*outcome);
        } else if (!start(test, running)) {
          // Skipping to the end stops further starts, while the outer loop still collects the
          // threads already running.
          next = tests.size();
        }
      }
      // With nothing running no outcome can arrive and the wait would never end. This happens when
      // the last tests needed no thread.
      if (!running.empty()) collect(running);
    }
    return std::move(result_);
  }

 private:
  struct Running {
    const TestRecord* record;
    Clock::time_point long_running_at;
    bool noted_long_running = false;
    std::jthread thread;
  };

  bool start(const SelectedTest& test, std::vector<Running>& running) {
    const TestRecord* record = test.record;
    try {
      // The thread is launched before the entry is inserted, so a launch that throws leaves
      // `running` unchanged.
      running.push_back({record, Clock::now() + settings_.long_running_after, false,
                         settings_.launch([this, record] { run_on_own_thread(*record); })});
      return true;
    } catch (const std::system_error& error) {
      result_.thread_error = fmt::format("failed to start the thread of test '{}': {}", record->name, error.what());
      return false;
    }
  }

  // The body of every test thread.
  void run_on_own_thread(const TestRecord& record) noexcept {
    name_current_thread(record.name);
    TestOutcome outcome;
    try {
      outcome = execute_test(record, settings_.capture, sink_);
    } catch (...) {  // std::bad_alloc while recording the outcome
      outcome = TestOutcome{};
      // The record must be set here too, since `collect` uses it to find the thread to join.
      outcome.record = &record;
      outcome.status = TestStatus::failed;
      outcome.failure = Failure{"the harness could not record this test's outcome", std::nullopt};
    }
    {
      std::lock_guard lock(mutex_);
      finished_.push_back(std::move(outcome));
    }
    // Signalling after the unlock spares the woken thread a wait for the mutex. The Runner is
    // still alive here, because `collect` joins this thread before dropping its entry.
    finished_signal_.notify_one();
  }

  // Waits until at least one running test has finished, reports it and
  // joins its thread.
  void collect(std::vector<Running>& running) {
    for (TestOutcome& outcome : wait_for_finished(running)) {
      // Records are matched by address, so the same record must not be running twice at once.
      const auto it = std::find_if(running.begin(), running.end(),
                                   [&](const Running& test) { return test.record == outcome.record; });
      it->thread.join();
      running.erase(it);
      finish(outcome);
    }
  }

  std::vector<TestOutcome> wait_for_finished(std::vector<Running>& running) {
    std::unique_lock lock(mutex_);
    const auto any_finished = [this] { return !finished_.empty(); };
    // Sleeps until an outcome arrives or the earliest mark passes. With a mark of 60 seconds and
    // tests started at 0 and 10, it wakes at 60, notes the first test, then waits until 70.
    while (!any_finished()) {
      const auto next_mark = next_long_running_mark(running);
      if (!next_mark) {
        finished_signal_.wait(lock, any_finished);
      } else if (!finished_signal_.wait_until(lock, *next_mark, any_finished)) {
        // The lock is released while reporting so that test threads can hand over outcomes
        // meanwhile. The loop then checks the list again, as one may have arrived while nobody was
        // waiting.
        lock.unlock();
        note_long_running(running);
        lock.lock();
      }
    }
    // Takes the whole batch under the lock and leaves the list empty for the next wait.
    return std::exchange(finished_, {});
  }

  // Gives nothing once every running test has been noted; then only a finished test ends the wait.
  static std::optional<Clock::time_point> next_long_running_mark(const std::vector<Running>& running) {
    std::optional<Clock::time_point> earliest;
    for (const Running& test : running) {
      if (!test.noted_long_running && (!earliest || test.long_running_at < *earliest)) {
        earliest = test.long_running_at;
      }
    }
    return earliest;
  }

  void note_long_running(std::vector<Running>& running) {
    const auto now = Clock::now();
    for (Running& test : running) {
      // One waking may find several marks passed, and the flag keeps each test to a single note.
      if (test.noted_long_running || test.long_running_at > now) continue;
      test.noted_long_running = true;
      sink_.emit([&] { reporter_.test_running_long(*test.record); });
    }
  }

  // Runs on the calling thread for both settled and collected tests, so the totals need no lock.
  void finish(const TestOutcome& outcome) {
    RunTotals& totals = result_.totals;
    switch (outcome.status) {
      case TestStatus::passed: ++totals.passed; break;
      case TestStatus::failed: ++totals.failed; break;
      case TestStatus::ignored: ++totals.ignored; break;
    }
    sink_.emit([&] { reporter_.test_finished(outcome); });
  }

  Reporter& reporter_;
  OutputSink& sink_;
  const RunnerSettings& settings_;
  RunnerResult result_;

  std::mutex mutex_;
  std::condition_variable finished_signal_;
  std::vector<TestOutcome> finished_;  // guarded by mutex_
};

}  // namespace

std::jthread launch_thread(std::function<void()> work) { return std::jthread(std::move(work)); }

RunnerResult run_selected(std::span<const SelectedTest> tests, Reporter& reporter, OutputSink& sink,
                          const RunnerSettings& settings) {
  return Runner(reporter, sink, settings).run(tests);
}

}  // namespace harness::internal
