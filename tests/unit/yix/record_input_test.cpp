// Reading the record from a pipe: everything up to the cap, and the rest
// drained so that the writer never blocks or sees a broken pipe.

#include "yix/record_input.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

#include "posix/system_call.hpp"
#include "posix/unique_fd.hpp"

namespace {

struct Pipe {
  posix::UniqueFd read_end;
  posix::UniqueFd write_end;
};

Pipe make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw posix::os_error(errno, "pipe2");
  return {posix::UniqueFd(fds[0]), posix::UniqueFd(fds[1])};
}

// Feeds `bytes` into a pipe on another thread and reads it back with `cap`;
// `written_all` tells whether the writer got every byte out.
yix::RecordInput read_through_pipe(const std::string& bytes, std::size_t cap, bool& written_all) {
  Pipe pipe = make_pipe();
  std::thread writer([&, fd = std::move(pipe.write_end)] { written_all = posix::write_all(fd.get(), bytes); });
  yix::RecordInput input = yix::read_record_input(pipe.read_end.get(), cap);
  writer.join();
  return input;
}

TEST(RecordInputTest, ReadsEverythingUpToTheEnd) {
  bool written_all = false;
  const auto input = read_through_pipe(R"({"session_id":"s"})", 64, written_all);
  EXPECT_TRUE(written_all);
  EXPECT_EQ(input.bytes, R"({"session_id":"s"})");
  EXPECT_FALSE(input.too_large);
  EXPECT_EQ(input.read_errno, 0);
}

TEST(RecordInputTest, InputOfExactlyTheCapFits) {
  bool written_all = false;
  const auto input = read_through_pipe(std::string(100, 'x'), 100, written_all);
  EXPECT_EQ(input.bytes.size(), 100U);
  EXPECT_FALSE(input.too_large);
}

TEST(RecordInputTest, KeepsTheCapAndDrainsTheRest) {
  bool written_all = false;
  // Several pipe buffers beyond the cap: a reader that stopped at the cap
  // would leave the writer blocked and this test hanging.
  const auto input = read_through_pipe(std::string(3 << 20, 'x'), 1 << 20, written_all);
  EXPECT_TRUE(written_all);
  EXPECT_EQ(input.bytes.size(), std::size_t{1} << 20);
  EXPECT_TRUE(input.too_large);
}

TEST(RecordInputTest, ReportsAReadError) {
  // A write-only descriptor cannot be read: EBADF.
  Pipe pipe = make_pipe();
  const auto input = yix::read_record_input(pipe.write_end.get(), 64);
  EXPECT_EQ(input.read_errno, EBADF);
}

}  // namespace
