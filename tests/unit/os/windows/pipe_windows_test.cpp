// os::make_pipe on Windows: two C runtime descriptors in binary mode over
// pipe handles that no child inherits, joined to each other.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "os/pipe.hpp"
#include "os/system_call.hpp"

namespace pipe_windows_test {
namespace {

TEST(PipeTestOnWindows, NeitherEndIsInherited) {
  const os::Pipe pipe = os::make_pipe("a test");
  for (const os::UniqueFd* end : {&pipe.read_end, &pipe.write_end}) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(end->get()));
    DWORD flags = 0;
    ASSERT_NE(GetHandleInformation(handle, &flags), 0);
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0U) << "descriptor " << end->get();
  }
}

// Binary: a line end crosses as the one byte it is.
TEST(PipeTestOnWindows, WhatIsWrittenToOneEndIsReadAtTheOtherByteForByte) {
  const os::Pipe pipe = os::make_pipe("a test");
  ASSERT_TRUE(os::write_all(pipe.write_end.get(), "ping\n\x1A"));
  std::array<char, 16> read{};
  ASSERT_EQ(::_read(pipe.read_end.get(), read.data(), static_cast<unsigned>(read.size())), 6);
  EXPECT_EQ(std::string_view(read.data(), 6), "ping\n\x1A");
}

}  // namespace
}  // namespace pipe_windows_test
