// A program built on the harness whose tests wait on what ends a run, so
// that a test can watch, from outside, a run interrupted by a signal or
// ended by its time limit. Each waiting test says "ready NAME" on standard
// error (uncaptured) once it waits, and waits 30 s at most.
#include <chrono>
#include <cstdio>
#include <thread>

#include "harness/output.hpp"
#include "harness/run.hpp"
#include "harness/test_stop.hpp"
#include "interrupt_wait.hpp"

namespace {

constexpr auto LONGEST_WAIT = std::chrono::seconds(30);

void say_ready(const char* name) {
  std::fprintf(stderr, "ready %s\n", name);
  std::fflush(stderr);
}

// Ends soon after the run is interrupted, as the fixture does.
void wait_for_interrupt(const char* name) {
  harness::test_output() << "waiting for the interruption\n";
  say_ready(name);
  harness_test::wait_until_ready(harness::current_test_stop().interrupt, LONGEST_WAIT);
}

void a_waits_for_interrupt() { wait_for_interrupt("a_waits_for_interrupt"); }
void f_waits_for_interrupt() { wait_for_interrupt("f_waits_for_interrupt"); }

// Heeds nothing: only abandoning its thread ends the run.
void b_ignores_everything() {
  harness::test_output() << "ignoring everything\n";
  say_ready("b_ignores_everything");
  std::this_thread::sleep_for(LONGEST_WAIT);
}

void c_passes() {}

// Ends `late` after its deadline, inside the grace that follows it
// (STOP_GRACE is 1 s); at once without a time limit.
void end_in_the_grace(std::chrono::milliseconds late) {
  if (const auto deadline = harness::current_test_stop().deadline) std::this_thread::sleep_until(*deadline + late);
}

// Two overruns far enough apart that the second ends well after the first
// has woken the runner, and still well inside its own grace, whichever way
// the scheduler errs.
void d_ends_early_in_the_grace() { end_in_the_grace(std::chrono::milliseconds(200)); }
void e_ends_late_in_the_grace() { end_in_the_grace(std::chrono::milliseconds(600)); }

constexpr harness::TestRecord record(std::string_view name, void (*body)()) {
  harness::TestRecord test{};
  test.name = name;
  test.body = body;
  return test;
}

constexpr harness::TestRecord TESTS[] = {record("a_waits_for_interrupt", &a_waits_for_interrupt),
                                         record("b_ignores_everything", &b_ignores_everything),
                                         record("c_passes", &c_passes),
                                         record("d_ends_early_in_the_grace", &d_ends_early_in_the_grace),
                                         record("e_ends_late_in_the_grace", &e_ends_late_in_the_grace),
                                         record("f_waits_for_interrupt", &f_waits_for_interrupt)};

}  // namespace

int main(int argc, char** argv) {
  harness_test::take_user_interrupts();
  return harness::run_tests(TESTS, argc, argv);
}
