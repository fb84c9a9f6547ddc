/*
 * Waits for a child's exit by one poll of its exit descriptor or, without one, by repeated
 * exited() checks.
 */
#include "test_only/await_exit.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <span>
#include <thread>

#include "os/posix/timed_io.hpp"
#include "os/system_call.hpp"

namespace unit_test {

bool await_exit(const fixture::process::SpawnedChild& child, os::Deadline deadline) {
  if (child.exit_handle() >= 0) {
    pollfd entry{child.exit_handle(), POLLIN, 0};
    const int ready = os::wait_ready(std::span(&entry, 1), deadline);
    if (ready < 0) throw os::os_error(errno, "poll");
    return ready > 0;
  }
  auto interval = std::chrono::milliseconds(1);
  // Checked before the clock, so a child that has already exited yields true even past the
  // deadline.
  while (!child.exited()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // Pauses run 1, 2, 4 ms up to the cap, cut short at the deadline.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(interval, deadline - now));
    interval = std::min(interval * 2, fixture::process::EXIT_CHECK_INTERVAL);
  }
  return true;
}

}  // namespace unit_test
