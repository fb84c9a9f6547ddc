// Reading the record: everything up to the end of input, within a cap on
// its size and a bound on the whole read. Non-blocking pipes and read
// errors of a directory are POSIX's (posix/record_input_posix_test.cpp).

#include "yix/record_input.hpp"

#include <gtest/gtest.h>

#include <string>

#include "os/system_call.hpp"
#include "pipe_writer.hpp"
#include "test_pipe.hpp"

namespace {

using yix::RecordInput;

using Writer = yix_test::PipeWriter;
using yix_test::make_pipe;
using yix_test::Pipe;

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

}  // namespace
