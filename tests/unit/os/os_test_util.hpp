#pragma once
// What the tests of the operating-system layer need around them, built on
// that layer alone so that their test program links nothing else: a pipe, a
// scratch directory, exact bytes in a file and back.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "os/pipe.hpp"
#include "os/system_call.hpp"
#include "os/unique_fd.hpp"
#include "test_only/file_bytes.hpp"
#include "test_only/scratch_dir.hpp"

namespace os_test {

using unit_test::read_bytes;
using unit_test::write_bytes;

using Pipe = os::Pipe;

// Close-on-exec from the start; `flags` may add O_NONBLOCK to both ends.
// Throws std::system_error naming the failed call.
[[nodiscard]] inline Pipe make_pipe(int flags = 0) {
  Pipe pipe = os::make_pipe("a test");
  for (const os::UniqueFd* end : {&pipe.read_end, &pipe.write_end}) {
    const int current = ::fcntl(end->get(), F_GETFL);
    os::check_errno(current, "fcntl F_GETFL");
    os::check_errno(::fcntl(end->get(), F_SETFL, current | flags), "fcntl F_SETFL");
  }
  return pipe;
}

// The scratch directory of every unit test program.
using unit_test::ScratchDir;

}  // namespace os_test
