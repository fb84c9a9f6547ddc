// posix::wait_ready and posix::write_all_by: waits on a descriptor that end
// at their deadline whatever the other side does.

#include "posix/timed_io.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>

#include "posix/system_call.hpp"
#include "posix/unique_fd.hpp"
#include "posix_test_util.hpp"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

using posix_test::make_pipe;
using posix_test::Pipe;

void fill(const Pipe& pipe) {
  const int flags = ::fcntl(pipe.write_end.get(), F_GETFL);
  ::fcntl(pipe.write_end.get(), F_SETFL, flags | O_NONBLOCK);
  const std::string block(65536, 'x');
  while (::write(pipe.write_end.get(), block.data(), block.size()) > 0) {
  }
  ::fcntl(pipe.write_end.get(), F_SETFL, flags);
}

TEST(TimedIoTest, WaitEndsAtTheDeadlineWithEtimedout) {
  const Pipe pipe = make_pipe();
  errno = 0;
  EXPECT_FALSE(posix::wait_ready(pipe.read_end.get(), POLLIN, steady_clock::now() + milliseconds(20)));
  EXPECT_EQ(errno, ETIMEDOUT);
}

TEST(TimedIoTest, WaitReportsReadyInputAndHangUp) {
  Pipe pipe = make_pipe();
  ASSERT_TRUE(posix::write_all(pipe.write_end.get(), "x"));
  EXPECT_TRUE(posix::wait_ready(pipe.read_end.get(), POLLIN, steady_clock::now() + milliseconds(1000)));
  Pipe hung_up = make_pipe();
  hung_up.write_end.reset();
  EXPECT_TRUE(posix::wait_ready(hung_up.read_end.get(), POLLIN, steady_clock::now() + milliseconds(1000)));
}

// A full pipe nobody reads, blocking or not: the write gives up at the
// deadline instead of blocking or failing at once with EAGAIN.
TEST(TimedIoTest, WriteToAFullPipeEndsAtTheDeadline) {
  for (const int flags : {0, O_NONBLOCK}) {
    const Pipe pipe = make_pipe(flags);
    fill(pipe);
    errno = 0;
    EXPECT_FALSE(posix::write_all_by(pipe.write_end.get(), "more", steady_clock::now() + milliseconds(20)))
        << "flags " << flags;
    EXPECT_EQ(errno, ETIMEDOUT) << "flags " << flags;
  }
}

TEST(TimedIoTest, WriteAfterTheReaderIsGoneFailsWithEpipe) {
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
  EXPECT_FALSE(posix::write_all_by(pipe.write_end.get(), "lost", steady_clock::now() + milliseconds(1000)));
  EXPECT_EQ(errno, EPIPE);
  const timespec no_wait{};
  (void)::sigtimedwait(&pipe_signal, nullptr, &no_wait);
  ::pthread_sigmask(SIG_UNBLOCK, &pipe_signal, nullptr);
}

TEST(TimedIoTest, WriteDeliversEveryByteInOrder) {
  Pipe pipe = make_pipe();
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>('a' + i % 26);
  ASSERT_TRUE(posix::write_all_by(pipe.write_end.get(), bytes, steady_clock::now() + milliseconds(1000)));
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
