#pragma once
// ENV_LOCK: the one lock that makes the tests run one at a time.
//
// The tests change the process environment, which every thread shares and
// every hook process inherits, so each test holds ENV_LOCK from its first step
// to its last. A test that fails while holding the lock poisons it; later
// tests take it all the same, so one failure never fails the tests after it.

#include <atomic>
#include <mutex>

namespace fixture {

class PoisonableMutex {
 public:
  class [[nodiscard]] Guard {
   public:
    explicit Guard(PoisonableMutex& owner);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    PoisonableMutex& owner_;
    std::unique_lock<std::mutex> lock_;
    // A guard released while more exceptions are in flight than when it was
    // taken is being released by a failing holder.
    int exceptions_when_taken_;
  };

  // Waits without limit for the lock; taken whether poisoned or not. The
  // wait needs no bound of its own: a holder's waits (its hook runs) end at
  // its time limit or on the run's interruption, whereupon it releases the
  // lock; without a limit, it waits as long as the holder's hook runs.
  [[nodiscard]] Guard lock() { return Guard(*this); }
  // Set once a holder failed; never cleared.
  [[nodiscard]] bool is_poisoned() const noexcept { return poisoned_.load(); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
};

// Upper case like a constant although it is not one: the tests and their
// readers know the one lock by this name.
inline PoisonableMutex ENV_LOCK;  // NOLINT(readability-identifier-naming)

}  // namespace fixture
