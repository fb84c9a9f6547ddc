/*
 * Polls the platform's count of held ways into the lock until enough are seen or a deadline
 * passes; the deadline is set anew once, when the first outside waiter appears.
 */
#include "home_lock.hpp"

#include <thread>

namespace yix_test {

bool HeldLock::wait_for_waiters(int count, std::chrono::milliseconds budget, std::chrono::seconds first_budget) const {
  auto deadline = std::chrono::steady_clock::now() + first_budget;
  bool any = false;
  for (;;) {
    const int found = ways_in();
    // Tested before the deadline, so a count reached late still succeeds.
    if (found >= count) return true;
    // More than the gate's own: the first waiter has come.
    if (!any && found > 1) {
      any = true;
      deadline = std::chrono::steady_clock::now() + budget;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace yix_test
