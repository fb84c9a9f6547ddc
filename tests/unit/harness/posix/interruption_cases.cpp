/*
 * Supplies the POSIX signals that run_end_test sends, each with the test it interrupts and the
 * message expected, and judges from the wait status whether a signal ended the run.
 */
#include <sys/resource.h>

#include <csignal>

#include "interruption_cases.hpp"

namespace run_end_test {

std::span<const SignalCase> interruption_cases() {
  // Static storage keeps the returned span valid after the function returns.
  static constexpr SignalCase CASES[] = {
      {"sigterm_heeded", SIGTERM, "a_waits_for_interrupt", "interrupted by SIGTERM"},
      {"sigint_heeded", SIGINT, "a_waits_for_interrupt", "interrupted by SIGINT"},
      {"sighup_heeded", SIGHUP, "a_waits_for_interrupt", "interrupted by SIGHUP"},
      {"sigquit_heeded", SIGQUIT, "a_waits_for_interrupt", "interrupted by SIGQUIT"},
      {"sigusr1_heeded", SIGUSR1, "a_waits_for_interrupt", "interrupted by SIGUSR1"},
      {"sigusr2_heeded", SIGUSR2, "a_waits_for_interrupt", "interrupted by SIGUSR2"},
      {"sigalrm_heeded", SIGALRM, "a_waits_for_interrupt", "interrupted by SIGALRM"},
      {"sigvtalrm_heeded", SIGVTALRM, "a_waits_for_interrupt", "interrupted by SIGVTALRM"},
      {"sigprof_heeded", SIGPROF, "a_waits_for_interrupt", "interrupted by SIGPROF"},
      {"sigxcpu_heeded", SIGXCPU, "a_waits_for_interrupt", "interrupted by SIGXCPU"},
      {"sigterm_ignored_by_the_test", SIGTERM, "b_ignores_everything",
       "interrupted by SIGTERM; the test did not end within 1 s and its thread was abandoned"}};
  return CASES;
}

// The two signals must differ, or the wait status could not show which one ended the run.
TwoInterruptions two_interruptions() { return {SIGTERM, SIGINT}; }

testing::AssertionResult ended_by_interruption(fixture::process::WaitStatus status, int signal) {
  const auto ended_by = fixture::process::terminating_signal_of(status);
  if (ended_by == signal) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "wait status " << status << " ("
                                     << fixture::process::describe_wait_status(status) << "), not an end by signal "
                                     << signal;
}

void no_core_dumps() {
  const rlimit no_core{0, 0};
  // The hard limit drops to 0 too, and an unprivileged process cannot raise it again, so this
  // lasts for the rest of the test process. A failed assertion leaves only this function; the
  // caller carries on.
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &no_core), 0);
}

}  // namespace run_end_test
