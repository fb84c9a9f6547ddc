// os::wait_ready and os::write_all_by: waits on a descriptor that end
// at their deadline whatever the other side does.

#include "os/posix/timed_io.hpp"
#include "os/posix/pending_signal.hpp"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "os/system_call.hpp"
#include "os/unique_fd.hpp"
#include "pipe_with_flags.hpp"
#include "test_only/by_label.hpp"
#include "test_only/outer_bound.hpp"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

using os_test::make_pipe;
using os_test::Pipe;

void fill(const Pipe& pipe) {
  const int flags = ::fcntl(pipe.write_end.get(), F_GETFL);
  ::fcntl(pipe.write_end.get(), F_SETFL, flags | O_NONBLOCK);
  const std::string block(65536, 'x');
  while (::write(pipe.write_end.get(), block.data(), block.size()) > 0) {
  }
  ::fcntl(pipe.write_end.get(), F_SETFL, flags);
}

// poll()'s timeout for a deadline `left` away: rounded up to whole
// milliseconds, never negative, never past INT_MAX.
using unit_test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it by ADL

struct PollTimeoutCase {
  const char* label;
  std::chrono::nanoseconds left;
  int timeout;
};

class PollTimeoutTestOnPosix : public testing::TestWithParam<PollTimeoutCase> {};

TEST_P(PollTimeoutTestOnPosix, RoundsUpAndClamps) {
  const steady_clock::time_point now = steady_clock::now();
  EXPECT_EQ(os::poll_timeout(now + GetParam().left, now), GetParam().timeout);
}

INSTANTIATE_TEST_SUITE_P(
    Lefts, PollTimeoutTestOnPosix,
    testing::Values(PollTimeoutCase{"passed", -milliseconds(5), 0}, PollTimeoutCase{"due_now", milliseconds(0), 0},
                    PollTimeoutCase{"one_nanosecond", std::chrono::nanoseconds(1), 1},
                    PollTimeoutCase{"one_millisecond", milliseconds(1), 1},
                    PollTimeoutCase{"just_over_one_millisecond", milliseconds(1) + std::chrono::nanoseconds(1), 2},
                    PollTimeoutCase{"beyond_int_max", std::chrono::hours(24 * 30), INT_MAX}),
    unit_test::ByLabel());

TEST(TimedIoTestOnPosix, WaitEndsAtTheDeadlineWithEtimedout) {
  const Pipe pipe = make_pipe();
  errno = 0;
  EXPECT_FALSE(os::wait_ready(pipe.read_end.get(), POLLIN, steady_clock::now() + milliseconds(20)));
  EXPECT_EQ(errno, ETIMEDOUT);
}

TEST(TimedIoTestOnPosix, WaitReportsReadyInputAndHangUp) {
  Pipe pipe = make_pipe();
  ASSERT_TRUE(os::write_all(pipe.write_end.get(), "x"));
  EXPECT_TRUE(os::wait_ready(pipe.read_end.get(), POLLIN, steady_clock::now() + milliseconds(1000)));
  Pipe hung_up = make_pipe();
  hung_up.write_end.reset();
  EXPECT_TRUE(os::wait_ready(hung_up.read_end.get(), POLLIN, steady_clock::now() + milliseconds(1000)));
}

// Over several descriptors: the count of those ready, and revents set on
// them alone; a negative descriptor is skipped.
TEST(TimedIoTestOnPosix, WaitOnSeveralReportsTheReadyOnes) {
  const Pipe quiet = make_pipe();
  const Pipe written = make_pipe();
  ASSERT_TRUE(os::write_all(written.write_end.get(), "x"));
  std::array<pollfd, 3> fds{{{quiet.read_end.get(), POLLIN, 0}, {-1, POLLIN, 0}, {written.read_end.get(), POLLIN, 0}}};
  EXPECT_EQ(os::wait_ready(fds, steady_clock::now() + milliseconds(1000)), 1);
  EXPECT_EQ(fds[0].revents, 0);
  EXPECT_EQ(fds[1].revents, 0);
  EXPECT_EQ(fds[2].revents, POLLIN);

  std::array<pollfd, 2> nothing_ready{{{quiet.read_end.get(), POLLIN, 0}, {-1, POLLIN, 0}}};
  errno = 0;
  EXPECT_EQ(os::wait_ready(nothing_ready, steady_clock::now() + milliseconds(20)), 0);
  EXPECT_EQ(errno, ETIMEDOUT);
}

// Without a deadline the wait lasts until a descriptor is ready, here when a
// thread writes a while later. Nothing else bounds it: a wait that never
// ends is ended by the entry's TIMEOUT.
TEST(TimedIoTestOnPosix, WaitWithoutADeadlineLastsUntilOneIsReady) {
  const Pipe pipe = make_pipe();
  const std::jthread writer([&pipe] {
    std::this_thread::sleep_for(milliseconds(50));
    (void)os::write_all(pipe.write_end.get(), "x");
  });
  std::array<pollfd, 1> fds{{{pipe.read_end.get(), POLLIN, 0}}};
  EXPECT_EQ(os::wait_ready(fds, std::nullopt), 1);
  EXPECT_EQ(fds[0].revents, POLLIN);
}

// A full pipe nobody reads, blocking or not: the write gives up at the
// deadline instead of blocking or failing at once with EAGAIN.
TEST(TimedIoTestOnPosix, WriteToAFullPipeEndsAtTheDeadline) {
  for (const int flags : {0, O_NONBLOCK}) {
    const Pipe pipe = make_pipe(flags);
    fill(pipe);
    errno = 0;
    EXPECT_FALSE(os::write_all_by(pipe.write_end.get(), "more", steady_clock::now() + milliseconds(20)))
        << "flags " << flags;
    EXPECT_EQ(errno, ETIMEDOUT) << "flags " << flags;
  }
}

// Blocks SIGPIPE on the calling thread while it lives, so that a write to a
// pipe without a reader fails with EPIPE; the pending signal is taken back
// before it is unblocked.
class SigpipeBlocked {
 public:
  SigpipeBlocked() {
    ::sigemptyset(&pipe_signal_);
    ::sigaddset(&pipe_signal_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal_, nullptr);
  }
  SigpipeBlocked(const SigpipeBlocked&) = delete;
  SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;
  ~SigpipeBlocked() {
    os::discard_pending_signal(SIGPIPE);
    ::pthread_sigmask(SIG_UNBLOCK, &pipe_signal_, nullptr);
  }

 private:
  sigset_t pipe_signal_{};
};

// Several times what the pipe holds, to an empty blocking pipe that nobody
// reads: each write is small enough to fit once poll() finds room, so the
// call comes back at its deadline. Should a write block all the same, a
// watchdog closes the read end after a while, which ends it with EPIPE.
TEST(TimedIoTestOnPosix, WriteOfMoreThanThePipeHoldsEndsAtTheDeadline) {
  const SigpipeBlocked blocked;
  Pipe pipe = make_pipe();
  const int capacity = ::fcntl(pipe.write_end.get(), F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  std::atomic<bool> watchdog_fired{false};
  std::mutex mutex;
  std::condition_variable_any stopped;
  std::jthread watchdog([&](const std::stop_token& stop) {
    std::unique_lock lock(mutex);
    if (stopped.wait_for(lock, stop, std::chrono::seconds(5), [] { return false; })) return;
    if (stop.stop_requested()) return;
    watchdog_fired = true;
    pipe.read_end.reset();
  });

  errno = 0;
  const bool written = os::write_all_by(pipe.write_end.get(), std::string(4 * static_cast<std::size_t>(capacity), 'x'),
                                        steady_clock::now() + milliseconds(200));
  const int error = errno;
  watchdog.request_stop();
  watchdog.join();

  EXPECT_FALSE(watchdog_fired) << "a write blocked on the full pipe";
  EXPECT_FALSE(written);
  EXPECT_EQ(error, ETIMEDOUT);
}

// Two writers share one non-blocking pipe that a slow reader empties a page
// at a time: poll() tells both when room comes free, and the one that writes
// second finds the pipe full again (EAGAIN). It must wait again, not fail.
TEST(TimedIoTestOnPosix, TwoWritersToOneNonBlockingPipeDeliverEveryByte) {
  Pipe pipe = make_pipe(O_NONBLOCK);
  constexpr std::size_t each = std::size_t{1} << 20;
  const auto deadline = steady_clock::now() + unit_test::OUTER_BOUND;
  std::string received;
  std::jthread reader([&] {
    std::array<char, PIPE_BUF> page{};
    while (os::wait_ready(pipe.read_end.get(), POLLIN, deadline)) {
      const ssize_t got = ::read(pipe.read_end.get(), page.data(), page.size());
      if (got == 0) return;
      if (got > 0) received.append(page.data(), static_cast<std::size_t>(got));
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  std::array<bool, 2> delivered{};
  std::array<int, 2> errors{};
  {
    std::array<std::jthread, 2> writers;
    for (std::size_t i = 0; i < writers.size(); ++i) {
      writers[i] = std::jthread([&, i] {
        delivered[i] = os::write_all_by(pipe.write_end.get(), std::string(each, static_cast<char>('a' + i)), deadline);
        errors[i] = delivered[i] ? 0 : errno;
      });
    }
  }
  pipe.write_end.reset();
  reader.join();

  for (std::size_t i = 0; i < delivered.size(); ++i) {
    EXPECT_TRUE(delivered[i]) << "writer " << i << ": " << std::strerror(errors[i]);
  }
  EXPECT_EQ(std::count(received.begin(), received.end(), 'a'), static_cast<std::ptrdiff_t>(each));
  EXPECT_EQ(std::count(received.begin(), received.end(), 'b'), static_cast<std::ptrdiff_t>(each));
}

// A signal whose handler was installed without SA_RESTART ends poll() with
// EINTR, however long its timeout: the wait goes on with the time left and
// still ends at its deadline. The signal comes again and again, so that one
// of them certainly falls inside the wait.
TEST(TimedIoTestOnPosix, WaitThatASignalInterruptsStillEndsAtTheDeadline) {
  struct sigaction action {};
  action.sa_handler = [](int) {};
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
  const Pipe pipe = make_pipe();
  fill(pipe);
  const pthread_t waiter = ::pthread_self();
  std::atomic<bool> waiting{true};
  std::jthread signaller([&] {
    while (waiting) {
      ::pthread_kill(waiter, SIGUSR1);
      std::this_thread::sleep_for(milliseconds(10));
    }
  });

  const auto deadline = steady_clock::now() + milliseconds(300);
  errno = 0;
  const bool ready = os::wait_ready(pipe.write_end.get(), POLLOUT, deadline);
  const int error = errno;
  const auto ended = steady_clock::now();
  waiting = false;
  signaller.join();
  // The signaller is gone, so no signal can come after the handler.
  ::sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_FALSE(ready);
  EXPECT_EQ(error, ETIMEDOUT) << std::strerror(error);
  EXPECT_GE(ended, deadline);
}

TEST(TimedIoTestOnPosix, WriteAfterTheReaderIsGoneFailsWithEpipe) {
  // The program's SIGPIPE is left alone: blocked here, the write reports
  // EPIPE, as it does in yix, which ignores the signal. The pending signal
  // is taken back before it is unblocked.
  sigset_t pipe_signal;
  ::sigemptyset(&pipe_signal);
  ::sigaddset(&pipe_signal, SIGPIPE);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr), 0);
  Pipe pipe = make_pipe();
  pipe.read_end.reset();
  errno = 0;
  EXPECT_FALSE(os::write_all_by(pipe.write_end.get(), "lost", steady_clock::now() + milliseconds(1000)));
  EXPECT_EQ(errno, EPIPE);
  os::discard_pending_signal(SIGPIPE);
  ::pthread_sigmask(SIG_UNBLOCK, &pipe_signal, nullptr);
}

TEST(TimedIoTestOnPosix, WriteDeliversEveryByteInOrder) {
  Pipe pipe = make_pipe();
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>('a' + i % 26);
  ASSERT_TRUE(os::write_all_by(pipe.write_end.get(), bytes, steady_clock::now() + milliseconds(1000)));
  pipe.write_end.reset();
  std::string got(bytes.size() + 1, '\0');
  std::size_t total = 0;
  for (ssize_t n = 0; (n = ::read(pipe.read_end.get(), got.data() + total, got.size() - total)) > 0;) {
    total += static_cast<std::size_t>(n);
  }
  got.resize(total);
  EXPECT_EQ(got, bytes);
}

}  // namespace
