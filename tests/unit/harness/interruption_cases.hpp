#pragma once
// The ways the platform interrupts a run from outside, for run_end_test:
// the signals on POSIX (posix/), the console's control events on Windows
// (windows/), and how a run that one of them interrupted ends.

#include <gtest/gtest.h>

#include <span>

#include "support/process/wait_status.hpp"

namespace run_end_test {

struct SignalCase {
  const char* label;
  int signal;
  const char* test;     // the test that is running when the signal comes
  const char* message;  // its failure message
};

// Every interruption a run heeds, each sent while interrupt_demo runs
// `test`.
[[nodiscard]] std::span<const SignalCase> interruption_cases();

// Two interruptions, the second of which is told from the first by how the
// run ends when it ends the run at once.
struct TwoInterruptions {
  int first;
  int second;
};
[[nodiscard]] TwoInterruptions two_interruptions();

// Whether `status` is that of a run that `signal` ended: by that signal on
// POSIX; on Windows as the console ends a process it interrupts
// (STATUS_CONTROL_C_EXIT).
[[nodiscard]] testing::AssertionResult ended_by_interruption(fixture::process::WaitStatus status, int signal);

// Keeps a demo that a signal ends from dumping core (SIGQUIT and SIGXCPU
// do by default); the limit reaches the demo through the spawn. Nothing to
// do on Windows.
void no_core_dumps();

}  // namespace run_end_test
