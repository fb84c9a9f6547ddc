// A program built on the harness whose tests wait on what ends a run, so
// that a test can watch, from outside, a run interrupted by a signal or
// ended by its time limit. Each waiting test says "ready NAME" on standard
// error (uncaptured) once it waits, and waits 30 s at most.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "harness/output.hpp"
#include "harness/run.hpp"
#include "harness/test_stop.hpp"

namespace {

constexpr auto LONGEST_WAIT = std::chrono::seconds(30);

void say_ready(const char* name) {
  std::fprintf(stderr, "ready %s\n", name);
  std::fflush(stderr);
}

// Ends soon after the run is interrupted, as the fixture does.
void a_waits_for_interrupt() {
  harness::test_output() << "waiting for the interruption\n";
  say_ready("a_waits_for_interrupt");
  pollfd interrupt{harness::current_test_stop().interrupt_fd, POLLIN, 0};
  (void)::poll(&interrupt, 1, static_cast<int>(std::chrono::milliseconds(LONGEST_WAIT).count()));
}

// Heeds nothing: only abandoning its thread ends the run.
void b_ignores_everything() {
  harness::test_output() << "ignoring everything\n";
  say_ready("b_ignores_everything");
  std::this_thread::sleep_for(LONGEST_WAIT);
}

void c_passes() {}

// How far into the grace after its deadline a late test ends: well inside
// it (STOP_GRACE is 1 s) whichever way the scheduler errs.
constexpr auto INTO_THE_GRACE = std::chrono::milliseconds(400);

// Ends after its deadline but before the grace runs out; at once without a
// time limit.
void ends_in_the_grace() {
  if (const auto deadline = harness::current_test_stop().deadline)
    std::this_thread::sleep_until(*deadline + INTO_THE_GRACE);
}

constexpr harness::TestRecord record(std::string_view name, void (*body)()) {
  harness::TestRecord test{};
  test.name = name;
  test.body = body;
  return test;
}

constexpr harness::TestRecord TESTS[] = {
    record("a_waits_for_interrupt", &a_waits_for_interrupt), record("b_ignores_everything", &b_ignores_everything),
    record("c_passes", &c_passes), record("d_ends_in_the_grace", &ends_in_the_grace),
    record("e_ends_in_the_grace", &ends_in_the_grace)};

}  // namespace

int main(int argc, char** argv) { return harness::run_tests(TESTS, argc, argv); }
