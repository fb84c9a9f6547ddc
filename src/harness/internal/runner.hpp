#pragma once
// Runs the selected tests, each on a new thread of its own, at most a given
// number at once, and hands every event to the reporter on the main thread.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "harness/internal/capture.hpp"
#include "harness/internal/output_sink.hpp"
#include "harness/internal/reporters/reporter.hpp"
#include "harness/internal/selection.hpp"

namespace harness::internal {

// Starts a thread running `work`; throws std::system_error when it cannot.
using ThreadLauncher = std::jthread (*)(std::function<void()> work);

[[nodiscard]] std::jthread launch_thread(std::function<void()> work);

struct RunnerSettings {
  std::size_t max_parallel = 1;
  CaptureMode capture = CaptureMode::capture;
  std::chrono::steady_clock::duration long_running_after = kLongRunningAfter;
  ThreadLauncher launch = &launch_thread;
};

struct RunnerResult {
  RunTotals totals;  // exec_time and filtered_out are left to the caller
  // Set when a test thread could not be started; no further test was started
  // then, and the ones already running were waited for.
  std::optional<std::string> thread_error;
};

// Starts `tests` in the given order, never more than max_parallel at once,
// and waits for all of them. Every reporter call is made on the calling
// thread through `sink`, which flushes after each.
[[nodiscard]] RunnerResult run_selected(std::span<const SelectedTest> tests, Reporter& reporter, OutputSink& sink,
                                        const RunnerSettings& settings);

}  // namespace harness::internal
