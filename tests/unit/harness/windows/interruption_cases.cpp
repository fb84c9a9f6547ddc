// A run on Windows is interrupted from its console: Ctrl+C, which the C
// runtime and the harness name SIGINT. Ctrl+Break (SIGBREAK) is heeded the
// same way, but wine raises no Ctrl+Break event for a process group, so
// only Ctrl+C can be sent from here.
#include <windows.h>

#include <csignal>

#include "interruption_cases.hpp"

namespace run_end_test {

std::span<const SignalCase> interruption_cases() {
  static constexpr SignalCase CASES[] = {
      {"ctrl_c_heeded", SIGINT, "a_waits_for_interrupt", "interrupted by SIGINT"},
      {"ctrl_c_ignored_by_the_test", SIGINT, "b_ignores_everything",
       "interrupted by SIGINT; the test did not end within 1 s and its thread was abandoned"}};
  return CASES;
}

TwoInterruptions two_interruptions() { return {SIGINT, SIGINT}; }

testing::AssertionResult ended_by_interruption(fixture::process::WaitStatus status, int signal) {
  if ((signal == SIGINT || signal == SIGBREAK || signal == SIGTERM) && status == CONTROL_C_EXIT) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "exit code " << status << " (" << fixture::process::describe_wait_status(status)
                                     << "), not the end of a process the console interrupted, after signal " << signal;
}

void no_core_dumps() {}

}  // namespace run_end_test
