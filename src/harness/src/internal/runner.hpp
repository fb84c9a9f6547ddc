#pragma once
// Runs the selected tests, each on a new thread of its own, at most a given
// number at once, and hands every event to the reporter on the main thread.
//
// Waits: the main thread waits for a test to end, bounded by the next
// long-running note, by each running test's deadline plus STOP_GRACE and,
// once the run is interrupted, by the signal plus STOP_GRACE. Without a time
// limit and without an interruption a test that never ends is waited for
// without bound, as libtest does; the long-running note shows it.
//
// A wake-up that comes well after its mark shows that the program was not
// running (stopped, or starved): every grace then starts again, so that a
// test that finished meanwhile is collected, not given up. A test still
// running at one of those bounds is reported failed and its thread is
// abandoned (detached): RunnerResult::abandoned counts them, and
// the caller must then end the process without returning to static
// destructors that the abandoned threads may still use.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "internal/capture.hpp"
#include "internal/output_sink.hpp"
#include "internal/reporters/reporter.hpp"
#include "internal/run_events.hpp"
#include "internal/selection.hpp"

namespace harness::internal {

// Starts a thread running `work`; throws std::system_error when it cannot.
using ThreadLauncher = std::jthread (*)(std::function<void()> work);

[[nodiscard]] std::jthread launch_thread(std::function<void()> work);

// How long a test past its deadline, or running when the run is
// interrupted, has to end by itself before it is given up.
inline constexpr std::chrono::seconds STOP_GRACE{1};

struct RunnerSettings {
  std::size_t max_parallel = 1;
  CaptureMode capture = CaptureMode::capture;
  std::chrono::steady_clock::duration long_running_after = LONG_RUNNING_AFTER;
  // Each test's time limit; none means no deadline.
  std::optional<std::chrono::seconds> time_limit;
  std::chrono::steady_clock::duration stop_grace = STOP_GRACE;
  ThreadLauncher launch = &launch_thread;
  // Where an interruption arrives (RunEvents::interrupt); the runner makes
  // its own when none is given.
  std::shared_ptr<RunEvents> events;
};

struct RunnerResult {
  RunTotals totals;  // exec_time and filtered_out are left to the caller
  // Set when a test thread could not be started. That test is reported
  // failed with this error (FailureKind::error), no further test is started,
  // the ones already running are waited for and the rest are reported
  // ignored, not run, so that every report closes with the whole run.
  std::optional<std::string> thread_error;
  // Test threads given up while still running.
  std::size_t abandoned = 0;
  // The signal that interrupted the run, or 0.
  int interrupted_by = 0;
};

// Starts `tests` in the given order, never more than max_parallel at once,
// and waits for all of them. Once interrupted, or once a test's thread could
// not be started, it starts no more tests and reports those it did not start
// as ignored. Every reporter call is made on
// the calling thread through `sink`, which flushes after each.
[[nodiscard]] RunnerResult run_selected(std::span<const SelectedTest> tests, Reporter& reporter, OutputSink& sink,
                                        const RunnerSettings& settings);

// The failure of a test that ended after its deadline.
[[nodiscard]] std::string ended_late_message(std::chrono::seconds limit, Seconds ran_for);

}  // namespace harness::internal
