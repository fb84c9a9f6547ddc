// Reads and writes bounded in time on Windows pipes, which cannot be waited
// on for readiness: a bounded read asks the pipe what it holds, a write
// with a deadline runs on a thread the deadline cancels.

#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "os/bounded_read.hpp"
#include "os/interruption.hpp"
#include "os/pipe.hpp"
#include "os/standard_streams.hpp"
#include "os/system_call.hpp"
#include "os/timed_write.hpp"

namespace timed_io_windows_test {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST(BoundedReadTestOnWindows, APipeReadToItsEndIsComplete) {
  os::Pipe pipe = os::make_pipe("a test");
  ASSERT_TRUE(os::write_all(pipe.write_end.get(), R"({"session_id":"s"})"));
  // Dropping the only write end is what gives the pipe an end. With it still open, the read would
  // wait out its 5000 ms and report timed_out, as the next test shows. The 18 bytes stay under the
  // cap of 64, so the cap plays no part.
  pipe.write_end.reset();
  const os::BoundedRead read = os::read_bounded(pipe.read_end.get(), 64, milliseconds(5000));
  EXPECT_EQ(read.end, os::BoundedRead::End::complete);
  EXPECT_EQ(read.bytes, R"({"session_id":"s"})");
}

// The write end stays open in `pipe` for the whole test, so no end of file can arrive. The one
// byte that came must survive the timeout.
TEST(BoundedReadTestOnWindows, APipeThatNeverEndsTimesOutWithWhatCame) {
  const os::Pipe pipe = os::make_pipe("a test");
  ASSERT_TRUE(os::write_all(pipe.write_end.get(), "{"));
  const os::BoundedRead read = os::read_bounded(pipe.read_end.get(), 64, milliseconds(50));
  EXPECT_EQ(read.end, os::BoundedRead::End::timed_out);
  EXPECT_EQ(read.read_errno, ETIMEDOUT);
  EXPECT_EQ(read.bytes, "{");
}

TEST(BoundedReadTestOnWindows, APipePastTheCapStopsOneBytePast) {
  const os::Pipe pipe = os::make_pipe("a test");
  // Nothing reads yet, so these 100 bytes must fit in the pipe's own buffer or this write would
  // block.
  ASSERT_TRUE(os::write_all(pipe.write_end.get(), std::string(100, 'x')));
  const os::BoundedRead read = os::read_bounded(pipe.read_end.get(), 64, milliseconds(5000));
  // A 65th byte shows that the input is larger than 64, but it is not handed back: 100 bytes in,
  // 64 kept.
  EXPECT_EQ(read.end, os::BoundedRead::End::too_large);
  EXPECT_EQ(read.bytes, std::string(64, 'x'));
}

// Nobody reads: the pipe fills, and the write ends at its deadline.
TEST(TimedWriteTestOnWindows, AWriteToAFullPipeEndsAtTheDeadline) {
  const os::Pipe pipe = os::make_pipe("a test");
  // Cleared first so that an ETIMEDOUT left by an earlier call cannot satisfy the check below.
  errno = 0;
  // 1 << 20 is 1,048,576 bytes, meant to be more than the pipe buffers, so the write cannot finish
  // without a reader.
  EXPECT_FALSE(
      os::write_all_by(pipe.write_end.get(), std::string(1 << 20, 'x'), steady_clock::now() + milliseconds(50)));
  EXPECT_EQ(errno, ETIMEDOUT);
}

TEST(TimedWriteTestOnWindows, AWriteAfterTheReaderIsGoneFailsWithEpipe) {
  os::Pipe pipe = os::make_pipe("a test");
  // The reader goes before the write starts. The failure must then be EPIPE, not the ETIMEDOUT
  // that waiting out the 5000 ms would give.
  pipe.read_end.reset();
  errno = 0;
  EXPECT_FALSE(os::write_all_by(pipe.write_end.get(), "lost", steady_clock::now() + milliseconds(5000)));
  EXPECT_EQ(errno, EPIPE);
}

TEST(TimedWriteTestOnWindows, AWriteThatFitsIsDeliveredWhole) {
  const os::Pipe pipe = os::make_pipe("a test");
  ASSERT_TRUE(os::write_all_by(pipe.write_end.get(), "delivered", steady_clock::now() + milliseconds(5000)));
  // The cap of 9 is exactly the length of "delivered". The write end is still open, so only the
  // bytes are checked and not how the read ended.
  const os::BoundedRead read = os::read_bounded(pipe.read_end.get(), 9, milliseconds(50));
  EXPECT_EQ(read.bytes, "delivered");
}

TEST(StandardStreamsTestOnWindows, APipeIsNoTerminal) {
  const os::Pipe pipe = os::make_pipe("a test");
  EXPECT_FALSE(os::is_terminal(pipe.read_end.get()));
  EXPECT_FALSE(os::is_terminal(pipe.write_end.get()));
}

TEST(InterruptionTestOnWindows, TheHandleIsSignalledOnceRaisedAndStaysSo) {
  os::Interruption interruption;
  EXPECT_EQ(WaitForSingleObject(interruption.wait_handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  interruption.raise();
  // A second raise must neither fail nor undo the first.
  interruption.raise();
  EXPECT_EQ(WaitForSingleObject(interruption.wait_handle(), 0), WAIT_OBJECT_0);
  // The wait is repeated because a successful wait resets an auto-reset event: with one of those,
  // the first check would pass and this one would time out.
  EXPECT_EQ(WaitForSingleObject(interruption.wait_handle(), 0), WAIT_OBJECT_0);
}

}  // namespace
}  // namespace timed_io_windows_test
