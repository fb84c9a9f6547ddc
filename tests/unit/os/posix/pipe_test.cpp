// os::make_pipe: two ends that no child inherits, joined to each other.

#include "os/pipe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "os/system_call.hpp"

namespace pipe_test {
namespace {

TEST(PipeTestOnPosix, BothEndsAreCloseOnExec) {
  const os::Pipe pipe = os::make_pipe("a test");
  for (const os::UniqueFd* end : {&pipe.read_end, &pipe.write_end}) {
    const int flags = ::fcntl(end->get(), F_GETFD);
    // A failed fcntl gives -1, which has every bit set and would pass the FD_CLOEXEC check below.
    ASSERT_NE(flags, -1);
    EXPECT_NE(flags & FD_CLOEXEC, 0) << "descriptor " << end->get();
  }
}

TEST(PipeTestOnPosix, WhatIsWrittenToOneEndIsReadAtTheOther) {
  const os::Pipe pipe = os::make_pipe("a test");
  ASSERT_TRUE(os::write_all(pipe.write_end.get(), "ping"));
  std::array<char, 8> read{};
  // The buffer has room for 8 bytes, so 4 shows that nothing beyond "ping" arrived; read returns
  // what is there without waiting to fill the rest.
  ASSERT_EQ(::read(pipe.read_end.get(), read.data(), read.size()), 4);
  EXPECT_EQ(std::string_view(read.data(), 4), "ping");
}

}  // namespace
}  // namespace pipe_test
