#pragma once
// What the tests of the operating-system layer need around them, built on
// that layer alone so that their test program links nothing else: a pipe, a
// scratch directory, exact bytes in a file and back.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "os/system_call.hpp"
#include "os/unique_fd.hpp"
#include "test_only/file_bytes.hpp"
#include "test_only/scratch_dir.hpp"

namespace os_test {

using unit_test::read_bytes;
using unit_test::write_bytes;

struct Pipe {
  os::UniqueFd read_end;
  os::UniqueFd write_end;
};

// Close-on-exec from the start; `flags` may add O_NONBLOCK to both ends.
// Throws std::system_error naming pipe2.
[[nodiscard]] inline Pipe make_pipe(int flags = 0) {
  int fds[2] = {-1, -1};
  os::check_errno(::pipe2(fds, O_CLOEXEC | flags), "pipe2");
  return {os::UniqueFd(fds[0]), os::UniqueFd(fds[1])};
}

// The scratch directory of every unit test program.
using unit_test::ScratchDir;

}  // namespace os_test
