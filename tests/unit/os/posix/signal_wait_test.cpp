// os::SignalWait: signals sent to the process reach the callback, on a
// thread of their own, one at a time; the mask is blocked while it lives and
// restored after; an ignored signal is left alone.

#include "os/signal_wait.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "os/process_start.hpp"
#include "test_only/outer_bound.hpp"

namespace signal_wait_test {
namespace {

// What the callback was given, and on which thread.
class Received {
 public:
  void add(int signal) {
    const std::lock_guard lock(mutex_);
    signals_.push_back(signal);
    threads_.push_back(std::this_thread::get_id());
    changed_.notify_all();
  }
  // The signals so far, once there are `count` of them (or the outer bound
  // has passed, which only stops a hang).
  std::vector<int> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, unit_test::OUTER_BOUND, [&] { return signals_.size() >= count; });
    return signals_;
  }
  std::vector<std::thread::id> threads() {
    const std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> signals_;
  std::vector<std::thread::id> threads_;
};

bool blocked_here(int signal) {
  sigset_t mask;
  EXPECT_EQ(::pthread_sigmask(SIG_BLOCK, nullptr, &mask), 0);
  return sigismember(&mask, signal) == 1;
}

constexpr std::array<int, 2> USER_SIGNALS = {SIGUSR1, SIGUSR2};

TEST(SignalWaitTestOnPosix, SignalsSentToTheProcessReachTheCallbackInTurnOnAnotherThread) {
  Received received;
  {
    const os::SignalWait wait(USER_SIGNALS, [&](int signal) { received.add(signal); });
    ASSERT_EQ(::kill(::getpid(), SIGUSR2), 0);
    ASSERT_EQ(received.wait_for(1), std::vector<int>{SIGUSR2});
    ASSERT_EQ(::kill(::getpid(), SIGUSR1), 0);
    ASSERT_EQ(received.wait_for(2), (std::vector<int>{SIGUSR2, SIGUSR1}));
  }
  for (const std::thread::id thread : received.threads()) EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(SignalWaitTestOnPosix, BlocksItsSignalsWhileItLivesAndEndsWithoutOne) {
  ASSERT_FALSE(blocked_here(SIGUSR1));
  {
    const os::SignalWait wait(USER_SIGNALS, [](int /*signal*/) {});
    EXPECT_TRUE(blocked_here(SIGUSR1));
    EXPECT_TRUE(blocked_here(SIGUSR2));
    EXPECT_FALSE(blocked_here(SIGTERM));
  }
  EXPECT_FALSE(blocked_here(SIGUSR1));
  EXPECT_FALSE(blocked_here(SIGUSR2));
}

// Blocked, an ignored signal would be kept and taken on Linux: SIGUSR1, the
// lower number, would then come first.
TEST(SignalWaitTestOnPosix, AnIgnoredSignalIsLeftIgnored) {
  const os::ScopedSignalDisposition ignored(SIGUSR1, SIG_IGN);
  Received received;
  const os::SignalWait wait(USER_SIGNALS, [&](int signal) { received.add(signal); });
  EXPECT_FALSE(blocked_here(SIGUSR1));
  ASSERT_EQ(::kill(::getpid(), SIGUSR1), 0);
  ASSERT_EQ(::kill(::getpid(), SIGUSR2), 0);
  EXPECT_EQ(received.wait_for(1), std::vector<int>{SIGUSR2});
}

// Every signal ignored: nothing to wait for, and still a wait that its
// destructor ends.
TEST(SignalWaitTestOnPosix, AWaitWhoseSignalsAreAllIgnoredBlocksNothingAndEnds) {
  const os::ScopedSignalDisposition ignored(SIGUSR1, SIG_IGN);
  const os::SignalWait wait(std::array<int, 1>{SIGUSR1}, [](int /*signal*/) {});
  EXPECT_FALSE(blocked_here(SIGUSR1));
}

}  // namespace
}  // namespace signal_wait_test
