// Reading the record from what only POSIX hands over: a non-blocking pipe,
// whose reads say EAGAIN until the record comes, and a directory, whose
// read fails.

#include <fcntl.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "non_blocking_pipe.hpp"
#include "os/unique_fd.hpp"
#include "pipe_writer.hpp"
#include "yix/record_input.hpp"

namespace record_input_posix_test {
namespace {

using yix::RecordInput;
using Writer = yix_test::PipeWriter;
using yix_test::Pipe;

TEST(RecordInputTestOnPosix, NonBlockingInputIsWaitedFor) {
  Pipe pipe = yix_test::make_non_blocking_pipe();
  const Writer writer(std::move(pipe.write_end), R"({"session_id":"late"})", std::chrono::milliseconds(100));
  const RecordInput input = yix::read_record_input(pipe.read_end.get(), 64);
  EXPECT_EQ(input.end, RecordInput::End::complete) << input.read_errno;
  EXPECT_EQ(input.bytes, R"({"session_id":"late"})");
}

TEST(RecordInputTestOnPosix, ReportsAReadError) {
  // A directory polls as readable, and its read fails with EISDIR.
  const os::UniqueFd directory(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(directory.valid());
  const RecordInput input = yix::read_record_input(directory.get(), 64);
  EXPECT_EQ(input.end, RecordInput::End::read_failed);
  EXPECT_EQ(input.read_errno, EISDIR);
}

}  // namespace
}  // namespace record_input_posix_test
