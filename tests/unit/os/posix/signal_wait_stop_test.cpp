// The sigwait-based os::SignalWait, stopped while signals come: the wait is
// woken by a signal of its own set sent to its thread (the first of the
// set, here SIGUSR2), and a signal it takes once stopped is put back on the
// process, pending, where it takes its own action once unblocked, as the
// signalfd wait leaves such a signal.

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "os/signal_wait.hpp"
#include "test_only/outer_bound.hpp"

namespace signal_wait_stop_test {
namespace {

bool pending(int signal) {
  sigset_t set;
  EXPECT_EQ(::sigpending(&set), 0);
  return sigismember(&set, signal) == 1;
}

// Blocks SIGUSR1 and SIGUSR2 on the calling thread while it lives, so that
// what the wait leaves pending stays so once its mask is restored; takes
// back whatever is left before unblocking them.
class [[nodiscard]] UserSignalsBlocked {
 public:
  UserSignalsBlocked() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGUSR1);
    sigaddset(&set_, SIGUSR2);
    EXPECT_EQ(::pthread_sigmask(SIG_BLOCK, &set_, nullptr), 0);
  }
  UserSignalsBlocked(const UserSignalsBlocked&) = delete;
  UserSignalsBlocked& operator=(const UserSignalsBlocked&) = delete;
  ~UserSignalsBlocked() {
    int taken = 0;
    while (pending(SIGUSR1) || pending(SIGUSR2)) (void)::sigwait(&set_, &taken);
    ::pthread_sigmask(SIG_UNBLOCK, &set_, nullptr);
  }

 private:
  sigset_t set_{};
};

// The lower number of the two, so that the wait, finding both pending on
// its thread, takes SIGUSR1 before its wake.
TEST(SignalWaitStopTest, ASignalTakenOnceStoppedIsLeftPendingOnTheProcess) {
  const UserSignalsBlocked blocked;
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;
  {
    const os::SignalWait wait(std::array<int, 2>{SIGUSR2, SIGUSR1}, [&](int /*signal*/) {
      std::unique_lock lock(mutex);
      ++calls;
      changed.notify_all();
      lock.unlock();
      // The destructor has stopped the wait once its wake is pending here;
      // a signal for this thread then comes after the stop.
      while (!pending(SIGUSR2)) std::this_thread::yield();
      (void)::pthread_kill(::pthread_self(), SIGUSR1);
    });
    ASSERT_EQ(::kill(::getpid(), SIGUSR1), 0);
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, unit_test::OUTER_BOUND, [&] { return calls == 1; }));
  }
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(pending(SIGUSR1));
  EXPECT_FALSE(pending(SIGUSR2)) << "the wake was left behind";
}

}  // namespace
}  // namespace signal_wait_stop_test
