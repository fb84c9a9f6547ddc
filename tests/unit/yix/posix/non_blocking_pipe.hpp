#pragma once
// A pipe with both ends non-blocking, as a host may hand them over.

#include "support/process/pipe.hpp"
#include "test_pipe.hpp"

namespace yix_test {

[[nodiscard]] inline Pipe make_non_blocking_pipe() {
  Pipe pipe = make_pipe();
  fixture::process::set_non_blocking(pipe.read_end);
  fixture::process::set_non_blocking(pipe.write_end);
  return pipe;
}

}  // namespace yix_test
