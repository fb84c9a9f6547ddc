// The main thread starts test threads while fewer than the limit run, then
// waits for news: a test thread handing back its outcome, the run's
// interruption, or the next mark in time (a long-running note, a deadline's
// grace running out). A finished thread is joined before the next one
// starts, so the limit holds for threads, not only for test bodies.
//
// Everything a test thread touches after it has started is owned jointly
// (RunEvents, its clock and its captured output) or lives as long as the
// process (its record, the output sink, which the caller keeps until the
// process ends when a thread was abandoned), so that abandoning a thread
// never leaves it a dangling reference.
#include "internal/runner.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "internal/signal_watcher.hpp"
#include "internal/test_clock.hpp"
#include "internal/test_execution.hpp"
#include "internal/test_warnings.hpp"
#include "internal/thread_name.hpp"
#include "os/signal_name.hpp"
#include "os/signal_wait.hpp"

namespace harness::internal {
namespace {

using Clock = std::chrono::steady_clock;

// What a test thread and the runner share.
struct TestThreadState {
  explicit TestThreadState(std::optional<std::chrono::seconds> limit) : clock(limit) {}
  TestClock clock;
  CaptureBuffer captured;
  // Shared apart, since a WarningIfAbandoned keeps them as long as it lives.
  std::shared_ptr<TestWarnings> warnings = std::make_shared<TestWarnings>();
};

std::string format_seconds(Clock::duration duration) { return fmt::format("{:g}", Seconds(duration).count()); }

// Reasons must outlive the run's reporters, which keep outcomes until the
// end: static texts only, made once from the table of interrupting signals.
std::string_view not_started_reason(int signal) {
  static const auto REASONS = [] {
    std::vector<std::string> texts;
    for (const int interrupting : os::interrupting_signals()) {
      texts.push_back("not run: interrupted by " + os::signal_name(interrupting));
    }
    return texts;
  }();
  for (std::size_t i = 0; i < REASONS.size(); ++i) {
    if (os::interrupting_signals()[i] == signal) return REASONS[i];
  }
  return "not run: the run was interrupted";
}

constexpr std::string_view NOT_STARTED_AFTER_THREAD_ERROR = "not run: a test's thread could not be started";

// A passed test that ended after its deadline has failed all the same.
void judge_deadline(const TestClock& clock, TestOutcome& outcome) {
  const auto deadline = clock.deadline();
  const auto limit = clock.limit();
  const auto now = Clock::now();
  if (!deadline || !limit || now <= *deadline || outcome.status != TestStatus::passed) return;
  outcome.status = TestStatus::failed;
  outcome.failure = Failure{ended_late_message(*limit, now - (*deadline - *limit)), std::nullopt};
}

// The body of every test thread. Touches nothing of the runner's own.
void run_test_thread(const TestRecord& record, CaptureMode mode, OutputSink& sink,
                     const std::shared_ptr<TestThreadState>& state, const std::shared_ptr<RunEvents>& events) noexcept {
  name_current_thread(record.name);
  TestOutcome outcome;
  try {
    // Three thread-local contexts, each with its own scope, stay apart:
    // the clock and the warnings are shared with the runner (deadline,
    // abandoned test) through their own locks and atomics and are unit-tested
    // on their own, while the test stream (CaptureScope, in execute_test)
    // covers the body only, so that the harness's writes after it are not
    // captured.
    const TestClockScope clock_scope(state->clock);
    const TestWarningsScope warnings_scope(*state->warnings);
    outcome = execute_test(record, mode, sink, state->captured);
    outcome.captured = state->captured.text();
    outcome.warnings = state->warnings->of_ended_test();
    judge_deadline(state->clock, outcome);
  } catch (...) {  // std::bad_alloc while recording the outcome
    outcome = TestOutcome{};
    outcome.record = &record;
    outcome.status = TestStatus::failed;
    outcome.failure = Failure{"the harness could not record this test's outcome", std::nullopt, FailureKind::error};
  }
  try {
    events->post(std::move(outcome));
  } catch (...) {
    // Out of memory: the runner then waits for this test until its
    // deadline, or for ever without one; nothing else can tell it.
  }
}

class Runner {
 public:
  Runner(Reporter& reporter, OutputSink& sink, const RunnerSettings& settings)
      : reporter_(reporter),
        sink_(sink),
        settings_(settings),
        events_(settings.events ? settings.events : std::make_shared<RunEvents>()) {}

  RunnerResult run(std::span<const SelectedTest> tests) {
    std::size_t next = 0;
    for (;;) {
      while (!interrupted() && !result_.thread_error && running_.size() < settings_.max_parallel &&
             next < tests.size()) {
        const SelectedTest& test = tests[next++];
        sink_.emit([&] { reporter_.test_started(*test.record); });
        if (auto outcome = outcome_without_running(test)) {
          finish(*outcome);
        } else {
          start(test);
        }
      }
      if (running_.empty()) break;
      collect();
    }
    // A signal that came as the last test ended still counts.
    if (interrupted() || result_.thread_error) {
      const std::string_view reason = signal_ != 0 ? not_started_reason(signal_) : NOT_STARTED_AFTER_THREAD_ERROR;
      for (; next < tests.size(); ++next) report_not_started(*tests[next].record, reason);
    }
    result_.interrupted_by = signal_;
    return std::move(result_);
  }

 private:
  struct Running {
    const TestRecord* record;
    std::shared_ptr<TestThreadState> state;
    Clock::time_point started_at;
    Clock::time_point long_running_at;
    // No grace of this test ends before it (restart_graces).
    Clock::time_point grace_floor;
    bool noted_long_running = false;
    std::jthread thread;
  };

  // Starts the test's thread; when it cannot, reports the test failed with
  // the error that the run ends with.
  void start(const SelectedTest& test) {
    const TestRecord* record = test.record;
    try {
      auto state = std::make_shared<TestThreadState>(settings_.time_limit);
      const auto now = Clock::now();
      std::jthread thread =
          settings_.launch([record, mode = settings_.capture, &sink = sink_, state, events = events_] {
            run_test_thread(*record, mode, sink, state, events);
          });
      running_.push_back(
          {record, std::move(state), now, now + settings_.long_running_after, {}, false, std::move(thread)});
    } catch (const std::system_error& error) {
      result_.thread_error = fmt::format("failed to start the thread of test '{}': {}", record->name, error.what());
      TestOutcome outcome;
      outcome.record = record;
      outcome.status = TestStatus::failed;
      outcome.failure = Failure{*result_.thread_error, std::nullopt, FailureKind::error};
      finish(outcome);
    }
  }

  // Waits for news or the next mark in time, and acts on what it finds.
  void collect() {
    const auto mark = next_mark();
    RunEvents::News news = events_->wait(mark, signal_);
    if (mark && Clock::now() - *mark > late_wake_tolerance()) restart_graces();
    note_signal(news.signal);
    for (TestOutcome& outcome : news.finished) {
      const auto it = std::find_if(running_.begin(), running_.end(),
                                   [&](const Running& test) { return test.record == outcome.record; });
      if (it == running_.end()) continue;  // given up earlier; already reported
      it->thread.join();
      running_.erase(it);
      if (signal_ != 0) mark_interrupted(outcome);
      finish(outcome);
    }
    give_up_overdue();
    note_long_running();
  }

  // A wake-up this far past its mark means the program did not run for a
  // while: stopped (Ctrl-Z, a debugger, a frozen container) or starved of
  // the processor. Its tests did not run either, and one that finished just
  // before has not had the moment it needs to hand its outcome over.
  Clock::duration late_wake_tolerance() const {
    return std::max<Clock::duration>(std::chrono::milliseconds(100), settings_.stop_grace / 4);
  }

  // Gives every running test, and the interruption, a whole grace from now,
  // so that a test is given up only after its grace has passed while the
  // program ran. The time limits themselves stay as they are: a stopped
  // program's time counts against them as any other.
  void restart_graces() {
    const auto end = Clock::now() + settings_.stop_grace;
    for (Running& test : running_) test.grace_floor = end;
    if (signal_ != 0) interrupt_grace_end_ = std::max(interrupt_grace_end_, end);
  }

  // When the grace of `test`, past its deadline, runs out; none without a
  // deadline.
  std::optional<Clock::time_point> grace_end(const Running& test) const {
    const auto deadline = test.state->clock.deadline();
    if (!deadline) return std::nullopt;
    return std::max(*deadline + settings_.stop_grace, test.grace_floor);
  }

  // Whether the run is interrupted, asking the events without waiting.
  bool interrupted() {
    note_signal(events_->signal());
    return signal_ != 0;
  }

  void note_signal(int signal) {
    if (signal == 0 || signal_ != 0) return;
    signal_ = signal;
    interrupt_grace_end_ = Clock::now() + settings_.stop_grace;
  }

  // The earliest of the long-running notes still due, the deadlines, and
  // while a grace runs (past a deadline, or after an interruption) its end
  // or the next heartbeat: waking at least that often while a grace runs is
  // what shows a stop inside it as a late wake-up.
  std::optional<Clock::time_point> next_mark() const {
    const auto now = Clock::now();
    const auto heartbeat = now + late_wake_tolerance();
    std::optional<Clock::time_point> earliest;
    const auto consider = [&](Clock::time_point mark) {
      if (!earliest || mark < *earliest) earliest = mark;
    };
    for (const Running& test : running_) {
      if (!test.noted_long_running) consider(test.long_running_at);
      const auto deadline = test.state->clock.deadline();
      if (deadline && *deadline > now) {
        consider(*deadline);
      } else if (const auto end = grace_end(test)) {
        consider(std::min(*end, heartbeat));
      }
    }
    if (signal_ != 0) consider(std::min(interrupt_grace_end_, heartbeat));
    return earliest;
  }

  void give_up_overdue() {
    const auto now = Clock::now();
    for (auto it = running_.begin(); it != running_.end();) {
      const auto end = grace_end(*it);
      const auto limit = it->state->clock.limit();
      if (signal_ != 0 && now >= interrupt_grace_end_) {
        give_up(it,
                fmt::format("interrupted by {}; the test did not end within {} s and its thread was abandoned",
                            os::signal_name(signal_), format_seconds(settings_.stop_grace)),
                FailureKind::error);
      } else if (end && limit && now >= *end) {
        give_up(it,
                fmt::format("test timed out after {} s and did not end within {} s more; its thread was abandoned",
                            limit->count(), format_seconds(settings_.stop_grace)),
                FailureKind::assertion);
      } else {
        ++it;
      }
    }
  }

  // Reports the test failed with what it printed so far and leaves its
  // thread to run on, detached.
  void give_up(std::vector<Running>::iterator& it, std::string message, FailureKind kind) {
    TestOutcome outcome;
    outcome.record = it->record;
    outcome.status = TestStatus::failed;
    outcome.failure = Failure{std::move(message), std::nullopt, kind};
    outcome.captured = it->state->captured.text();
    outcome.warnings = it->state->warnings->of_abandoned_test();
    outcome.exec_time = Clock::now() - it->started_at;
    it->thread.detach();
    it = running_.erase(it);
    ++result_.abandoned;
    finish(outcome);
  }

  void mark_interrupted(TestOutcome& outcome) const {
    std::string message = fmt::format("interrupted by {}", os::signal_name(signal_));
    std::optional<SourcePlace> where;
    if (outcome.failure) {
      message += '\n' + outcome.failure->message;
      where = outcome.failure->where;
    }
    outcome.status = TestStatus::failed;
    outcome.failure = Failure{std::move(message), where, FailureKind::error};
  }

  // `reason` must outlive the reporters: a static text.
  void report_not_started(const TestRecord& record, std::string_view reason) {
    sink_.emit([&] { reporter_.test_started(record); });
    TestOutcome outcome;
    outcome.record = &record;
    outcome.status = TestStatus::ignored;
    outcome.ignore_reason = reason;
    finish(outcome);
  }

  void note_long_running() {
    const auto now = Clock::now();
    for (Running& test : running_) {
      if (test.noted_long_running || test.long_running_at > now) continue;
      test.noted_long_running = true;
      sink_.emit([&] { reporter_.test_running_long(*test.record); });
    }
  }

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
  std::shared_ptr<RunEvents> events_;
  RunnerResult result_;
  std::vector<Running> running_;
  int signal_ = 0;
  Clock::time_point interrupt_grace_end_;
};

}  // namespace

std::jthread launch_thread(std::function<void()> work) { return std::jthread(std::move(work)); }

RunnerResult run_selected(std::span<const SelectedTest> tests, Reporter& reporter, OutputSink& sink,
                          const RunnerSettings& settings) {
  return Runner(reporter, sink, settings).run(tests);
}

std::string ended_late_message(std::chrono::seconds limit, Seconds ran_for) {
  return fmt::format("test timed out after {} s: it ended after {:.2f} s", limit.count(), ran_for.count());
}

}  // namespace harness::internal
