// Reading the record: everything up to the end of input, within a cap on
// its size and a bound on the whole read, on blocking and non-blocking
// pipes alike.

#include "yix/record_input.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "os/system_call.hpp"
#include "os/unique_fd.hpp"
#include "test_pipe.hpp"

namespace {

using yix::RecordInput;

using yix_test::make_pipe;
using yix_test::Pipe;

// Writes `bytes` on another thread, which stops quietly (EPIPE, SIGPIPE
// blocked on it) once the reader has closed its end.
class Writer {
 public:
  Writer(os::UniqueFd fd, std::string bytes, std::chrono::milliseconds delay = {})
      : thread_([fd = std::move(fd), bytes = std::move(bytes), delay] {
          sigset_t pipe_signal;
          ::sigemptyset(&pipe_signal);
          ::sigaddset(&pipe_signal, SIGPIPE);
          ::pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
          std::this_thread::sleep_for(delay);
          (void)os::write_all(fd.get(), bytes);
        }) {}

 private:
  std::jthread thread_;
};

TEST(RecordInputTest, ReadsEverythingUpToTheEnd) {
  Pipe pipe = make_pipe();
  const Writer writer(std::move(pipe.write_end), R"({"session_id":"s"})");
  const RecordInput input = yix::read_record_input(pipe.read_end.get(), 64);
  EXPECT_EQ(input.bytes, R"({"session_id":"s"})");
  EXPECT_EQ(input.end, RecordInput::End::complete);
}

TEST(RecordInputTest, InputOfExactlyTheCapFits) {
  Pipe pipe = make_pipe();
  const Writer writer(std::move(pipe.write_end), std::string(100, 'x'));
  const RecordInput input = yix::read_record_input(pipe.read_end.get(), 100);
  EXPECT_EQ(input.bytes.size(), 100U);
  EXPECT_EQ(input.end, RecordInput::End::complete);
}

// Past the cap the read stops: the writer would go on for ever here.
TEST(RecordInputTest, StopsOneBytePastTheCap) {
  Pipe pipe = make_pipe();
  const Writer writer(std::move(pipe.write_end), std::string(3 << 20, 'x'));
  const RecordInput input = yix::read_record_input(pipe.read_end.get(), 1 << 20);
  pipe.read_end.reset();  // the writer sees EPIPE and ends
  EXPECT_EQ(input.bytes.size(), std::size_t{1} << 20);
  EXPECT_EQ(input.end, RecordInput::End::too_large);
}

TEST(RecordInputTest, InputThatNeverEndsTimesOut) {
  Pipe pipe = make_pipe();
  ASSERT_TRUE(os::write_all(pipe.write_end.get(), R"({"session_id":"s"})"));
  const RecordInput input = yix::read_record_input(pipe.read_end.get(), 64, std::chrono::milliseconds(50));
  EXPECT_EQ(input.end, RecordInput::End::timed_out);
  EXPECT_EQ(input.bytes, R"({"session_id":"s"})");
}

TEST(RecordInputTest, NonBlockingInputIsWaitedFor) {
  Pipe pipe = make_pipe(O_NONBLOCK);
  const Writer writer(std::move(pipe.write_end), R"({"session_id":"late"})", std::chrono::milliseconds(100));
  const RecordInput input = yix::read_record_input(pipe.read_end.get(), 64);
  EXPECT_EQ(input.end, RecordInput::End::complete) << input.read_errno;
  EXPECT_EQ(input.bytes, R"({"session_id":"late"})");
}

TEST(RecordInputTest, ReportsAReadError) {
  // A directory polls as readable, and its read fails with EISDIR.
  const os::UniqueFd directory(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(directory.valid());
  const RecordInput input = yix::read_record_input(directory.get(), 64);
  EXPECT_EQ(input.end, RecordInput::End::read_failed);
  EXPECT_EQ(input.read_errno, EISDIR);
}

}  // namespace
