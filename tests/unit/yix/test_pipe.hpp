#pragma once
// The fixture's close-on-exec pipe, for the yix tests that hand yix its
// streams themselves; with O_NONBLOCK both ends are non-blocking, as a host
// may hand them over.

#include <fcntl.h>

#include "support/process/pipe.hpp"

namespace yix_test {

using fixture::process::Pipe;

inline Pipe make_pipe(int flags = 0) {
  Pipe pipe = fixture::process::make_pipe();
  if ((flags & O_NONBLOCK) != 0) {
    fixture::process::set_non_blocking(pipe.read_end);
    fixture::process::set_non_blocking(pipe.write_end);
  }
  return pipe;
}

}  // namespace yix_test
