#pragma once
// A pipe of the yix tests' own, for the tests that hand yix its streams
// themselves or feed its reader directly; neither end is inherited by a
// child but as the stream it is handed.

#include "os/pipe.hpp"

namespace yix_test {

using os::Pipe;

// Throws std::system_error naming the failed call.
[[nodiscard]] Pipe make_pipe();

}  // namespace yix_test
