#pragma once
// ENV_LOCK: the one lock that makes the tests run one at a time. Each test
// holds it from its first step to its last (TestFrame).
//
// A hook does not take the test process's environment as it stands: every
// hook run gets a list built for it (child_environment) that sets the home
// variables, the version and the guard itself. What the lock protects:
// - The process environment, which every thread shares. EnvGuard changes it
//   (setenv, unsetenv) while a test on another thread could be reading it
//   (the snapshot each hook run's list starts from, the lookups of the binary
//   and the launcher), and glibc's environment is not safe to change while
//   another thread reads it. Under the lock, every change and every such
//   read belong to the one test that holds it.
// - The order the suite promises: a test's hook runs and its time limit
//   (counted from when it holds the lock) are its own, never slowed or
//   raced by another test's.
//
// A test that fails while holding the lock poisons it; later tests take it
// all the same, so one failure never fails the tests after it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace fixture {

class PoisonableMutex {
 public:
  class [[nodiscard]] Guard {
   public:
    // Takes the lock, calling `while_waiting` every WAIT_STEP while it is
    // busy; an exception from `while_waiting` gives up the wait.
    Guard(PoisonableMutex& owner, const std::function<void()>& while_waiting);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    PoisonableMutex& owner_;
    // A guard released while more exceptions are in flight than when it was
    // taken is being released by a failing holder.
    int exceptions_when_taken_;
  };

  // How often a waiting taker's `while_waiting` runs.
  static constexpr std::chrono::milliseconds WAIT_STEP{100};

  // Waits without limit for the lock; taken whether poisoned or not. The
  // wait needs no bound of its own: a holder's waits (its hook runs) end at
  // its time limit or on the run's interruption, whereupon it releases the
  // lock; without a limit, it waits as long as the holder's hook runs.
  [[nodiscard]] Guard lock() {
    return Guard(*this, [] {});
  }
  // The same, calling `while_waiting` every WAIT_STEP while the lock is busy:
  // a test keeps its own clock from running while it waits its turn, and
  // gives up by throwing when the run is interrupted.
  [[nodiscard]] Guard lock(const std::function<void()>& while_waiting) { return Guard(*this, while_waiting); }
  // Set once a holder failed; never cleared.
  [[nodiscard]] bool is_poisoned() const noexcept { return poisoned_.load(); }

 private:
  // A flag under a plain mutex and a condition variable rather than a
  // std::timed_mutex: ThreadSanitizer does not see the timed lock that
  // try_lock_for takes (pthread_mutex_clocklock), and reports every unlock.
  std::mutex state_mutex_;
  std::condition_variable released_;
  bool held_ = false;  // guarded by state_mutex_
  std::atomic<bool> poisoned_{false};
};

// Upper case like a constant although it is not one: the tests and their
// readers know the one lock by this name.
inline PoisonableMutex ENV_LOCK;  // NOLINT(readability-identifier-naming)

}  // namespace fixture
